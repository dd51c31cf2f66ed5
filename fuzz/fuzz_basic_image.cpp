// Feeds arbitrary bytes to the loader of BASIC p-code images. Whatever the
// input, loading must refuse it or give an image that verifies, lists and
// stores again into an image that loads.
#include <cstddef>
#include <cstdint>

#include "basic/MdDisassembler.h"
#include "basic/MdImage.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    MemoryStream in(data, uint32_t(size));
    MDIMAGE image;
    if (!image.LOAD(in)) return 0;
    if (image.VERIFY() != 0) __builtin_trap();
    MDDISASSEMBLER dis(image);
    String listing;
    dis.DISASSEMBLE(listing);
    MemoryStream out;
    if (image.SAVE(out)) {
        MemoryStream again(out.GetData(), out.GetEndOfData());
        MDIMAGE copy;
        if (!copy.LOAD(again)) __builtin_trap();
    }
    return 0;
}
