// Character-set conversion of Strings.
//
// The single-byte sets (code page 1252, Mac Roman, code pages 437 and 850) are
// read from iconv once, one byte at a time, into a table of Unicode code
// points per set. Conversions between two sets then run bytewise over a
// 256-entry table per pair; UTF-8 is encoded and decoded here directly.
//
// Code page 1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unassigned; they stand
// for the C1 controls of the same number (U+0081 ...), so that a 1252 text
// goes to UTF-8 and back without loss.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <iconv.h>

#include "rtools/String.h"

namespace {

constexpr uint32_t NO_CHAR = 0xFFFFFFFF;
constexpr char REPLACEMENT = '?';

enum SetIndex { SET_1252 = 0, SET_MAC = 1, SET_437 = 2, SET_850 = 3, SET_COUNT = 4 };

// The index of a single-byte set, or -1 for UTF-8 and unknown sets.
int SingleByteIndex(CharSet cs) {
    switch (cs) {
    case CHARSET_ANSI:
    case CHARSET_SYSTEM:
        return SET_1252;
    case CHARSET_MAC:
        return SET_MAC;
    case CHARSET_IBMPC:
        return SET_437;
    case CHARSET_IBMPC_850:
        return SET_850;
    default:
        return -1;
    }
}

const char* IconvName(int set) {
    switch (set) {
    case SET_1252:
        return "CP1252";
    case SET_MAC:
        return "MACINTOSH";
    case SET_850:
        return "CP850";
    default:
        return "CP437";
    }
}

struct SingleByteSet {
    std::array<uint32_t, 256> toUnicode;
    std::array<int16_t, 256> fromLatin1;                 // code point < 0x100 -> byte, -1 none
    std::vector<std::pair<uint32_t, uint8_t>> fromWide;  // sorted by code point

    explicit SingleByteSet(int set) {
        toUnicode.fill(NO_CHAR);
        for (int b = 0; b < 0x80; ++b) {
            toUnicode[b] = static_cast<uint32_t>(b);
        }
        iconv_t cd = iconv_open("UTF-32LE", IconvName(set));
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            for (int b = 0x80; b < 0x100; ++b) {
                char in = static_cast<char>(b);
                unsigned char out[8];
                char* ip = &in;
                char* op = reinterpret_cast<char*>(out);
                size_t il = 1, ol = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the state
                if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0 && sizeof out - ol == 4) {
                    toUnicode[b] =
                        uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
                }
            }
            iconv_close(cd);
        }
        if (set == SET_1252) {
            for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
                if (toUnicode[b] == NO_CHAR) {
                    toUnicode[b] = static_cast<uint32_t>(b);
                }
            }
        }
        fromLatin1.fill(-1);
        for (int b = 0; b < 256; ++b) {
            uint32_t cp = toUnicode[b];
            if (cp == NO_CHAR) {
                continue;
            }
            if (cp < 0x100) {
                if (fromLatin1[cp] < 0) {
                    fromLatin1[cp] = static_cast<int16_t>(b);
                }
            } else {
                fromWide.emplace_back(cp, static_cast<uint8_t>(b));
            }
        }
        std::stable_sort(fromWide.begin(), fromWide.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }

    // The byte of a code point, or REPLACEMENT when the set lacks it.
    char FromUnicode(uint32_t cp) const {
        if (cp < 0x100) {
            int16_t b = fromLatin1[cp];
            return b < 0 ? REPLACEMENT : static_cast<char>(b);
        }
        auto it = std::lower_bound(fromWide.begin(), fromWide.end(), cp,
                                   [](const auto& e, uint32_t v) { return e.first < v; });
        return it != fromWide.end() && it->first == cp ? static_cast<char>(it->second) : REPLACEMENT;
    }
};

struct Tables {
    std::array<SingleByteSet, SET_COUNT> sets{SingleByteSet(SET_1252), SingleByteSet(SET_MAC), SingleByteSet(SET_437),
                                                SingleByteSet(SET_850)};
    // pair[from][to][byte]
    unsigned char pair[SET_COUNT][SET_COUNT][256];

