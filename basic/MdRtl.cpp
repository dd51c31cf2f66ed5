// The run-time library table and the calls of its rows: the functions of
// texts, numbers and values here, the other families (date and time, files,
// DDE, dialogs) in files of their own (MdRtlArgs.h).
#include "basic/MdRtl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include "basic/MdRtlArgs.h"
#include "basic/Mondrel.h"
#include "obgui/Application.h"
#include "plxcore/MdxVariable.h"
#include "rtools/LocaleSettings.h"

namespace {

using namespace mdrtl;

// The handlers below share one calling convention. Slot 0 of p is the member itself, which takes
// the result; the arguments follow from slot 1, so the count given to Need and Exactly is one more
// than the number of arguments. With write set the program assigns to the name, and a handler that
// takes no assignment returns at once. MONDREL::ERROR returns to its caller, so a handler must
// itself return after it or go on with a usable value.
void Erl(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTLONG(MONDREL::GETERL());
}

// On assignment slot 0 holds the number assigned: Err = 11 raises error 11. Numbers from 65536 up
// raise nothing, as an error code has 16 bits.
void Err(MONDREL*, MDXARRAY& p, bool write) {
    MDXVARIABLE& v = Result(p);
    if (!write) {
        v.PUTLONG(MONDREL::GETERR());
        return;
    }
    const int32_t code = v.GETLONG();
    if (code < 65536) MONDREL::ERROR(uint16_t(code));
}

void True(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTBOOL(true);
}
void False(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTBOOL(false);
}
void Nothing(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTOBJECT(nullptr);
}

template <int16_t N>
void Constant(MONDREL*, MDXARRAY& p, bool write) {
    if (!write) Result(p).PUTINTEGER(N);
}

// --- Numbers

template <double (*F)(double)>
void Math(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double r = F(Arg(p, 1).GETDOUBLE());
    // An overflow gives infinity, as in Exp(1000), and ends as error 6 with the result left
    // untouched.
    if (!std::isfinite(r)) {
        MONDREL::ERROR(6);
        return;
    }
    Result(p).PUTDOUBLE(r);
}

double AbsOf(double x) { return std::fabs(x); }
double AtnOf(double x) { return std::atan(x); }
double CosOf(double x) { return std::cos(x); }
double SinOf(double x) { return std::sin(x); }
double TanOf(double x) { return std::tan(x); }
double ExpOf(double x) { return std::exp(x); }
// Int rounds down and Fix towards zero: for -2.5 Int gives -3 and Fix gives -2.
double IntOf(double x) { return std::floor(x); }
double FixOf(double x) { return std::trunc(x); }

void Log(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double x = Arg(p, 1).GETDOUBLE();
    // The range is tested before the call: std::log gives minus infinity for 0 and NaN below it,
    // and the program is to get error 5 and not a value it cannot use.
    if (x <= 0) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTDOUBLE(std::log(x));
}

void Sqr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double x = Arg(p, 1).GETDOUBLE();
    if (x < 0) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTDOUBLE(std::sqrt(x));
}

void Sgn(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const double x = Arg(p, 1).GETDOUBLE();
    Result(p).PUTINTEGER(x > 0 ? 1 : x < 0 ? -1 : 0);
}

// --- Texts

void Asc(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const std::string s = Text(p, 1);
    if (s.empty()) {
        Result(p).Clear();
        MONDREL::ERROR(5);
        return;
    }
    // The byte goes through uint8_t first, since char may be signed: byte 0xE4 gives 228 and not
    // -28.
    Result(p).PUTINTEGER(int16_t(uint8_t(s[0])));
}

void Chr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const char c = char(uint16_t(Arg(p, 1).GETINTEGER()) & 0xFF);
    PutText(Result(p), std::string(1, c));
}

void LCase(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    String s = Arg(p, 1).GETSTRING();
    Result(p).PUTSTRING(s.ToLower());
}

void UCase(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    String s = Arg(p, 1).GETSTRING();
    Result(p).PUTSTRING(s.ToUpper());
}

void LTrim(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const std::string s = Text(p, 1);
    // Only the blank is cut; a tab at the start stays. A text of blanks alone finds npos, which
    // substr would reject with an exception, hence the case of its own.
    const size_t first = s.find_first_not_of(' ');
    PutText(Result(p), first == std::string::npos ? std::string() : s.substr(first));
}

void RTrim(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const std::string s = Text(p, 1);
    const size_t last = s.find_last_not_of(' ');
    PutText(Result(p), last == std::string::npos ? std::string() : s.substr(0, last + 1));
}

// A count or position argument: a negative one (and 0 where zero is not
// allowed) is error 5 instead of a text cut at a wild length.
bool CountArg(MDXARRAY& p, uint32_t i, int32_t lowest, int32_t& n) {
    // n is set even when the answer is false, so callers must return without using it. Left asks
    // for at least 1, Right for at least 0.
    n = Arg(p, i).GETLONG();
    if (n >= lowest) return true;
    MONDREL::ERROR(5);
    return false;
}

