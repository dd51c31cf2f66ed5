// The BASIC scanner and tokenizer: source lines to tokens, literals with
// their types and values, lexical errors, and the editor's highlight
// portions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MdTestRun.h"
#include "basic/MdParser.h"
#include "basic/MdTextPortions.h"
#include "basic/MdTokens.h"

namespace {

// "kw" for a keyword (its text), S:name, N:text, F:text, T2 (type name of
// type 2), C2 (conversion), D2 (DefXXX), 'c' for a character, | for a line end.
std::string Tokens(const char* source) {
    // The parser only serves as the tokenizer's context here. It gets no library, so a row is
    // judged by its tokens alone.
    MDPARSER context(nullptr, false);
    MDTOKENS tokens(String(source), &context);
    std::string out;
    // The bound of 200 tokens turns a tokenizer that does not reach the end of its input into a
    // failed comparison instead of an endless loop.
    for (int guard = 0; guard < 200; ++guard) {
        const uint16_t t = tokens.NEXT();
        // MDTK_EOL stands both for the end of a line and for the end of the input, and
        // AtEndOfInput tells them apart. The last line still gives its own line end first, so "End
        // If" becomes "End If|", while the empty source ends at once and gives "".
        if (t == MDTK_EOL && tokens.AtEndOfInput()) break;
        // Tokens of one line are parted by a blank, but none goes before or after a '|': "a\r\nb"
        // gives "S:a|S:b|".
        if (!out.empty() && out.back() != '|' && t != MDTK_EOL) out += ' ';
        const std::string sym = tokens.GetSymbol().GetStr();
        const std::string type = std::to_string(tokens.GetDataType());
        switch (t) {
        case MDTK_EOL: out += '|'; break;
        case MDTK_SYMBOL: out += "S:" + sym; break;
        case MDTK_NUMBER: out += "N:" + sym; break;
        case MDTK_FIXSTRING: out += "F:" + sym; break;
        case MDTK_DATATYPE: out += "T" + type; break;
        case MDTK_CONVERSION: out += "C" + type; break;
        case MDTK_DEFTYPE: out += "D" + type; break;
        default:
            // Punctuation without a token constant arrives as its own character code, below the
            // first keyword, and is shown in quotes. The other tokens take their text from
            // TOKENTEXT, so a colon, being MDTK_EOS, shows as ":/CRLF" without quotes.
            if (t < MDTK_FIRSTKEYWORD)
                out += std::string("'") + char(t) + "'";
            else
                out += tokens.TOKENTEXT(t).GetStr();
        }
    }
    // Data types appear only for the T, C and D forms. A suffix therefore leaves no trace in the
    // string: a$ reads as S:a, and its type has to be checked through GetDataType.
    return out;
}

// Each row compares the whole token string of a source, so an extra or a lost token fails as well
// as a wrong one. Number texts are compared in the form the scanner gives them: 1.5E+3 comes back
// as 1.5E3, and &HFF& without its suffix.
TEST(MdTokens, SourceLinesToTokens) {
    const struct {
        const char* source;
        const char* tokens;
    } rows[] = {
        // Two-word keywords, in any case and written together.
        {"End If", "End If|"},
        {"end if", "End If|"},
        {"EndIf", "End If|"},
        {"End Sub", "End Sub|"},
        {"END FUNCTION", "End Function|"},
        {"End Select", "End Select|"},
        {"End Type", "End Type|"},
        {"End With", "End With|"},
        // End before anything else stays End, and the next word follows.
        {"If a Then End", "If S:a Then End|"},
        {"End x", "End S:x|"},
        {"Line Input a$", "Line Input S:a|"},
        {"Line (1, 2)", "Line '(' N:1 ',' N:2 ')'|"},
        {"System: Stop", "Stop :/CRLF Stop|"},
        // Type names only after As; elsewhere they are names.
        {"Dim i As Integer, s As String", "Dim S:i As T2 ',' S:s As T8|"},
        {"Integer = 1", "S:Integer = N:1|"},
        {"x = CInt(y) + CStr(z) + Close", "S:x = C2 '(' S:y ')' + C8 '(' S:z ')' + Close|"},
        // DefXXX only at the start of a statement.
        {"DefInt A-Z: DefStr S", "D2 S:A - S:Z :/CRLF D8 S:S|"},
        {"x = DefInt", "S:x = S:DefInt|"},
        // Like and Append have no row; keywords with a suffix are names.
        {"a Like b For Append", "S:a S:Like S:b For S:Append|"},
        {"Print$ = Print", "S:Print = Print|"},
        // Literals.
        {"s = \"a \"\"b\"\"\" & t", "S:s = F:a \"b\" & S:t|"},
        {"x = &HFF& + &O17 + 1.5E+3", "S:x = N:&HFF + N:&O17 + N:1.5E3|"},
        {"d = #1/2/2000# + #12:30#", "S:d = F:1/2/2000 + F:12:30|"},
        // A lone & leaves the next character alone.
        {"a = b &c", "S:a = S:b & S:c|"},
        {"a = b&c", "S:a = S:b S:c|"},
        // Operators and punctuation.
        {"a <> b <= c >= d := e \\ f ^ g Mod h", "S:a <> S:b <= S:c >= S:d := S:e \\ S:f ^ S:g Mod S:h|"},
        {"a!b.c", "S:a '!' S:b '.' S:c|"},
        {"[a name] = 1", "S:a name = N:1|"},
        // Comments and line ends; continued lines.
        {"x = 1 ' note", "S:x = N:1|"},
        {"Rem all of it\nx", "|S:x|"},
        {"' only\n", "|"},
        {"a = 1 + _\n  2", "S:a = N:1 + N:2|"},
        {"a\r\nb", "S:a|S:b|"},
        {"", ""},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure; the streamed source
    // tells which row it was.
    for (const auto& row : rows) EXPECT_EQ(Tokens(row.source), row.tokens) << row.source;
}

// A name defined as a constant in the context does not come out as MDTK_SYMBOL but as a number or
// string token that carries the constant's text, type and value. The source writes LIMIT and pi,
// the definitions Limit and Pi, so the lookup must ignore case.
TEST(MdTokens, ConstantsArriveAsLiteralsOfTheirValue) {
    MDPARSER context(nullptr, false);
    context.DEFINECONSTANT(String("Limit"), 10, MDXINTEGER);
    // Without a type argument the constant arrives as MDXDOUBLE, although a literal of similar
    // length such as 1.123456 scans as MDXSINGLE.
    context.DEFINECONSTANT(String("Pi"), 3.14159);
    context.DEFINECONSTANT(String("Title"), String("Tabrix 3"));
    MDTOKENS tokens(String("x = LIMIT * pi & Title"), &context);
    const struct {
        uint16_t token;
        const char* text;
        uint16_t type;
        double value;
    } rows[] = {{MDTK_SYMBOL, "x", 12, 0},           {MDTK_EQ, "=", 12, 0},
                {MDTK_NUMBER, "10", MDXINTEGER, 10}, {MDTK_MUL, "*", 12, 0},
                {MDTK_NUMBER, "3.14159", MDXDOUBLE, 3.14159}, {MDTK_CONCAT, "&", 12, 0},
                {MDTK_FIXSTRING, "Tabrix 3", MDXSTRING, 0},   {MDTK_EOL, "\n", 12, 0}};
    // Text, type and value belong to the token NEXT returned last, so they are read before the
    // next call. In these rows 12 is the type of the operators, the line end and the name x, which
    // has no suffix.
    for (const auto& row : rows) {
        EXPECT_EQ(tokens.NEXT(), row.token) << row.text;
        EXPECT_STREQ(tokens.GetSymbol().GetStr(), row.text);
        EXPECT_EQ(tokens.GetDataType(), row.type) << row.text;
        EXPECT_DOUBLE_EQ(tokens.GetValue(), row.value) << row.text;
    }
    // Without substitution (while the Const statement names it) the name stays.
    context.substituteConstants = false;
    // The second tokenizer shares the context and so its definitions. Only the flag differs, and
    // it alone makes Limit a name again instead of the number 10.
    MDTOKENS plain(String("Limit"), &context);
    EXPECT_EQ(plain.NEXT(), MDTK_SYMBOL);
}

// The count is checked by number, so adding or removing a keyword means changing it here too.
TEST(MdTokens, KeywordTableIsSortedAndComplete) {
    uint16_t count = 0;
    const MDKEYWORD* table = MdKeywordTable(count);
    EXPECT_EQ(count, 100);
    for (uint16_t i = 1; i < count; ++i) {
        std::string a = table[i - 1].text, b = table[i].text;
        // Both texts are put in upper case first, because the order has to hold without regard to
        // case. The cast to unsigned char is needed since toupper is undefined for negative char
        // values.
        for (auto& c : a) c = char(toupper((unsigned char)c));
        for (auto& c : b) c = char(toupper((unsigned char)c));
        // The comparison is strict, so a keyword listed twice fails too, even when the two
        // spellings differ in case.
        EXPECT_LT(a, b) << a << " " << b;
    }
}

// The expected value is a double whatever the literal's type, so that one comparison serves
// integers, currency and floating point.
struct Literal {
    const char* text;
    uint16_t type;
    double value;
};

// A suffix decides the type. Without one, a decimal literal is Single until it has too many digits
// (1.1234567), has a D exponent or exceeds the Single range (1e39); then it is Double. Hex and
// octal literals are taken as 32-bit patterns with a sign, so &HFFFFFFFF is -1 and &H7FFFFFFF is
// 2147483647, while &O777 is 7*64 + 7*8 + 7 = 511.
TEST(MdScanner, NumberLiteralsGetTheirTypeAndValue) {
    const Literal rows[] = {
        {"1.5", MDXSINGLE, 1.5},
        {"1.123456", MDXSINGLE, 1.123456},
        {"1.1234567", MDXDOUBLE, 1.1234567},
        {"1D2", MDXDOUBLE, 100},
        {"1e3", MDXSINGLE, 1000},
        {"2.5e-2", MDXSINGLE, 0.025},
        {"1234567890123456", MDXDOUBLE, 1234567890123456.0},
        {"1e39", MDXDOUBLE, 1e39},
        {".5", MDXSINGLE, 0.5},
        {"7%", MDXINTEGER, 7},
        {"7&", MDXLONG, 7},
        {"7#", MDXDOUBLE, 7},
        {"7@", MDXCURRENCY, 7},
        {"&HFFFFFFFF", MDXLONG, -1},
        {"&hff", MDXLONG, 255},
        {"&O777&", MDXLONG, 511},
        {"&H7FFFFFFF", MDXLONG, 2147483647},
    };
    for (const Literal& row : rows) {
        MDPARSER context(nullptr, false);
        MDSCANNER scanner(String(row.text), &context);
        ASSERT_TRUE(scanner.NEXTSYM()) << row.text;
        EXPECT_TRUE(scanner.IsNumber()) << row.text;
        EXPECT_EQ(scanner.GetDataType(), row.type) << row.text;
        // The tolerance is relative to the value, with abs keeping it positive for -1. It is tight
        // enough to notice a Single literal rounded to float: 0.025 may be off by 2.5e-14, but as
        // a float it is off by about 4e-10.
        EXPECT_NEAR(scanner.GetValue(), row.value, std::abs(row.value) * 1e-12) << row.text;
        EXPECT_EQ(context.errorCount, 0) << row.text;
        // Nothing of the literal is left behind.
        ASSERT_TRUE(scanner.NEXTSYM());
        EXPECT_EQ(std::string(scanner.GetSymbol().GetStr()), "\n") << row.text;
    }
}

// A type character counts as a suffix only when no name follows it directly: "a! " is a Single
// named a, but "b!c" gives b, '!' and c as three symbols. Brackets allow a blank inside a name and
// are not part of its text.
TEST(MdScanner, NamesAndSuffixes) {
    MDPARSER context(nullptr, false);
    MDSCANNER scanner(String::FromUtf8("a! b!c d$ e_1 Größe [x y]"), &context);
    const struct {
        const char* text;
        uint16_t type;
    } rows[] = {{"a", MDXSINGLE}, {"b", 12}, {"!", 12}, {"c", 12}, {"d", MDXSTRING}, {"e_1", 12},
                {"Größe", 12}, {"x y", 12}};
    for (const auto& row : rows) {
        ASSERT_TRUE(scanner.NEXTSYM());
        // The expected text goes through FromUtf8 just as the source did, so the umlaut compares
        // equal in whatever encoding String holds it.
        EXPECT_EQ(std::string(scanner.GetSymbol().GetStr()), String::FromUtf8(row.text).GetStr());
        EXPECT_EQ(scanner.GetDataType(), row.type) << row.text;
        EXPECT_EQ(scanner.IsName(), row.text[0] != '!') << row.text;
    }
}

// Columns count from 0 and the last one is included: in "x = &HG" the literal starts at 4 and the
// G stands at 6. Inside parentheses the unterminated string still marks only itself, 6 to 9,
// whereas the bad hex digit marks everything from the outer parenthesis at column 1 up to the G at
// 8.
TEST(MdScanner, LexicalErrorsGiveCodeTextAndColumns) {
    const struct {
        const char* source;
        uint16_t code;
        const char* text;  // part of the message
        uint16_t column1, column2;
    } rows[] = {
        {"x = &H123456789", 6, "Überlauf", 4, 14},
        {"x = &O123456701234", 6, "Überlauf", 4, 17},
        {"x = &HG", 970, "G", 4, 6},
        {"x = &O8", 970, "8", 4, 6},
        {"x = 1.2.3", 970, ".", 4, 6},
        {"x = \"abc", 952, "\"", 4, 7},
        {"f(1, (\"abc", 952, "\"", 6, 9},
        {"f(1, (&HG))", 970, "G", 1, 8},
    };
    for (const auto& row : rows) {
        // Error texts come from the resources this object opens. Without it the message would be
        // empty and the search for row.text below would fail.
        BASICDLL dll;
        MDXREF<MONDREL> lib(new MONDREL);
        MdTestErrors errors;
        lib->SetErrorLink(&errors);
        // The parser gets the library this time, since the error link that records code, line and
        // columns hangs on the library.
        MDPARSER context(lib.get(), false);
        MDTOKENS tokens(String(row.source), &context);
        for (uint16_t t = tokens.NEXT(); t != MDTK_EOL; t = tokens.NEXT()) {
            // The tokenizer's caller reports an opening parenthesis, a part this loop takes over
            // from a parser. The last two rows have two of them open when their error comes.
            if (t == '(') tokens.ENTERPAREN();
        }
        EXPECT_EQ(errors.code, row.code) << row.source;
        EXPECT_NE(errors.text.find(String::FromUtf8(row.text).GetStr()), std::string::npos) << row.source << ": " << errors.text;
        EXPECT_EQ(errors.line, 1) << row.source;
        EXPECT_EQ(errors.column1, row.column1) << row.source;
        EXPECT_EQ(errors.column2, row.column2) << row.source;
        // The error handler refused: the run stops.
        EXPECT_TRUE(context.abort) << row.source;
    }
}

TEST(MdScanner, OneErrorPerStatementReachesTheLibrary) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    // Records the error like its base but answers true, which lets the scanning go on. With the
    // base's false the context would abort after the first error.
    struct Listening : MdTestErrors {
        bool OnError(MONDREL& l) override {
            MdTestErrors::OnError(l);
            return true;
        }
    } errors;
    lib->SetErrorLink(&errors);
    MDPARSER context(lib.get(), false);
    MDTOKENS tokens(String("x = &HG + &H123456789\ny = \"open"), &context);
    uint16_t t;
    do {
        t = tokens.NEXT();
        if (t == MDTK_EOL) context.NewStatement();
    } while (!(t == MDTK_EOL && tokens.AtEndOfInput()));
    EXPECT_EQ(errors.reports, 2);
    EXPECT_EQ(context.errorCount, 3);
    EXPECT_EQ(context.firstError, 970);
    EXPECT_EQ(errors.code, 952);
    EXPECT_EQ(errors.line, 2);
    EXPECT_FALSE(context.abort);
}

TEST(MdScanner, AnOverlongLineIsRefused) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    MdTestErrors errors;
    lib->SetErrorLink(&errors);
    MDPARSER context(lib.get(), false);
    const std::string source = "x = " + std::string(65520, '1') + "\ny";
    MDTOKENS tokens(String::FromUtf8(source), &context);
    while (!(tokens.NEXT() == MDTK_EOL && tokens.AtEndOfInput())) {
    }
    EXPECT_EQ(errors.code, 6);
    EXPECT_EQ(errors.line, 1);
}

