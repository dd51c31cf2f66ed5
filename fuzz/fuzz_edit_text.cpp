// Reads a text object from arbitrary bytes. What reads must store and read
// back to an equal object; a damaged record must fail with the stream's error.
#include <cstdint>
#include <cstdlib>

#include "rtools/ObStream.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    EditEngine engine;
    MemoryStream in(data, static_cast<uint32_t>(size));
    std::unique_ptr<EditTextObject> text = engine.Read(in);
    if (!text) {
        if (in.GetError() == ERRCODE_NONE) abort();
        return 0;
    }
    MemoryStream out;
    if (!engine.Write(out, *text)) abort();
    MemoryStream again(out.GetData(), out.GetEndOfData());
    std::unique_ptr<EditTextObject> back = engine.Read(again);
    if (!back || !(*back == *text)) abort();
    engine.SetText(*back);
    if (engine.GetText() != text->GetText()) abort();
    return 0;
}