void Left(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 3) || !CountArg(p, 2, 1, n)) return;
    PutText(Result(p), Text(p, 1).substr(0, size_t(n)));
}

void Right(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 3) || !CountArg(p, 2, 0, n)) return;
    const std::string s = Text(p, 1);
    // k is held to the size of the text so that the subtraction below cannot wrap: 2 of "abcdef"
    // starts at 4 and gives "ef", 9 gives the whole text.
    const size_t k = std::min(s.size(), size_t(n));
    PutText(Result(p), s.substr(s.size() - k));
}

void Mid(MONDREL*, MDXARRAY& p, bool write) {
    int32_t start = 0, length = 0;
    if (!Need(p, 3) || !CountArg(p, 2, 1, start)) return;
    const bool withLength = Count(p) >= 4 && p.Get(3) && p.Get(3)->GETTYPE() != MDXEMPTY;
    if (withLength && !CountArg(p, 3, 0, length)) return;
    std::string s = Text(p, 1);
    // start counts from 1, from counts from 0. Both from and cut are held inside the text: with
    // "abc" and start 7, from is 3 and cut is 0, so reading gives an empty text and assigning
    // appends.
    const size_t from = std::min(s.size(), size_t(start) - 1);
    const size_t cut = withLength ? std::min(s.size() - from, size_t(length)) : s.size() - from;
    if (!write) {
        PutText(Result(p), s.substr(from, cut));
        return;
    }
    // Mid(text, start, length) = value: the part is replaced by the value,
    // at most length characters of it, in the variable of the text.
    std::string value = Text(p, 0);
    // The value is only shortened, never filled up: on "abcdef", start 2 and length 3 with the
    // value "XY" replace "bcd", and the text becomes "aXYef".
    if (withLength && value.size() > size_t(length)) value.resize(size_t(length));
    s.replace(from, cut, value);
    // The length is cast to 16 bits below, so a longer text would be cut to a wrong length. The
    // variable keeps its old text on this error.
    if (s.size() > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    Arg(p, 1).PUTSTRING(String(s.data(), uint16_t(s.size())));
}

void InStr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 3)) return;
    uint32_t first = 1;
    int32_t start = 1;
    // With three arguments the first is the start position and the two texts move up one slot. A
    // start below 1 raises error 5, and the search then runs from 1.
    if (Count(p) >= 4) {
        first = 2;
        start = Arg(p, 1).GETINTEGER();
        if (start < 1) {
            MONDREL::ERROR(5);
            start = 1;
        }
    }
    const std::string s1 = Text(p, first), s2 = Text(p, first + 1);
    // The position found counts from the beginning of the text, not from the start argument:
    // InStr(3, "banana", "an") searches from offset 2, finds offset 3 and gives 4. No match gives
    // 0.
    const size_t at = size_t(start) - 1 > s1.size() ? std::string::npos : s1.find(s2, size_t(start) - 1);
    Result(p).PUTLONG(at == std::string::npos ? 0 : int32_t(at + 1));
}

void Len(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTLONG(Arg(p, 1).GETSTRING().Len());
}

void Space(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 2) || !CountArg(p, 1, 0, n)) return;
    if (n > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    PutText(Result(p), std::string(size_t(n), ' '));
}

void StringOf(MONDREL*, MDXARRAY& p, bool write) {
    int32_t n = 0;
    if (write || !Need(p, 3) || !CountArg(p, 1, 0, n)) return;
    const std::string filler = Text(p, 2);
    if (filler.empty()) {
        MONDREL::ERROR(5);
        return;
    }
    if (n > 0xFFFF) {
        MONDREL::ERROR(14);
        return;
    }
    PutText(Result(p), std::string(size_t(n), filler[0]));
}

void Str(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    // The blank in the format leaves room for a sign and %f writes six decimals: 1.5 gives "
    // 1.500000", -2 gives "-2.000000". The largest Double has 309 digits before the point, which
    // with sign, point and decimals stays well under 400.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "% f", Arg(p, 1).GETDOUBLE());
    PutText(Result(p), buffer);
}

int Digit(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    // The answer -1 stands for no digit at all as well as for a digit too large for the base, such
    // as '9' in base 8.
    return d < base ? d : -1;
}