// There is room for one token put back. A second PUSH before the next NEXT raises error 51 and
// must leave the first one as it was.
TEST(MdTokens, ASecondPushBackIsAnInternalError) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    MdTestErrors errors;
    lib->SetErrorLink(&errors);
    MDPARSER context(lib.get(), false);
    MDTOKENS tokens(String("a b"), &context);
    EXPECT_EQ(tokens.NEXT(), MDTK_SYMBOL);
    tokens.PUSH(MDTK_SYMBOL);
    EXPECT_EQ(errors.code, 0);
    tokens.PUSH(MDTK_SYMBOL);
    EXPECT_EQ(errors.code, 51);
    // The one put back comes again, with its own text.
    EXPECT_EQ(tokens.NEXT(), MDTK_SYMBOL);
    EXPECT_EQ(std::string(tokens.GetSymbol().GetStr()), "a");
    // PEEK gives the kind of the token to come, here that of b, but must not touch the current
    // one: GetSymbol still answers "a" until NEXT moves on.
    EXPECT_EQ(tokens.PEEK(), MDTK_SYMBOL);
    EXPECT_EQ(std::string(tokens.GetSymbol().GetStr()), "a");
    EXPECT_EQ(tokens.NEXT(), MDTK_SYMBOL);
    EXPECT_EQ(std::string(tokens.GetSymbol().GetStr()), "b");
}

