// Feeds arbitrary bytes as BASIC source to the scanner and tokenizer while
// compiling (errors reported and counted, the parser's look-ahead and
// push-back exercised) and cuts every line into highlight portions. Neither
// may crash, loop or read outside the line; portions lie inside their line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "basic/BasicDll.h"
#include "basic/MdParser.h"
#include "basic/MdTextPortions.h"
#include "basic/MdTokens.h"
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
    {
        MDPARSER context(lib.get(), false);
        context.DEFINECONSTANT(String("K"), 1.5);
        context.DEFINECONSTANT(String("T"), String("text"));
        MDTOKENS tokens(source, &context);
        for (size_t guard = 0; guard < 4 * size + 16; ++guard) {
            const uint16_t t = tokens.NEXT();
            if (t == MDTK_EOL && tokens.AtEndOfInput()) break;
            if (t == MDTK_EOL) context.NewStatement();
            if (t == '(') tokens.ENTERPAREN();
            if (t == ')') tokens.LEAVEPAREN();
            if (t == MDTK_SYMBOL && tokens.PEEK() == MDTK_EQ) tokens.NEXT();
            (void)tokens.TOKENTEXT(t);
            if (guard == 4 * size + 15) std::abort();  // no end of the input
        }
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        MDTEXTPORTIONS portions;
        lib->HIGHLIGHT(String(line.data(), uint16_t(line.size())), portions);
        for (uint16_t i = 0; i < portions.Count(); ++i) {
            if (portions[i].first > line.size() || portions[i].last > line.size() ||
                portions[i].first > portions[i].last + 1)
                std::abort();
        }
        start = end + 1;
    }
    return 0;
}
