// The options of a search and replace command (the application's item under
// which-id 1102).
//
// Stream form (version 1): u16 command, String search text, String replace
// text, u16 look in, u16 application flag, then one byte each: end-anchored,
// case sensitive, backward, selection only, regular expressions, by rows.
// Value text: "SearchItem".
#pragma once

#include <cstdint>

#include "plxcore/PlxPoolItem.h"
#include "rtools/String.h"

enum SearchCommand : uint16_t {
    SEARCH_CMD_FIND = 0,
    SEARCH_CMD_FIND_ALL = 1,
    SEARCH_CMD_REPLACE = 2,
    SEARCH_CMD_REPLACE_ALL = 3,
};
// Which text of a cell is searched.
enum SearchCellType : uint16_t { SEARCH_IN_FORMULA = 0, SEARCH_IN_VALUE = 1, SEARCH_IN_NOTE = 2 };
// Which application uses the options (the dialog shows the fitting controls).
enum SearchApp : uint16_t { SEARCH_APP_WRITER = 0, SEARCH_APP_CALC = 1, SEARCH_APP_DRAW = 2 };

class SearchItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    // Find next, empty texts, all flags off, look in formulas, application 0.
    explicit SearchItem(uint16_t nWhich = 0);

    uint16_t GetCommand() const { return nCommand_; }
    void SetCommand(uint16_t n) { nCommand_ = n; }
    const String& GetSearchString() const { return aSearch_; }
    void SetSearchString(const String& r) { aSearch_ = r; }
    const String& GetReplaceString() const { return aReplace_; }
    void SetReplaceString(const String& r) { aReplace_ = r; }
    // A match counts only when it reaches the end of the text.
    bool IsEndAnchored() const { return bEndAnchored_; }
    void SetEndAnchored(bool b) { bEndAnchored_ = b; }
    bool IsCaseSensitive() const { return bCase_; }
    void SetCaseSensitive(bool b) { bCase_ = b; }
    bool IsBackward() const { return bBackward_; }
    void SetBackward(bool b) { bBackward_ = b; }
    bool IsSelectionOnly() const { return bSelection_; }
    void SetSelectionOnly(bool b) { bSelection_ = b; }
    bool IsRegExp() const { return bRegExp_; }
    void SetRegExp(bool b) { bRegExp_ = b; }
    // SearchCellType.
    uint16_t GetCellType() const { return nCellType_; }
    void SetCellType(uint16_t n) { nCellType_ = n; }
    bool IsRowDirection() const { return bRows_; }
    void SetRowDirection(bool b) { bRows_ = b; }
    // SearchApp.
    uint16_t GetAppFlag() const { return nAppFlag_; }
    void SetAppFlag(uint16_t n) { nAppFlag_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint16_t nCommand_ = SEARCH_CMD_FIND;
    String aSearch_;
    String aReplace_;
    uint16_t nCellType_ = SEARCH_IN_FORMULA;
    uint16_t nAppFlag_ = SEARCH_APP_WRITER;
    bool bEndAnchored_ = false;
    bool bCase_ = false;
    bool bBackward_ = false;
    bool bSelection_ = false;
    bool bRegExp_ = false;
    bool bRows_ = false;
};