TEST(MdTokens, TokenTextsForMessages) {
    MDPARSER context(nullptr, false);
    MDTOKENS tokens(String(" "), &context);
    const struct {
        uint16_t token;
        const char* text;
    } rows[] = {{'(', "("},
                {MDTK_EOS, ":/CRLF"},
                {MDTK_EOL, "CRLF"},
                {MDTK_NEG, "-"},
                {MDTK_DATATYPE, "DataType"},
                {MDTK_CONVERSION, "Conversion Function"},
                {MDTK_DEFTYPE, "DefXXX"},
                {MDTK_STOP, "Stop"},
                {MDTK_ENDIF, "End If"},
                {MDTK_LINEINPUT, "Line Input"},
                {MDTK_SYMBOL, "???"}};
    for (const auto& row : rows) EXPECT_EQ(std::string(tokens.TOKENTEXT(row.token).GetStr()), row.text);
}

// "kind:first-last" per portion.
std::string Portions(const char* line) {
    // HIGHLIGHT makes its error texts and reports through the library, so it needs the same
    // surroundings as a compile. The link is attached only to prove that it stays silent.
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    MdTestErrors errors;
    lib->SetErrorLink(&errors);
    MDTEXTPORTIONS portions;
    lib->HIGHLIGHT(String(line), portions);
    // Lines with an open string or a bad hex digit are highlighted as well, and they too must give
    // no report.
    EXPECT_EQ(errors.reports, 0) << line;
    std::string out;
    for (uint16_t i = 0; i < portions.Count(); ++i) {
        if (i) out += ' ';
        EXPECT_EQ(portions[i].line, 1) << line;
        out += std::to_string(portions[i].kind) + ":" + std::to_string(portions[i].first) + "-" +
               std::to_string(portions[i].last);
    }
    return out;
}