void Val(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    std::string s;
    // White space is dropped everywhere, not only at the ends: "1 234" reads as 1234.
    for (char c : Text(p, 1))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s += c;
    double value = 0;
    if (s.size() > 1 && s[0] == '&') {
        // &H / &O: the digits of that base as a 16-bit signed number; any
        // other letter after & gives 0.
        const char kind = char(std::toupper(uint8_t(s[1])));
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        uint32_t n = 0;
        for (size_t i = 2; base && i < s.size() && Digit(s[i], base) >= 0; ++i) n = n * uint32_t(base) + uint32_t(Digit(s[i], base));
        // Only the low 16 bits are kept, read as signed: &HFFFF gives -1 and &H7FFF gives 32767. A
        // longer row of digits wraps n, which leaves the low 16 bits right.
        value = int16_t(uint16_t(n & 0xFFFF));
    } else {
        // As far as the text forms a decimal number: sign, digits, point,
        // digits, exponent.
        size_t i = 0;
        auto digits = [&] {
            const size_t at = i;
            while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i;
            return i > at;
        };
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        bool any = digits();
        if (i < s.size() && s[i] == '.') {
            ++i;
            any = digits() || any;
        }
        // end marks the longest prefix that is a full number. An exponent moves it only when
        // digits follow: "12e+" leaves it at 2 and gives 12. With no digits it is 0 and the value
        // stays 0.
        size_t end = any ? i : 0;
        if (any && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
            if (digits()) end = i;
        }
        // strtod sees only the checked prefix, because by itself it would also take "inf", "nan"
        // or "0x10". A number too large, such as 1e999, comes back infinite and is error 6 below.
        if (end) value = std::strtod(s.substr(0, end).c_str(), nullptr);
        if (!std::isfinite(value)) {
            MONDREL::ERROR(6);
            return;
        }
    }
    Result(p).PUTDOUBLE(value);
}

// Hex and Oct: an Integer as its 16 bits, anything else as 32 bits.
template <bool HEX>
void Radix(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXVARIABLE& a = Arg(p, 1);
    // The uint16_t cast keeps the sign from spreading: an Integer of -1 gives "FFFF", a Long of -1
    // gives "FFFFFFFF". 32 bits need at most 11 octal digits, which fit the buffer.
    const uint32_t n = a.GETTYPE() == MDXINTEGER ? uint16_t(a.GETINTEGER()) : uint32_t(a.GETLONG());
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, HEX ? "%X" : "%o", unsigned(n));
    PutText(Result(p), buffer);
}

// Compare 0 compares through the locale without regard to case and
// accents; any other value (and none) compares the bytes.
void StrComp(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) < 3) {
        Result(p).Clear();
        MONDREL::ERROR(5);
        return;
    }
    const String a = Arg(p, 1).GETSTRING(), b = Arg(p, 2).GETSTRING();
    const bool exact = Count(p) != 4 || Arg(p, 3).GETINTEGER() != 0;
    int16_t order = 0;
    if (exact) {
        // std::string compares bytes as unsigned, so those from 128 up sort after the ASCII
        // letters, and the explicit lengths let zero bytes take part. compare may give any signed
        // number, hence the reduction to -1, 0 and 1.
        const int c = std::string(a.GetStr(), a.Len()).compare(std::string(b.GetStr(), b.Len()));
        order = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
        const LocaleCompare c =
            GetGlobalLocaleSettings().Compare(a, b, LOCALE_IGNORECASE | LOCALE_NATIONAL);
        order = c == LOCALE_COMPARE_FIRST ? -1 : c == LOCALE_COMPARE_SECOND ? 1 : 0;
    }
    Result(p).PUTINTEGER(order);
}

// The run time's pseudo-random integers 0...32767, scaled to 0...1; the
// argument is not used.
void Rnd(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) > 2) {
        MONDREL::ERROR(5);
        return;
    }
    // The seed is one for the whole process and starts at 1, so each new process gives the same
    // sequence: the first value is 16838 / 32767, about 0.514. The arithmetic is unsigned because
    // the product is meant to wrap at 32 bits. Bits 16 to 30 are used, and dividing by 32767 lets
    // 1 itself come up.
    static uint32_t seed = 1;
    seed = seed * 1103515245u + 12345u;
    Result(p).PUTDOUBLE(double((seed >> 16) & 0x7FFF) / 32767.0);
}

// The library's text of an error code; codes above 65535 are error 13 and
// go on with their low 16 bits.
void ErrorText(MONDREL* library, MDXARRAY& p, bool write) {
    if (write) return;
    if (!library) {
        MONDREL::ERROR(51);
        return;
    }
    const int32_t code = Count(p) >= 2 ? Arg(p, 1).GETLONG() : MONDREL::GETERR();
    if (code > 65535) MONDREL::ERROR(13);
    // MAKEERRORTEXT leaves the text in the library, from where the next line takes it, so the two
    // calls belong together.
    library->MAKEERRORTEXT(uint16_t(code & 0xFFFF), nullptr);
    Result(p).PUTSTRING(library->GetErrorText());
}

// An object of the class name, owned by the calling library; error 323
// for a class the object model does not know.
void CreateObject(MONDREL* library, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXREF<MDXOBJECT> object(MDXBASE::CreateObject(Arg(p, 1).GETSTRING()));
    if (!object) {
        MONDREL::ERROR(323);
        return;
    }
    object->SetParent(library);
    Result(p).PUTOBJECT(object.get());
}

