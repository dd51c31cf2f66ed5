// The search layer: the first byte holds the options (regular expression,
// case, whole words), the text up to the first 0 byte is the pattern, the rest
// the text searched (code page 1252 both). Every match must lie inside the
// text and its groups inside the match's text; searching on from each match
// must end.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "auxkit/TextSearcher.h"
#include "rtools/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 2048) return 0;
    const uint8_t options = data[0];
    ++data, --size;
    const void* zero = std::memchr(data, 0, size);
    const size_t patternLength = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
    const String pattern(reinterpret_cast<const char*>(data), static_cast<uint16_t>(patternLength));
    const size_t rest = zero ? size - patternLength - 1 : 0;
    const String text(reinterpret_cast<const char*>(data + size - rest), static_cast<uint16_t>(rest));
    TextSearchParams params(pattern, options & 1, options & 2, options & 4);
    TextSearcher searcher(params);
    if (!searcher.IsValid()) {
        uint16_t s = 0, e = text.Len();
        if (searcher.SearchForward(text, s, e)) abort();
        return 0;
    }
    const uint16_t len = text.Len();
    uint32_t from = 0;
    for (int found = 0; found < 200 && from <= len; ++found) {
        uint16_t s = uint16_t(from), e = len;
        if (!searcher.SearchForward(text, s, e)) break;
        if (s < from || s > e || e > len) abort();
        for (uint16_t g = 0; g <= searcher.GetGroupCount(); ++g) {
            uint16_t gs = 0, ge = 0;
            if (searcher.GetGroup(g, gs, ge) && (gs > ge || ge > len)) abort();
        }
        from = e > s ? e : uint32_t(e) + 1;
    }
    return 0;
}
