// Compiles arbitrary bytes as a BASIC module (every error reported and the
// compile going on, as in the editor). The compiler may neither crash nor
// overflow its stack on deep nesting; an image it answers must verify and
// disassemble, and every public must start on an instruction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "basic/BasicDll.h"
#include "basic/MdDisassembler.h"
#include "basic/MdImage.h"
#include "basic/MdParser.h"
#include "basic/Mondrel.h"

namespace {

struct GoOn : MDERRORLINK {
    bool OnError(MONDREL&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xF000) return 0;
    static BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    GoOn link;
    lib->SetErrorLink(&link);
    const String source(reinterpret_cast<const char*>(data), uint16_t(size));
    std::unique_ptr<MDIMAGE> image = MdCompile(lib.get(), source);
    if (!image) return 0;
    if (image->VERIFY() != 0) std::abort();
    for (uint16_t i = 0; i < image->GetPublicCount(); ++i)
        if (image->GetCodeStart(i) < 0 || uint32_t(image->GetCodeStart(i)) >= image->GetCodeSize()) std::abort();
    String listing;
    MDDISASSEMBLER(*image).DISASSEMBLE(listing);
    return 0;
}