// StrConv(text, conversion): 1 upper case, 2 lower case, 3 every word with
// a capital letter and the rest in lower case; any other conversion is
// error 5.
void StrConv(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 3)) return;
    String s = Arg(p, 1).GETSTRING();
    switch (Arg(p, 2).GETINTEGER()) {
    case 1:
        s.ToUpper();
        break;
    case 2:
        s.ToLower();
        break;
    case 3: {
        s.ToLower();
        std::string t(s.GetStr(), s.Len());
        // start is true at the beginning and after white space, so only the first letter of a word
        // is raised: "new YORK" has become "new york" above and ends as "New York". The lowering
        // must come first, because the loop only raises letters.
        bool start = true;
        for (char& c : t) {
            if (start && c != ' ') {
                String one(c);
                c = one.ToUpper()[0];
            }
            start = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        }
        s = String(t.data(), uint16_t(t.size()));
        break;
    }
    default:
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTSTRING(s);
}

// RGB(red, green, blue): red + green * 256 + blue * 65536; a part above 255
// counts as 255, a negative one is error 5.
void Rgb(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 4)) return;
    int32_t colour = 0;
    for (uint32_t i = 1; i <= 3; ++i) {
        const int32_t part = Arg(p, i).GETLONG();
        if (part < 0) {
            MONDREL::ERROR(5);
            return;
        }
        // Each part is held to 8 bits before its shift and so cannot spill into the next: 300, 16
        // and 2 give 255 + 4096 + 131072 = 135423.
        colour |= std::min(part, int32_t(255)) << (8 * (i - 1));
    }
    Result(p).PUTLONG(colour);
}

void Beep(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 1)) return;
    Sound::Beep();
}

// Shell(command[, window style]): starts a program and does not wait for
// it. The command is split into words (a word in double quotes may hold
// blanks; "" inside is one quote); the first is the program, found by its
// path or, without a "/", on PATH, the rest its arguments. No command
// interpreter sees the text, so its characters have no meaning of their
// own. A program that is not there or may not be run is error 53.
void Shell(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2 && Count(p) != 3) {
        MONDREL::ERROR(5);
        return;
    }
    const std::string command = Arg(p, 1).GETSTRING().ToUtf8();
    std::vector<std::string> words;
    // i moves on inside the loop, past one blank or past a whole word. Quotes may open and close
    // in the middle of a word, so a"b c"d is the one word ab cd. Inside quotes a doubled quote
    // adds one quote and skips both; a quote left open runs to the end of the command.
    for (size_t i = 0; i < command.size();) {
        if (command[i] == ' ' || command[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        while (i < command.size() && command[i] != ' ' && command[i] != '\t') {
            if (command[i] != '"') {
                word += command[i++];
                continue;
            }
            for (++i; i < command.size(); ++i) {
                if (command[i] != '"') word += command[i];
                else if (i + 1 < command.size() && command[i + 1] == '"') word += command[++i];
                else break;
            }
            if (i < command.size()) ++i;
        }
        words.push_back(word);
    }
    if (words.empty() || words[0].empty()) {
        MONDREL::ERROR(5);
        return;
    }
    std::string program = words[0];
    if (program.find('/') == std::string::npos) {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
        program.clear();
        // The condition is <= so that the last entry, which has no colon after it, is seen too; at
        // then becomes size + 1 and ends the loop. Without a match program stays empty, which ends
        // as error 53 below.
        for (size_t at = 0; at <= dirs.size();) {
            const size_t end = std::min(dirs.find(':', at), dirs.size());
            const std::string dir = dirs.substr(at, end - at);
            at = end + 1;
            if (dir.empty() || dir[0] != '/') continue;  // never the current folder
            const std::string candidate = dir + "/" + words[0];
            if (::access(candidate.c_str(), X_OK) == 0) {
                program = candidate;
                break;
            }
        }
    }
    // All this is tested before the fork, since a failed execv can no longer be reported: nobody
    // here waits for its exit code 127. S_ISREG keeps out folders, which may also carry the
    // execute bit.
    struct stat st;
    if (program.empty() || ::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(program.c_str(), X_OK) != 0) {
        MONDREL::ERROR(53);
        return;
    }
    std::vector<char*> argv;
    // The pointers lead into words, which must not change from here to execv; the list ends with a
    // null as execv requires.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The program runs on its own: an intermediate child starts it and ends
    // at once, so nothing waits for it and it leaves no zombie behind.
    const pid_t child = ::fork();
    if (child < 0) {
        MONDREL::ERROR(7);
        return;
    }
    // setsid takes the new program out of this process's session and away from its terminal. Both
    // children leave by execv or _exit and never by return, so that no buffers of this process are
    // flushed twice and none of its destructors run in the copies.
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            const int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) ::dup2(null, 0);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::_exit(0);
    }
    int status = 0;
    // Only an interrupting signal repeats the wait. The first child ends at once, so the wait is
    // short however long the program runs.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// --- Values and types

