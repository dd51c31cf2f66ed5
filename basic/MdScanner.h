// The BASIC scanner (MDSCANNER): reads module source line by line and cuts
// it into symbols (names, numbers, string and date literals, operator
// characters, line ends), records their line and columns in the active
// compiler context, skips comments and joins continued lines. Lexical errors
// go through the context and scanning goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rtools/String.h"

class MDPARSER;

class MDSCANNER {
public:
    // Reads the source text; the context (the active one when null) gets the
    // positions and the errors.
    explicit MDSCANNER(const String& source, MDPARSER* context = nullptr);
    virtual ~MDSCANNER();

    // The next symbol; false at the end of the input.
    bool NEXTSYM();
    // True (and the ':' consumed) when a ':' directly follows the symbol.
    bool ISLABEL();
    // True when ":=" follows the symbol read last (a named argument).
    bool NAMEDFOLLOWS() const;
    void ENTERPAREN();
    void LEAVEPAREN();
    // A compile error with the error text at the current symbol.
    void ERROR(uint16_t code);

    const String& GetSymbol() const { return symbol_; }
    uint16_t GetDataType() const { return dataType_; }
    double GetValue() const { return value_; }
    bool IsName() const { return isName_; }
    bool IsNumber() const { return isNumber_; }
    bool HasBlankBefore() const { return blankBefore_; }
    uint16_t GetSavedColumn() const { return savedColumn_; }
    MDPARSER& GetContext() const { return *context_; }

protected:
    void SetErrorText(const String& text) { errorText_ = text; }
    // What a symbol is, for a tokenizer that reads ahead and goes back.
    struct STATE {
        String symbol;
        double value = 0;
        uint16_t dataType = 12;
        uint16_t line = 0, startColumn = 0, endColumn = 0;
        bool isName = false, isNumber = false, blankBefore = false;
    };
    STATE SaveState() const;
    void RestoreState(const STATE& state);
    void SetSymbol(const String& text) { symbol_ = text; }
    void SetDataType(uint16_t type) { dataType_ = type; }

private:
    // An included file's text.
    MDSCANNER(std::string text, const String& fileName, MDPARSER* context, uint16_t depth);
    // The metacommand of a comment: $INCLUDE: 'name' reads the file from
    // the context's include folder.
    void Metacommand(size_t commentStart);
    void Include(const String& name);
    bool ReadLine();
    bool AtEnd() const { return pos_ >= line_.size(); }
    void ScanName();
    void ScanNumber();
    void ScanAmpersand();
    void ScanQuoted(char open);
    // The type of a suffix character at the line pointer (consumed), or 10.
    uint16_t TakeSuffix();

    MDPARSER* context_;
    std::unique_ptr<MDSCANNER> nested_;
    String fileName_;
    uint16_t depth_ = 0;
    std::string source_;
    size_t sourcePos_ = 0;
    std::string line_;
    bool haveLine_ = false;
    size_t pos_ = 0;
    String errorText_;
    String symbol_;
    uint16_t dataType_ = 12;
    double value_ = 0;
    uint16_t savedColumn_ = 0;
    bool isName_ = false;
    bool isNumber_ = false;
    bool blankBefore_ = false;
    bool errorsEnabled_;
    bool scanning_ = false;
};