// first and last are columns from 0, both included, and blanks between tokens belong to no
// portion. "If a Mod 2 Then" fills columns 0 to 14, so its line end is the portion 15-15. A
// comment after ' has kind 5, one after REM kind 2. An empty line gives no portion at all, not
// even for its end.
TEST(MdTokens, HighlightPortionsOfALine) {
    const struct {
        const char* line;
        const char* portions;
    } rows[] = {
        // keyword, name, type name; the line end is an operator portion.
        {"Dim a As Integer", "1:0-2 2:4-4 1:6-7 1:9-15 5:16-16"},
        // number, string, operators, punctuation
        {"x = 12 & \"ab\"", "2:0-0 5:2-2 4:4-5 5:7-7 3:9-12 5:13-13"},
        {"If a Mod 2 Then", "1:0-1 2:3-3 5:5-7 4:9-9 1:11-14 5:15-15"},
        // a merged keyword covers both words
        {"  End  If", "1:2-8 5:9-9"},
        {"Line Input #1, s", "1:0-9 5:11-11 4:12-12 5:13-13 2:15-15 5:16-16"},
        // comments: the rest of the line in one portion
        {"x = 1 ' note", "2:0-0 5:2-2 4:4-4 5:6-11 5:12-12"},
        {"REM note", "2:0-7 5:8-8"},
        // conversion function and DefXXX
        {"DefLng L: y = CLng(z)", "1:0-5 2:7-7 5:8-8 2:10-10 5:12-12 1:14-17 5:18-18 2:19-19 5:20-20 5:21-21"},
        // errors are not reported while highlighting
        {"s = \"open", "2:0-0 5:2-2 3:4-8 5:9-9"},
        {"x = &HG", "2:0-0 5:2-2 4:4-6 5:7-7"},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(Portions(row.line), row.portions) << row.line;
}

}  // namespace