template <uint16_t TYPE>
void IsType(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    // This serves IsDate, IsEmpty, IsError, IsNull and IsObject. The type tag alone decides, so a
    // text that reads as a date still gives False for IsDate.
    Result(p).PUTBOOL(Arg(p, 1).GETTYPE() == TYPE);
}

// An array arrives as a variable holding the array of its elements.
void IsArray(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXVARIABLE& a = Arg(p, 1);
    const MDXBASE* object = a.GETTYPE() == MDXOBJECTTYPE ? a.GETOBJECT() : nullptr;
    Result(p).PUTBOOL(object && object->GetClassType() == MDXCLASS_ARRAY);
}

// IsMissing: true for an optional argument the caller left out, which
// arrives as Empty (or not at all).
void IsMissing(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) > 2) {
        MONDREL::ERROR(5);
        return;
    }
    const MDXVARIABLE* a = p.Get(1);
    Result(p).PUTBOOL(!a || a->GETTYPE() == MDXEMPTY);
}

// LBound / UBound(array[, dimension]): the bound of the dimension (1 when
// not given); no array is error 13, a dimension it has not error 9.
template <bool UPPER>
void Bound(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2 && Count(p) != 3) {
        MONDREL::ERROR(5);
        return;
    }
    MDXVARIABLE& a = Arg(p, 1);
    // dynamic_cast answers null for an empty object variable and for an object that is no array,
    // so both end as error 13.
    const MDXARRAY* array = a.GETTYPE() == MDXOBJECTTYPE ? dynamic_cast<const MDXARRAY*>(a.GETOBJECT()) : nullptr;
    if (!array) {
        MONDREL::ERROR(13);
        return;
    }
    const int32_t dim = Count(p) == 3 ? Arg(p, 2).GETLONG() : 1;
    int32_t lower = 0, upper = 0;
    // BASIC counts dimensions from 1, GetDim from 0. The range is tested first, because the
    // uint16_t cast would turn a wild number into a valid one: 65537 would become index 0.
    if (dim < 1 || dim > 60 || !array->GetDim(uint16_t(dim - 1), lower, upper)) {
        MONDREL::ERROR(9);
        return;
    }
    Result(p).PUTLONG(UPPER ? upper : lower);
}

// A text is numeric when the whole of it (blanks around allowed) reads as a
// number: sign, digits with a point, exponent, or &H / &O digits.
bool NumericText(const std::string& text) {
    const size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return false;
    const std::string s = text.substr(b, e - b + 1);
    size_t i = 0;
    // More than two characters are needed, so "&H" alone falls through to the decimal part and
    // fails there for want of digits.
    if (s.size() > 2 && s[0] == '&') {
        const char kind = char(std::toupper(uint8_t(s[1])));
        const int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
        if (!base) return false;
        for (i = 2; i < s.size(); ++i)
            if (Digit(s[i], base) < 0) return false;
        return true;
    }
    auto digits = [&] {
        const size_t at = i;
        while (i < s.size() && std::isdigit(uint8_t(s[i]))) ++i;
        return i > at;
    };
    if (s[i] == '+' || s[i] == '-') ++i;
    bool any = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        any = digits() || any;
    }
    if (!any) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digits()) return false;
    }
    // Characters left over make the text no number. Val is more lenient: "12e" and "1 2" are not
    // numeric here, while Val gives 12 for both.
    return i == s.size();
}

void IsNumeric(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    MDXVARIABLE& a = Arg(p, 1);
    const uint16_t t = a.GETTYPE();
    // Empty counts as a number. The range test leans on the order of the type codes from
    // MDXINTEGER to MDXDATE; a text is judged by its content instead.
    bool numeric = t == MDXEMPTY || (t >= MDXINTEGER && t <= MDXDATE);
    if (t == MDXSTRING) numeric = NumericText(Text(p, 1));
    Result(p).PUTBOOL(numeric);
}

void VarType(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2) {
        MONDREL::ERROR(5);
        return;
    }
    Result(p).PUTINTEGER(int16_t(Arg(p, 1).GETTYPE()));
}

void TypeName(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) != 2) {
        MONDREL::ERROR(5);
        return;
    }
    const String name = MDXVARIABLE::GetTypeName(Arg(p, 1).GETTYPE());
    Result(p).PUTSTRING(name.IsEmpty() ? String("Unknown Type") : name);
}

// FIND turns these bits into the class and the flags of a member. CONST carries MDRTL_PROPERTY, so
// constants are found as properties; FUNCSET marks the functions that can also be assigned to:
// Date, Mid and Time.
constexpr uint8_t FUNC = MDRTL_READ | MDRTL_FUNCTION;                   // 0x11
constexpr uint8_t FUNCSET = MDRTL_READ | MDRTL_WRITE | MDRTL_FUNCTION;  // 0x13
constexpr uint8_t CONST = MDRTL_READ | MDRTL_CONST | MDRTL_PROPERTY;    // 0x49

