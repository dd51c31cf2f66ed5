// The descriptions of the built-in functions, for the function autopilot.
//
// String list 25020 of the program's resources holds one entry per function,
// numbered from 0, with its fields separated by "|":
//   category | name | description | argument count n
//     | per argument entry: name | description | optional flag (1 or 0)
//     | trailing value (the function's opcode)
// n is 0..29 for that many arguments, one entry each; 30 for one argument
// that may repeat (one entry); 31 for one fixed argument followed by one
// that may repeat (two entries). The name is the opcode's entry of the
// symbol table (string 25498).
//
// TxFunctionList reads the descriptions in list order and owns them;
// TxFunctionCategories sorts them into 12 lists: list 0 all functions of
// categories 0..11, list c those of category c.
#pragma once

#include <cstdint>

#include "core/TxCollection.h"
#include "core/TxPtrArray.h"
#include "rtools/ResourceManager.h"
#include "rtools/String.h"

constexpr uint16_t RID_FUNCTION_DESCRIPTIONS = 25020;
// Descriptions the list holds.
constexpr uint16_t TXFUNC_COUNT = 216;
// Category lists: 0 for all, 1..11 by category.
constexpr uint16_t TXFUNC_CATEGORIES = 12;
constexpr char TXFUNC_SEPARATOR = '|';
// Argument counts with a repeating argument.
constexpr uint16_t TXFUNC_ARGS_REPEAT = 30;        // one argument, repeating
constexpr uint16_t TXFUNC_ARGS_FIXED_REPEAT = 31;  // one fixed, one repeating

enum TxFunctionCategory : uint16_t {
    TXFC_ALL = 0,
    TXFC_DATABASE = 1,   // "Datenbank"
    TXFC_DATETIME = 2,   // "Datum & Zeit"
    TXFC_FINANCE = 3,    // "Finanzen"
    TXFC_INFO = 4,       // "Information"
    TXFC_LOGICAL = 5,    // "Logisch"
    TXFC_MATH = 6,       // "Mathematik"
    TXFC_MATRIX = 7,     // "Matrix"
    TXFC_STATISTIC = 8,  // "Statistik"
    TXFC_TABLE = 9,      // "Tabelle": lookup and reference
    TXFC_TEXT = 10,      // "Text"
    TXFC_ADDIN = 11,     // "Add-In": none of the built-in functions
};

// One function description.
class TxFuncDesc : public TxDataObject {
public:
    TxFuncDesc() = default;
    TxFuncDesc(const TxFuncDesc& other);
    TxFuncDesc& operator=(const TxFuncDesc&) = delete;
    ~TxFuncDesc() override;

    TxFuncDesc* Clone() const override;

    // A description from the fields of one list entry; null when the entry
    // is malformed (wrong field count, an argument count above 31, a field
    // that is no number) or memory runs out.
    static TxFuncDesc* Parse(uint16_t index, const String& entry);

    uint16_t GetIndex() const { return index_; }
    uint16_t GetCategory() const { return category_; }
    const String& GetName() const { return name_; }
    const String& GetDescription() const { return description_; }
    // n as stored: 0..29, 30 or 31.
    uint16_t GetArgCount() const { return argCount_; }
    // Argument entries: n, 1 or 2.
    uint16_t GetArgEntryCount() const { return entryCount_; }
    // The empty String and false past the entries.
    const String& GetArgName(uint16_t i) const;
    const String& GetArgDescription(uint16_t i) const;
    bool IsArgOptional(uint16_t i) const { return i < entryCount_ && optional_[i] != 0; }
    // The trailing value: the function's opcode.
    uint16_t GetOpCode() const { return trailer_; }

    // "NAME()" without arguments, else "NAME( a; b )"; with a repeating
    // argument x "NAME( x1; x2; ...  )", with a fixed one before it
    // "NAME( a; x1; x2; ...  )".
    void GetSignature(String& out) const;
    // The call with the given argument texts: "NAME()" or
    // "NAME( x; y )", the arguments up to the first empty one.
    void GetFormulaText(const String* args, uint16_t count, String& out) const;

private:
    uint16_t index_ = 0;
    uint16_t category_ = 0;
    String name_;
    String description_;
    uint16_t argCount_ = 0;
    uint16_t entryCount_ = 0;
    String* argNames_ = nullptr;  // entryCount_ each
    String* argDescriptions_ = nullptr;
    uint8_t* optional_ = nullptr;
    uint16_t trailer_ = 0;
};

class TxFunctionList {
public:
    // Reads list 25020: the entries 0, 1, ... up to the first missing or
    // malformed one, at most 216.
    explicit TxFunctionList(const ResourceManager& resources);
    TxFunctionList(const TxFunctionList&) = delete;
    TxFunctionList& operator=(const TxFunctionList&) = delete;

    uint16_t GetCount() const { return list_.GetCount(); }
    // Null past the count.
    const TxFuncDesc* Get(uint16_t i) const { return static_cast<const TxFuncDesc*>(list_.At(i)); }
    // The description of an opcode; null when it has none.
    const TxFuncDesc* FindOpCode(uint16_t op) const;
    // All 216 descriptions were read.
    bool IsComplete() const { return GetCount() == TXFUNC_COUNT; }

private:
    TxCollection list_{16, 16};
};

class TxFunctionCategories {
public:
    explicit TxFunctionCategories(const TxFunctionList& list);
    TxFunctionCategories(const TxFunctionCategories&) = delete;
    TxFunctionCategories& operator=(const TxFunctionCategories&) = delete;

    uint16_t GetCount(uint16_t category) const;
    const TxFuncDesc* Get(uint16_t category, uint16_t i) const;

    // Makes the category's list the current one and answers its first
    // description; a category above 11 answers null and leaves no list.
    const TxFuncDesc* First(uint16_t category);
    // The next description of the current list; null at its end.
    const TxFuncDesc* Next();

private:
    const TxFunctionList& list_;
    TxPtrArray<const TxFuncDesc*> lists_[TXFUNC_CATEGORIES] = {{16, 16}, {16, 16}, {16, 16}, {16, 16},
                                                               {16, 16}, {16, 16}, {16, 16}, {16, 16},
                                                               {16, 16}, {16, 16}, {16, 16}, {16, 16}};
    int current_ = -1;
    uint16_t position_ = 0;
};

// The program's function list, read from the resources of "tabrix3" on first
// use; lives to the end of the run.
const TxFunctionList* GetFunctionList();
// The categories over that list, made on first use.
TxFunctionCategories* GetFunctionCategories();