namespace {

// What one source gave: the token texts without blanks, a '|' per line end, the error codes in the
// order reported, and the line the context counted at the last token before the end.
struct IncludeRun {
    std::string tokens;
    std::vector<uint16_t> errors;
    uint16_t lastLine = 0;
};

// Tokenizes the source with the given include folder. Each call has a library and a parser of its
// own, so errors and line counts do not carry over from one case to the next.
IncludeRun RunWithInclude(const std::string& folder, const char* source) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    struct Collect : MDERRORLINK {
        std::vector<uint16_t>* codes;
        // The answer true lets the scanning continue behind a refused include, so the tokens after
        // it can be checked too.
        bool OnError(MONDREL& l) override {
            codes->push_back(l.GetErrorCode());
            return true;
        }
    } link;
    IncludeRun run;
    // The pointer has no initial value and must be set before an error can reach the link.
    link.codes = &run.errors;
    lib->SetErrorLink(&link);
    MDPARSER context(lib.get(), false);
    context.includeFolder = String(folder.c_str());
    MDTOKENS tokens(String(source), &context);
    for (int guard = 0; guard < 100; ++guard) {
        const uint16_t t = tokens.NEXT();
        if (t == MDTK_EOL && tokens.AtEndOfInput()) break;
        if (t == MDTK_EOL) {
            run.tokens += '|';
            // As each statement reports one error at most, the context has to learn of every line
            // end; otherwise a second failed include would not show up in the codes.
            context.NewStatement();
        } else {
            run.tokens += tokens.GetSymbol().GetStr();
        }
        run.lastLine = context.line;
    }
    return run;
}