// Sorted by name without regard to case, comparing upper-case letters (so
// '_' sorts after the letters: "VarType" before "V_EMPTY"), which the
// search by order relies on; checked below, and a test finds every entry.
constexpr MDRTLENTRY kTable[] = {
    {"Abs", MDXVARIANT, FUNC, Math<AbsOf>, nullptr},
    {"Asc", MDXINTEGER, FUNC, Asc, nullptr},
    {"Atn", MDXDOUBLE, FUNC, Math<AtnOf>, nullptr},
    {"ATTR_ARCHIVE", MDXINTEGER, CONST, Constant<32>, nullptr},
    {"ATTR_DIRECTORY", MDXINTEGER, CONST, Constant<16>, nullptr},
    {"ATTR_HIDDEN", MDXINTEGER, CONST, Constant<2>, nullptr},
    {"ATTR_NORMAL", MDXINTEGER, CONST, Constant<0>, nullptr},
    {"ATTR_READONLY", MDXINTEGER, CONST, Constant<1>, nullptr},
    {"ATTR_SYSTEM", MDXINTEGER, CONST, Constant<4>, nullptr},
    {"ATTR_VOLUME", MDXINTEGER, CONST, Constant<8>, nullptr},
    {"Beep", MDXEMPTY, FUNC, Beep, nullptr},
    {"Chr", MDXSTRING, FUNC, Chr, nullptr},
    {"Cos", MDXDOUBLE, FUNC, Math<CosOf>, nullptr},
    {"CreateObject", MDXOBJECTTYPE, FUNC, CreateObject, nullptr},
    {"CurDir", MDXSTRING, FUNC, CurDir, nullptr},
    {"Date", MDXDATE, FUNCSET, DateNow, nullptr},
    {"DateSerial", MDXDATE, FUNC, DateSerial, nullptr},
    {"DateValue", MDXDATE, FUNC, DateValue, nullptr},
    {"Day", MDXINTEGER, FUNC, Day, nullptr},
    {"Ddeexecute", MDXEMPTY, FUNC, DdeExecute, nullptr},
    {"Ddeinitiate", MDXLONG, FUNC, DdeInitiate, nullptr},
    {"Ddepoke", MDXEMPTY, FUNC, DdePoke, nullptr},
    {"Dderequest", MDXSTRING, FUNC, DdeRequest, nullptr},
    {"Ddeterminate", MDXEMPTY, FUNC, DdeTerminate, nullptr},
    {"Ddeterminateall", MDXEMPTY, FUNC, DdeTerminateAll, nullptr},
    {"Dir", MDXSTRING, FUNC, Dir, nullptr},
    {"EOF", MDXBOOLEAN, FUNC, Eof, nullptr},
    {"Erl", MDXLONG, MDRTL_READ | MDRTL_PROPERTY, Erl, nullptr},
    {"Err", MDXLONG, MDRTL_READ | MDRTL_WRITE | MDRTL_PROPERTY, Err, nullptr},
    {"Error", MDXSTRING, FUNC, ErrorText, nullptr},
    {"Exp", MDXDOUBLE, FUNC, Math<ExpOf>, nullptr},
    {"False", MDXBOOLEAN, CONST, False, nullptr},
    {"FileAttr", MDXLONG, FUNC, FileAttr, nullptr},
    {"FileDateTime", MDXSTRING, FUNC, FileDateTime, nullptr},
    {"FileLen", MDXLONG, FUNC, FileLen, nullptr},
    {"Fix", MDXVARIANT, FUNC, Math<FixOf>, nullptr},
    {"Format", MDXVARIANT, FUNC, Format, nullptr},
    {"FreeFile", MDXINTEGER, FUNC, FreeFile, nullptr},
    {"GetAttr", MDXINTEGER, FUNC, GetAttr, nullptr},
    {"Hex", MDXSTRING, FUNC, Radix<true>, nullptr},
    {"Hour", MDXINTEGER, FUNC, Hour, nullptr},
    {"InputBox", MDXSTRING, FUNC, InputBox, nullptr},
    {"InStr", MDXINTEGER, FUNC, InStr, nullptr},
    {"Int", MDXVARIANT, FUNC, Math<IntOf>, nullptr},
    {"IsArray", MDXBOOLEAN, FUNC, IsArray, nullptr},
    {"IsDate", MDXBOOLEAN, FUNC, IsType<MDXDATE>, nullptr},
    {"IsEmpty", MDXBOOLEAN, FUNC, IsType<MDXEMPTY>, nullptr},
    {"IsError", MDXBOOLEAN, FUNC, IsType<MDXERRORTYPE>, nullptr},
    {"IsMissing", MDXBOOLEAN, FUNC, IsMissing, nullptr},
    {"IsNull", MDXBOOLEAN, FUNC, IsType<MDXNULL>, nullptr},
    {"IsNumeric", MDXBOOLEAN, FUNC, IsNumeric, nullptr},
    {"IsObject", MDXBOOLEAN, FUNC, IsType<MDXOBJECTTYPE>, nullptr},
    {"LBound", MDXINTEGER, FUNC, Bound<false>, nullptr},
    {"LCase", MDXSTRING, FUNC, LCase, nullptr},
    {"Left", MDXSTRING, FUNC, Left, nullptr},
    {"Len", MDXLONG, FUNC, Len, nullptr},
    {"Loc", MDXLONG, FUNC, Loc, nullptr},
    {"Lof", MDXLONG, FUNC, Lof, nullptr},
    {"Log", MDXDOUBLE, FUNC, Log, nullptr},
    {"LTrim", MDXSTRING, FUNC, LTrim, nullptr},
    {"Mid", MDXSTRING, FUNCSET, Mid, nullptr},
    {"Minute", MDXINTEGER, FUNC, Minute, nullptr},
    {"Month", MDXINTEGER, FUNC, Month, nullptr},
    {"MsgBox", MDXINTEGER, FUNC, MsgBox, nullptr},
    {"Nothing", MDXOBJECTTYPE, CONST, Nothing, nullptr},
    {"Now", MDXDATE, FUNC, Now, nullptr},
    {"Oct", MDXSTRING, FUNC, Radix<false>, nullptr},
    {"RGB", MDXLONG, FUNC, Rgb, nullptr},
    {"Right", MDXSTRING, FUNC, Right, nullptr},
    {"Rnd", MDXSINGLE, FUNC, Rnd, nullptr},
    {"RTrim", MDXSTRING, FUNC, RTrim, nullptr},
    {"Second", MDXINTEGER, FUNC, Second, nullptr},
    {"Seek", MDXLONG, FUNC, Seek, nullptr},
    {"Sgn", MDXINTEGER, FUNC, Sgn, nullptr},
    {"Shell", MDXLONG, FUNC, Shell, nullptr},
    {"Sin", MDXDOUBLE, FUNC, Math<SinOf>, nullptr},
    {"Space", MDXSTRING, FUNC, Space, nullptr},
    {"Sqr", MDXDOUBLE, FUNC, Sqr, nullptr},
    {"Str", MDXSTRING, FUNC, Str, nullptr},
    {"StrComp", MDXINTEGER, FUNC, StrComp, nullptr},
    {"StrConv", MDXSTRING, FUNC, StrConv, nullptr},
    {"String", MDXSTRING, FUNC, StringOf, nullptr},
    {"Tan", MDXDOUBLE, FUNC, Math<TanOf>, nullptr},
    {"Time", MDXDATE, FUNCSET, TimeNow, nullptr},
    {"Timer", MDXDOUBLE, FUNC, Timer, nullptr},
    {"TimeSerial", MDXDATE, FUNC, TimeSerial, nullptr},
    {"TimeValue", MDXDATE, FUNC, TimeValue, nullptr},
    {"True", MDXBOOLEAN, CONST, True, nullptr},
    {"TypeName", MDXSTRING, FUNC, TypeName, nullptr},
    {"UBound", MDXINTEGER, FUNC, Bound<true>, nullptr},
    {"UCase", MDXSTRING, FUNC, UCase, nullptr},
    {"Val", MDXDOUBLE, FUNC, Val, nullptr},
    {"VarType", MDXINTEGER, FUNC, VarType, nullptr},
    {"V_CURRENCY", MDXINTEGER, CONST, Constant<6>, nullptr},
    {"V_DATE", MDXINTEGER, CONST, Constant<7>, nullptr},
    {"V_DOUBLE", MDXINTEGER, CONST, Constant<5>, nullptr},
    {"V_EMPTY", MDXINTEGER, CONST, Constant<0>, nullptr},
    {"V_INTEGER", MDXINTEGER, CONST, Constant<2>, nullptr},
    {"V_LONG", MDXINTEGER, CONST, Constant<3>, nullptr},
    {"V_NULL", MDXINTEGER, CONST, Constant<1>, nullptr},
    {"V_SINGLE", MDXINTEGER, CONST, Constant<4>, nullptr},
    {"V_STRING", MDXINTEGER, CONST, Constant<8>, nullptr},
    {"Weekday", MDXINTEGER, FUNC, Weekday, nullptr},
    {"Year", MDXINTEGER, FUNC, Year, nullptr},
};
constexpr uint16_t kCount = sizeof kTable / sizeof kTable[0];

