// Format codes and typed inputs from the fuzzer. The first byte picks the
// language of the code; the rest up to the first 0 byte is a format code put
// into the table and used on a set of awkward values and on a text; what
// follows the 0 byte is parsed as typed input, and also fed to FormatWithCode
// and to a stream load.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numfmt/NumberFormatter.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static NumberFormatter* fmt = new NumberFormatter(1031, 49);
    const uint16_t language = (data[0] & 1) ? 1033 : 1031;
    ++data;
    --size;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t codeLen = zero ? size_t(zero - data) : size;
    const String code(reinterpret_cast<const char*>(data), uint16_t(codeLen > 4000 ? 4000 : codeLen));
    const char* rest = zero ? reinterpret_cast<const char*>(zero + 1) : "";
    const size_t restLen = zero ? size - codeLen - 1 : 0;
    const String input(rest, uint16_t(restLen > 4000 ? 4000 : restLen));

    static const double values[] = {0.0,
                                    -0.0,
                                    1.0,
                                    -1.5,
                                    0.125,
                                    46377.75,
                                    -700000.0,
                                    1e7,
                                    1e300,
                                    -1e308,
                                    4.9e-324,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()};
    uint16_t pos = 0, type = 0;
    uint32_t key = 0;
    String out;
    FormatColor color;
    if (fmt->PutEntry(code, pos, type, key, language, language == 1033 ? 1 : 49)) {
        for (double v : values) {
            fmt->FormatNumber(v, key, out, color);
            fmt->GetInputString(v, key, out);
        }
        fmt->FormatString(input, key, out, color);
        String gen = fmt->GenerateFormatCode(key, true, true, 3, 2);
        uint16_t p2 = 0, t2 = 0;
        uint32_t k2 = 0;
        if (!fmt->PutEntry(gen, p2, t2, k2, 0, 49)) __builtin_trap();  // generated codes are always valid
        if (key >= NF_KEY_FIRST_USER) fmt->DeleteEntry(key);
    }
    uint32_t pkey = 0;
    double v = 0;
    if (fmt->ParseNumber(input, pkey, v)) {
        if (!std::isfinite(v)) __builtin_trap();
        fmt->FormatNumber(v, pkey, out, color);
    }
    fmt->FormatWithCode(input, 1234.5, out, color, language, 0);

    // The bytes as a stored formatter record.
    MemoryStream ms(data, uint32_t(size));
    NumberFormatter loaded(1031, 49);
    if (loaded.Load(ms)) {
        for (uint32_t k : loaded.GetUserKeys()) loaded.FormatNumber(46377.5, k, out, color);
    }
    return 0;
}
