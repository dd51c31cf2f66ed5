// Feeds arbitrary bytes to the object model's load (stored BASIC objects).
// Whatever the input, loading must fail cleanly or give an object that
// stores again and reads back.
#include <cstddef>
#include <cstdint>

#include "plxcore/MdxBase.h"
#include "plxcore/MdxObject.h"
#include "plxcore/MdxVariable.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    MemoryStream in(data, uint32_t(size));
    MDXREF<MDXBASE> object(MDXBASE::Load(in));
    if (object) {
        MemoryStream out;
        if (MDXBASE::Store(out, *object)) {
            MemoryStream again(out.GetData(), out.GetEndOfData());
            MDXREF<MDXBASE> copy(MDXBASE::Load(again));
            if (auto* v = dynamic_cast<MDXVARIABLE*>(copy.get())) {
                v->GETSTRING();
                v->GETDOUBLE();
            }
        }
    }
    MDXBASE::RESETERROR();
    return 0;
}