// Case-insensitive order of the names: negative, 0 or positive.
constexpr int CompareNames(const char* a, const char* b) {
    // Letters are folded to upper case, so '_' (95) lies behind 'Z' (90). "VarType" and "V_EMPTY"
    // differ at the second character, 65 against 95, and the answer is -30. The end of a name
    // counts as 0 and puts a prefix first: "Err" before "Error".
    for (;; ++a, ++b) {
        const char ca = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
        const char cb = (*b >= 'a' && *b <= 'z') ? char(*b - 32) : *b;
        if (ca != cb || ca == 0) return int(uint8_t(ca)) - int(uint8_t(cb));
    }
}

constexpr bool Sorted() {
    for (uint16_t i = 1; i < kCount; ++i) {
        // Equal neighbours fail as well, so a name cannot stand in the table twice.
        if (CompareNames(kTable[i - 1].name, kTable[i].name) >= 0) return false;
    }
    return true;
}
static_assert(Sorted(), "the run-time library table is not sorted");

}  // namespace

const MDRTLENTRY* MdRtlTable(uint16_t& count) {
    count = kCount;
    return kTable;
}

MDRTL::MDRTL(const String& name, MONDREL* library) : MDXOBJECT(String("MDRTL")), library_(library) {
    SetName(name);
    SetParent(library);
}