    Tables() {
        for (int f = 0; f < SET_COUNT; ++f) {
            for (int t = 0; t < SET_COUNT; ++t) {
                for (int b = 0; b < 256; ++b) {
                    uint32_t cp = sets[f].toUnicode[b];
                    char c = f == t ? static_cast<char>(b) : cp == NO_CHAR ? REPLACEMENT : sets[t].FromUnicode(cp);
                    pair[f][t][b] = static_cast<unsigned char>(c);
                }
            }
        }
    }
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

void EncodeUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | cp >> 18));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// UTF-8 of a single-byte text; a byte the set leaves undefined becomes '?'.
// When limit is set the result stops before the character that would pass
// STRING_MAXLEN bytes, so no sequence is cut in half.
std::string ToUtf8Bytes(const char* p, size_t len, int set, bool limit) {
    const SingleByteSet& s = GetTables().sets[set];
    std::string out;
    out.reserve(len + len / 2);
    for (size_t i = 0; i < len; ++i) {
        uint32_t cp = s.toUnicode[static_cast<unsigned char>(p[i])];
        size_t before = out.size();
        EncodeUtf8(cp == NO_CHAR ? uint32_t(REPLACEMENT) : cp, out);
        if (limit && out.size() > STRING_MAXLEN) {
            out.resize(before);
            break;
        }
    }
    return out;
}

// Decodes UTF-8 into the given single-byte set. An ill-formed sequence (the
// longest start of a valid sequence, or a single stray byte) gives one '?',
// so does a character the set lacks. The result stops at STRING_MAXLEN.
std::string FromUtf8Bytes(const char* text, size_t len, int set) {
    const SingleByteSet& s = GetTables().sets[set];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    std::string out;
    out.reserve(len < STRING_MAXLEN ? len : STRING_MAXLEN);
    size_t i = 0;
    while (i < len && out.size() < STRING_MAXLEN) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        int need;
        uint32_t cp;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            if (c == 0xE0) {
                lo = 0xA0;  // no overlong forms
            } else if (c == 0xED) {
                hi = 0x9F;  // no surrogates
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            if (c == 0xF0) {
                lo = 0x90;
            } else if (c == 0xF4) {
                hi = 0x8F;  // nothing above U+10FFFF
            }
        } else {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        ++i;
        bool ok = true;
        for (int k = 0; k < need; ++k) {
            unsigned char lower = k == 0 ? lo : 0x80, upper = k == 0 ? hi : 0xBF;
            if (i >= len || p[i] < lower || p[i] > upper) {
                ok = false;
                break;
            }
            cp = cp << 6 | (p[i] & 0x3F);
            ++i;
        }
        out.push_back(ok ? s.FromUnicode(cp) : REPLACEMENT);
    }
    return out;
}

}  // namespace

String& String::ConvertCharSet(CharSet from, CharSet to) {
    if (from == to || IsEmpty()) {
        return *this;
    }
    int f = SingleByteIndex(from);
    int t = SingleByteIndex(to);
    if (f >= 0 && t >= 0) {
        if (f == t) {
            return *this;  // ANSI and SYSTEM are the same set
        }
        const unsigned char* table = GetTables().pair[f][t];
        uint16_t len = Len();
        std::string out(GetStr(), len);
        for (char& c : out) {
            c = static_cast<char>(table[static_cast<unsigned char>(c)]);
        }
        *this = String(out.data(), len);
    } else if (f >= 0 && to == CHARSET_UTF8) {
        std::string out = ToUtf8Bytes(GetStr(), Len(), f, true);
        *this = String(out.data(), static_cast<uint16_t>(out.size()));
    } else if (from == CHARSET_UTF8 && t >= 0) {
        std::string out = FromUtf8Bytes(GetStr(), Len(), t);
        *this = String(out.data(), static_cast<uint16_t>(out.size()));
    }
    // An unknown set at either end leaves the text as it is.
    return *this;
}

String String::FromUtf8(std::string_view utf8) {
    std::string out = FromUtf8Bytes(utf8.data(), utf8.size(), SET_1252);
    return String(out.data(), static_cast<uint16_t>(out.size()));
}

std::string String::ToUtf8() const { return ToUtf8Bytes(GetStr(), Len(), SET_1252, false); }