TEST(MdScanner, IncludeReadsFilesOfTheLibraryFolderOnly) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mdbasic-include-test";
    std::filesystem::create_directories(dir / "sub");
    // The streams are temporaries and close at the end of their statements, so the files are
    // complete on disk before the tokenizer opens them.
    std::ofstream(dir / "inc.bas") << "a = 1\r\nb\n";
    std::ofstream(dir / "sub" / "deep.bas") << "' $INCLUDE: 'deep.bas'\n";
    // This file really exists next to the folder. An error 53 for it therefore comes from its
    // place and not from its absence.
    std::ofstream(dir.parent_path() / "mdbasic-outside.bas") << "secret\n";
    const std::string folder = dir.string();

    IncludeRun run = RunWithInclude(folder, "x\n' $INCLUDE: 'inc.bas'\ny");
    // An include that succeeds replaces its line completely, line end included. When it is refused
    // the line remains as a comment, which is why the refused rows below begin with '|'.
    EXPECT_EQ(run.tokens, "x|a=1|b|y|");
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.lastLine, 5);  // the included lines are counted too
    // The name in another case is found in lower case.
    EXPECT_EQ(RunWithInclude(folder, "REM $include: 'INC.BAS'\n").tokens, "a=1|b|");

    const struct {
        const char* source;
    } refused[] = {
        {"' $INCLUDE: '../mdbasic-outside.bas'\nz"},
        {"' $INCLUDE: 'sub/../../mdbasic-outside.bas'\nz"},
        {"' $INCLUDE: 'missing.bas'\nz"},
    };
    // The second row goes through the existing folder sub, so its path does lead to the outside
    // file and cannot pass merely by beginning inside the folder.
    for (const auto& row : refused) {
        IncludeRun r = RunWithInclude(folder, row.source);
        EXPECT_EQ(r.tokens, "|z|") << row.source;
        EXPECT_EQ(r.errors, std::vector<uint16_t>{53}) << row.source;
    }
    const std::string absolute = "' $INCLUDE: '" + (dir.parent_path() / "mdbasic-outside.bas").string() + "'\nz";
    EXPECT_EQ(RunWithInclude(folder, absolute.c_str()).errors, std::vector<uint16_t>{53});
    // No folder: nothing is included.
    EXPECT_EQ(RunWithInclude("", "' $INCLUDE: 'inc.bas'\nz").errors, std::vector<uint16_t>{53});
    // A file that includes itself ends at the nesting limit with an error.
    IncludeRun self = RunWithInclude((dir / "sub").string(), "' $INCLUDE: 'deep.bas'\n");
    // Exactly one error: the levels that are left again after the limit must not each add a
    // report.
    EXPECT_EQ(self.errors, std::vector<uint16_t>{53});
    // Not a metacommand: plain comments.
    EXPECT_EQ(RunWithInclude(folder, "' INCLUDE: 'inc.bas'\n' $INCLUDE 'inc.bas'\n").tokens, "||");

    std::filesystem::remove_all(dir);
    // The outside file does not lie below dir and is not covered by remove_all.
    std::filesystem::remove(dir.parent_path() / "mdbasic-outside.bas");
}

}  // namespace