// Members are made on demand. The base class is asked first; otherwise the row of the name becomes
// a new member that carries its row number, and this object starts to listen to it. No handler
// runs here: that waits for the hint that the value is wanted or has changed, which Notify
// answers.
MDXVARIABLE* MDRTL::FIND(const String& name, uint16_t classType, uint32_t) {
    if (MDXVARIABLE* made = MDXOBJECT::FIND(name, classType)) return made;
    // The table is sorted: the scan ends at the first name past the one sought.
    for (uint16_t i = 0; i < kCount; ++i) {
        const int c = CompareNames(kTable[i].name, name.GetStr());
        if (c > 0) return nullptr;
        if (c != 0) continue;
        const MDRTLENTRY& e = kTable[i];
        const uint16_t kind = (e.flags & MDRTL_PROPERTY) ? MDXCLASS_PROPERTY
                              : (e.flags & (MDRTL_FUNCTION | 0x20)) ? MDXCLASS_METHOD
                                                                    : MDXCLASS_OBJECT;
        // A property also answers a search for a method, so Err or True is found even where the
        // caller expects a call. The reverse does not hold: a function sought as a property gives
        // null.
        if (classType != MDXCLASS_ANY && classType != kind &&
            !(classType == MDXCLASS_METHOD && kind == MDXCLASS_PROPERTY))
            return nullptr;
        MDXVARIABLE* member = Make(String(e.name), kind, e.dataType);
        // The row number is stored plus one, so that 0 remains for a member that comes from no
        // row; Notify takes the one off again.
        member->SetUserValue(uint32_t(i) + 1);
        member->SetFlags(uint16_t((e.flags & 0x0F) | ((e.flags & MDRTL_CONST) ? 0x20 : 0)));
        // Without this the member's hints would not reach Notify, and its handler would not run.
        StartListening(member->GetBroadcaster(), true);
        return member;
    }
    return nullptr;
}

void MDRTL::Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) {
    const auto* vh = dynamic_cast<const MDXVARHINT*>(&hint);
    MDXVARIABLE* v = vh ? vh->GetVariable() : nullptr;
    // What the function puts into the member sends hints of its own; they
    // belong to this call.
    if (v && v != busy_ && v->GetUserValue() != 0 && v->GetUserValue() <= kCount) {
        const MDRTLENTRY& e = kTable[v->GetUserValue() - 1];
        if (vh->GetId() == MDXHINT_INFOWANTED) {
            // A row without parameter descriptions gives an empty MDXINFO. The rows of this table
            // all have a null there, so the loop adds nothing for them.
            MDXREF<MDXINFO> info(new MDXINFO);
            for (const MDRTLPARAM* p = e.params; p && p->name; ++p)
                info->AddParam(String(p->name), p->dataType,
                               uint16_t((p->flags & 0x03) | ((p->flags & MDRTL_OPTIONAL) ? MDXFLAG_PARAMOPTIONAL : 0)));
            v->SetInfo(info.get());
        } else if (vh->GetId() == MDXHINT_VALUEWANTED || vh->GetId() == MDXHINT_VALUECHANGED) {
            MDXREF<MDXARRAY> params(v->GetParameters());
            // A call without arguments brings no array, but the handlers expect the member in slot
            // 0, so a temporary array is made to hold it.
            if (!params) {
                params = MDXREF<MDXARRAY>(new MDXARRAY(MDXVARIANT));
                params->Put(v, 0);
            }
            // A handler may read or set another member and so come back here. busy_ then moves to
            // that member and is put back afterwards, so that the outer call goes on ignoring the
            // hints of its own result.
            MDXVARIABLE* outer = busy_;
            busy_ = v;
            e.function(library_, *params, vh->GetId() == MDXHINT_VALUECHANGED);
            busy_ = outer;
            // The temporary array lets go of the member; an array that the member brought along
            // keeps its slot 0.
            if (!v->GetParameters()) params->Put(nullptr, 0);
        }
    }
    MDXOBJECT::Notify(broadcaster, hint);
}
