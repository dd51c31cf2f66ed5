/*
 * Cuts BASIC source text into symbols, one for each NEXTSYM call. Text is taken line by line, the
 * first character of a symbol picks the scan routine, and the result stays in the members for
 * symbol, value, type and name or number. Line number, columns and bracket depth live in the
 * parser context, which a scanner shares with the one it creates for an included file. While such
 * a nested scanner exists, NEXTSYM drains it first and copies its symbols outward, then goes on
 * with its own text.
 */
#include "basic/MdScanner.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "basic/MdParser.h"
#include "plxcore/MdxVariable.h"

namespace {

constexpr uint16_t kNoType = 12;      // no suffix, no literal type
constexpr uint16_t kNotAType = 10;    // the factory's "none of mine"
constexpr uint16_t kErrOverflow = 6;  // literal longer than its maximum
constexpr uint16_t kErrUnterminated = 952;
constexpr uint16_t kErrBadNumber = 970;
// 65520 leaves room below the 16-bit limit, so every position in a line, and one past its end,
// fits a uint16_t column.
constexpr size_t kMaxLine = 0xFFF0;

// Letters of code page 1252 count as letters of a name.
bool IsLetter(unsigned char c) {
    // 0xD7 and 0xF7 are the multiplication and division signs, hence the gaps. The parameter must
    // be unsigned: as a negative char, an accented letter would fail the comparison with 0xC0.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A ||
           c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The length is limited before the cast to 16 bits; unchecked, 65546 characters would wrap to a
// length of 10.
String ToString(const std::string& s) { return String(s.data(), uint16_t(std::min<size_t>(s.size(), 0xFFFE))); }

}  // namespace

// Without a context the active parser is used, and one must exist because it is dereferenced at
// once. The initializer of errorsEnabled_ reads context_, so context_ must be declared before it.
MDSCANNER::MDSCANNER(const String& source, MDPARSER* context)
    : context_(context ? context : MDPARSER::GetActive()),
      source_(source.GetStr(), source.Len()),
      errorsEnabled_(!context_->IsHighlight()) {}

MDSCANNER::MDSCANNER(std::string text, const String& fileName, MDPARSER* context, uint16_t depth)
    : context_(context), fileName_(fileName), depth_(depth), source_(std::move(text)),
      errorsEnabled_(!context_->IsHighlight()) {}

MDSCANNER::~MDSCANNER() = default;

// Success leaves a scanner in nested_, which the next NEXTSYM reads from; on failure nested_ stays
// as it was.
void MDSCANNER::Include(const String& name) {
    errorText_ = name;
    // Only names inside the module's library folder: no absolute path, no "..".
    std::string relative(name.GetStr(), name.Len());
    // Backslashes are converted first, so the checks below need to know one separator only.
    for (char& c : relative)
        if (c == '\\') c = '/';
    // The added slashes let one search find ".." as a whole path part anywhere: "a/.." becomes
    // "/a/../" and is refused, while "a..b" passes. The colon test covers drive letters.
    const bool outside = relative.empty() || relative[0] == '/' || relative.find(':') != std::string::npos ||
                         ("/" + relative + "/").find("/../") != std::string::npos;
    const String& folder = context_->includeFolder;
    // The depth limit makes a file that includes itself end in error 53 instead of nesting without
    // end.
    if (outside || folder.IsEmpty() || depth_ >= 8) {
        ERROR(53);
        return;
    }
    const std::string base = std::string(folder.GetStr(), folder.Len()) + "/";
    std::ifstream in(base + relative, std::ios::binary);
    // On a file system that distinguishes case, the name as written may miss a file stored in
    // lower case. The folder part keeps its case.
    if (!in) {
        String lower(relative.c_str());
        lower.ToLower();
        in.open(base + lower.GetStr(), std::ios::binary);
    }
    if (!in) {
        if (!context_->statementError) ERROR(53);
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        ERROR(57);
        return;
    }
    nested_.reset(new MDSCANNER(text.str(), name, context_, uint16_t(depth_ + 1)));
}

// Looks for $INCLUDE: 'name' behind a comment mark; at is the column after that mark. In
// "'$INCLUDE:'a.bi'" at is 1, the colon is at 9 and the quotes at 10 and 15, which gives a.bi.
// Whatever does not fit this form stays a plain comment, without an error.
void MDSCANNER::Metacommand(size_t at) {
    size_t i = at;
    while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
    if (i >= line_.size() || line_[i] != '$') return;
    const size_t word = ++i;
    while (i < line_.size() && IsLetter((unsigned char)line_[i])) ++i;
    String command(ToString(line_.substr(word, i - word)));
    command.ToUpper();
    if (!command.Equals(String("INCLUDE")) || i >= line_.size() || line_[i] != ':') return;
    const size_t open = line_.find('\'', i + 1);
    if (open == std::string::npos) return;
    const size_t close = line_.find('\'', open + 1);
    if (close == std::string::npos || close == open + 1) return;
    Include(ToString(line_.substr(open + 1, close - open - 1)));
    // A file that cannot be read in a statement with an error is not read.
    if (nested_ && context_->statementError) nested_.reset();
}

// Callers set errorText_ first, since it is passed on with the code. Highlighting reports nothing.
void MDSCANNER::ERROR(uint16_t code) {
    if (!errorsEnabled_) return;
    // An error found inside a symbol ends where the scan stopped.
    if (scanning_) context_->endColumn = uint16_t(pos_ > 0 ? pos_ - 1 : 0);
    // These codes, such as 952 for a missing closing quote, are marked at the symbol itself.
    // Another error inside brackets is marked from the outermost opening bracket, whose column
    // ENTERPAREN saved.
    const bool atSymbol = code == 951 || code == 952 || code == 953 || code == 955;
    const uint16_t column1 = context_->bracketDepth > 0 && !atSymbol ? savedColumn_ : context_->startColumn;
    context_->CERROR(code, errorText_, column1);
}

bool MDSCANNER::ReadLine() {
    if (sourcePos_ >= source_.size()) return false;
    size_t end = source_.find('\n', sourcePos_);
    const bool last = end == std::string::npos;
    if (last) end = source_.size();
    line_.assign(source_, sourcePos_, end - sourcePos_);
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    sourcePos_ = last ? end : end + 1;
    // The count is in the shared context, so lines of an included file advance it too.
    ++context_->line;
    context_->startColumn = context_->endColumn = 0;
    context_->bracketDepth = 0;
    // Columns are 16-bit: a longer line is refused, and only its start read.
    if (line_.size() > kMaxLine) {
        // sourcePos_ is already past the whole line, so the cut part is dropped and not read as a
        // further line.
        line_.resize(kMaxLine);
        errorText_ = String();
        ERROR(kErrOverflow);
    }
    pos_ = 0;
    haveLine_ = true;
    return true;
}

// Holds the current symbol with its line and columns, but not the reading position: restoring it
// does not make the scanner read the text again.
MDSCANNER::STATE MDSCANNER::SaveState() const {
    STATE s;
    s.symbol = symbol_;
    s.value = value_;
    s.dataType = dataType_;
    s.line = context_->line;
    s.startColumn = context_->startColumn;
    s.endColumn = context_->endColumn;
    s.isName = isName_;
    s.isNumber = isNumber_;
    s.blankBefore = blankBefore_;
    return s;
}

void MDSCANNER::RestoreState(const STATE& s) {
    symbol_ = s.symbol;
    value_ = s.value;
    dataType_ = s.dataType;
    context_->line = s.line;
    context_->startColumn = s.startColumn;
    context_->endColumn = s.endColumn;
    isName_ = s.isName;
    isNumber_ = s.isNumber;
    blankBefore_ = s.blankBefore;
}

// Consumes a type suffix only when there is one; otherwise the position is unchanged and kNotAType
// is returned.
uint16_t MDSCANNER::TakeSuffix() {
    if (AtEnd()) return kNotAType;
    const char c = line_[pos_];
    const uint16_t type = MDXVARIABLE::TypeOfSuffix(c);
    if (type == kNotAType) return kNotAType;
    // a!b is a member access, not a Single a.
    if (c == '!' && pos_ + 1 < line_.size() && IsLetter((unsigned char)line_[pos_ + 1])) return kNotAType;
    ++pos_;
    return type;
}

// The suffix goes into dataType_ and is not part of symbol_. Without one the type stays kNoType,
// as NEXTSYM set it.
void MDSCANNER::ScanName() {
    const size_t start = pos_;
    while (!AtEnd() && (IsLetter((unsigned char)line_[pos_]) || IsDigit((unsigned char)line_[pos_]) || line_[pos_] == '_'))
        ++pos_;
    symbol_ = ToString(line_.substr(start, pos_ - start));
    isName_ = true;
    const uint16_t type = TakeSuffix();
    if (type != kNotAType) dataType_ = type;
    // A member's name (after '.' or '!') is no constant.
    const bool member = start > 0 && (line_[start - 1] == '.' || line_[start - 1] == '!');
    if (context_->substituteConstants && context_->constantPool && !member) {
        const MDSYMDEF* constant = context_->constantPool->FIND(symbol_);
        if (constant && constant->kind == MDSYM_CONSTANT) {
            // The name stands for a literal of the constant's value.
            symbol_ = constant->value;
            // From here the symbol passes for a literal, and the constant's own type replaces that
            // of a suffix.
            isName_ = false;
            dataType_ = constant->dataType;
            if (dataType_ != MDXSTRING && dataType_ != MDXDATE) {
                value_ = std::strtod(symbol_.GetStr(), nullptr);
                isNumber_ = true;
            }
        }
    }
}

// Collects the literal in a form strtod can read, which needs 'E' for a 'D' exponent: "1.5D+3"
// becomes "1.5E3", value 1500, type Double.
void MDSCANNER::ScanNumber() {
    std::string text;
    bool point = false, exponent = false, bad = false;
    size_t mantissaDigits = 0, decimals = 0;
    dataType_ = MDXSINGLE;
    while (!AtEnd()) {
        const char c = line_[pos_];
        if (IsDigit((unsigned char)c)) {
            text += c;
            if (!exponent) {
                ++mantissaDigits;
                if (point) ++decimals;
            }
        } else if (c == '.') {
            if (point || exponent) {
                // The offending character is not consumed. "1.2.3" gives 1.2 with error 970, and
                // ".3" follows as the next symbol.
                bad = true;
                break;
            }
            point = true;
            text += c;
        } else if (c == 'D' || c == 'd' || c == 'E' || c == 'e') {
            if (exponent) {
                bad = true;
                break;
            }
            exponent = true;
            if (c == 'D' || c == 'd') dataType_ = MDXDOUBLE;
            text += 'E';
            if (pos_ + 1 < line_.size() && (line_[pos_ + 1] == '+' || line_[pos_ + 1] == '-')) {
                ++pos_;
                if (line_[pos_] == '-') text += '-';
            }
        } else {
            break;
        }
        ++pos_;
    }
    symbol_ = ToString(text);
    value_ = std::strtod(text.c_str(), nullptr);
    if (bad) {
        errorText_ = ".";
        ERROR(kErrBadNumber);
    }
    // Leading zeros and decimals count as mantissa digits. 0.1234567 has seven decimals and
    // becomes Double; 0.123456 stays Single. A suffix is taken afterwards and so overrides this
    // choice.
    if (mantissaDigits > 15 || decimals > 6 || std::fabs(value_) > 3.402823e38) dataType_ = MDXDOUBLE;
    const uint16_t type = TakeSuffix();
    if (type != kNotAType) dataType_ = type;
    isNumber_ = true;
}

void MDSCANNER::ScanAmpersand() {
    ++pos_;  // the '&'
    // Clearing bit 0x20 turns 'h' into 'H' and 'o' into 'O', so both cases are accepted.
    const char kind = AtEnd() ? '\0' : char(line_[pos_] & ~0x20);
    if (kind != 'H' && kind != 'O') {
        // A lone '&' (concatenation): the next character stays for the next symbol.
        symbol_ = "&";
        return;
    }
    ++pos_;
    const uint32_t base = kind == 'H' ? 16 : 8;
    const size_t maxDigits = kind == 'H' ? 8 : 11;
    const char* digits = "0123456789ABCDEF";
    uint32_t value = 0;
    size_t count = 0;
    bool failed = false;
    std::string text = std::string("&") + kind;
    // Letters beyond the base are consumed as well, so "&H1G" is one symbol with one error, not a
    // number followed by a name. The value keeps the digits before the fault, here 1.
    while (!AtEnd() && (IsDigit((unsigned char)line_[pos_]) || IsLetter((unsigned char)line_[pos_]))) {
        char c = line_[pos_++];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        text += c;
        if (failed) continue;
        const char* d = std::strchr(digits, c);
        if (!d || c == '\0' || uint32_t(d - digits) >= base) {
            errorText_ = String(c);
            ERROR(kErrBadNumber);
            failed = true;
            continue;
        }
        if (++count > maxDigits) {
            errorText_ = String();
            ERROR(kErrOverflow);
            failed = true;
            continue;
        }
        value = value * base + uint32_t(d - digits);
    }
    if (!AtEnd() && line_[pos_] == '&') ++pos_;
    symbol_ = ToString(text);
    dataType_ = MDXLONG;
    // The 32 bits are read as signed: &HFFFFFFFF is -1, while &HFFFF is 65535.
    value_ = double(int32_t(value));
    isNumber_ = true;
}

// A doubled closing character stands for one of it, so "a""b" yields a"b; a bracketed name has no
// such escape. Text left open runs to the end of the line and is still delivered, with error 952.
void MDSCANNER::ScanQuoted(char open) {
    const char close = open == '[' ? ']' : open;
    ++pos_;
    std::string text;
    bool closed = false;
    while (!AtEnd()) {
        const char c = line_[pos_++];
        if (c == close) {
            if (close != ']' && !AtEnd() && line_[pos_] == close) {
                text += c;
                ++pos_;
                continue;
            }
            closed = true;
            break;
        }
        text += c;
    }
    symbol_ = ToString(text);
    if (open == '[')
        isName_ = true;
    else
        dataType_ = open == '#' ? MDXDATE : MDXSTRING;
    if (!closed) {
        errorText_ = String(close);
        ERROR(kErrUnterminated);
    }
}

// Answers false at the end of the text. A line end is a symbol of its own, "\n", so the parser can
// see where statements end.
bool MDSCANNER::NEXTSYM() {
    if (nested_) {
        if (nested_->NEXTSYM()) {
            RestoreState(nested_->SaveState());
            return true;
        }
        nested_.reset();
    }
    dataType_ = kNoType;
    symbol_ = String();
    value_ = 0;
    isName_ = isNumber_ = blankBefore_ = false;
    for (;;) {
        if (!haveLine_) {
            const bool atEndBefore = sourcePos_ >= source_.size();
            if (atEndBefore || !ReadLine()) return false;
            // An empty last line ends the text without a line-end symbol.
            if (sourcePos_ >= source_.size() && line_.empty()) return false;
        }
        while (!AtEnd() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\f')) {
            ++pos_;
            blankBefore_ = true;
        }
        context_->startColumn = uint16_t(pos_);
        // A '_' that ends the line after other text continues it on the next
        // line; it is no symbol of its own.
        const bool continuation = !AtEnd() && pos_ > 0 && pos_ + 1 == line_.size() && line_[pos_] == '_';
        if (AtEnd() || continuation) {
            // Requiring pos_ > 0 also keeps back() away from an empty line. On the last line there
            // is nothing to continue with, so the underscore is skipped and the line ends
            // normally.
            if (pos_ > 0 && line_.back() == '_' && sourcePos_ < source_.size()) {
                haveLine_ = false;
                continue;
            }
            if (continuation) ++pos_;
            symbol_ = String('\n');
            context_->endColumn = context_->startColumn;
            context_->bracketDepth = 0;
            haveLine_ = false;
            return true;
        }
        break;
    }
    // While this is set, ERROR derives the end column from the scan position.
    scanning_ = true;
    const unsigned char c = (unsigned char)line_[pos_];
    const unsigned char next = pos_ + 1 < line_.size() ? (unsigned char)line_[pos_ + 1] : 0;
    if (IsLetter(c)) {
        ScanName();
    } else if (IsDigit(c) || (c == '.' && IsDigit(next))) {
        ScanNumber();
    } else if (c == '&') {
        ScanAmpersand();
    } else if (c == '"' || c == '[' || (c == '#' && context_->dateLiterals)) {
        ScanQuoted(char(c));
    } else {
        const bool two = (c == '<' && (next == '>' || next == '=')) || (c == '>' && next == '=') ||
                         (c == ':' && next == '=');
        symbol_ = ToString(line_.substr(pos_, two ? 2 : 1));
        pos_ += two ? 2 : 1;
    }
    scanning_ = false;
    // The end column is inclusive: "abc" at column 0 stops the scan at 3 and ends at 2.
    context_->endColumn = uint16_t(pos_ > 0 ? pos_ - 1 : 0);
    // The type test keeps a string literal that consists of a single quote from starting a
    // comment.
    if ((symbol_ == String("'") && !isName_ && dataType_ == kNoType) ||
        (isName_ && dataType_ == kNoType && symbol_.EqualsIgnoreCase(String("REM")))) {
        // A comment runs to the end of the line.
        context_->endColumn = uint16_t(line_.empty() ? 0 : line_.size() - 1);
        pos_ = line_.size();
        // For highlighting, the comment mark is returned as the symbol, with columns covering the
        // whole comment, and no file is included.
        if (!errorsEnabled_) return true;
        // Must be computed before symbol_ is overwritten: the mark is one character long for a
        // quote and three for REM.
        const size_t after = context_->startColumn + symbol_.Len();
        symbol_ = String('\n');
        context_->bracketDepth = 0;
        // Cleared before the recursion below, so that an empty included file leads straight on to
        // the next line.
        haveLine_ = false;
        isName_ = false;
        Metacommand(after);
        // An included file is read at once, in place of this line's end.
        if (nested_) return NEXTSYM();
        symbol_ = String('\n');
        isName_ = false;
        dataType_ = kNoType;
        return true;
    }
    return true;
}

// Accepts a colon only directly behind the symbol just read, and consumes it. ":=" is left alone
// because it belongs to a named argument.
bool MDSCANNER::ISLABEL() {
    if (haveLine_ && !AtEnd() && line_[pos_] == ':' && !(pos_ + 1 < line_.size() && line_[pos_ + 1] == '=')) {
        ++pos_;
        return true;
    }
    return false;
}

// Looks ahead past blanks without consuming anything. While a file is being included, the current
// symbol came from the nested scanner, so that one is asked.
bool MDSCANNER::NAMEDFOLLOWS() const {
    if (nested_) return nested_->NAMEDFOLLOWS();
    if (!haveLine_) return false;
    size_t i = pos_;
    while (i < line_.size() && (line_[i] == ' ' || line_[i] == '\t')) ++i;
    return i + 1 < line_.size() && line_[i] == ':' && line_[i + 1] == '=';
}

void MDSCANNER::ENTERPAREN() {
    // Call this while the opening bracket is the current symbol; inner brackets leave the saved
    // column unchanged.
    if (context_->bracketDepth++ == 0) savedColumn_ = context_->startColumn;
}

void MDSCANNER::LEAVEPAREN() {
    // The depth can already be zero, after an unmatched closing bracket or a line end that reset
    // it.
    if (context_->bracketDepth > 0) --context_->bracketDepth;
}
