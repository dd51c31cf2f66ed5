// The page-style items of the program: what to print and at which scale
// (136), the areas and tables to print (137), and the header and footer texts
// (138..141).
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxAddress.h"
#include "plxcore/PlxPoolItem.h"

class EditTextObject;

// Which-ids of the page items in the document pool.
constexpr uint16_t ATTR_PAGE_TABLE = 136;
constexpr uint16_t ATTR_PAGE_AREA = 137;
constexpr uint16_t ATTR_PAGE_HEADERLEFT = 138;
constexpr uint16_t ATTR_PAGE_FOOTERLEFT = 139;
constexpr uint16_t ATTR_PAGE_HEADERRIGHT = 140;
constexpr uint16_t ATTR_PAGE_FOOTERRIGHT = 141;

// Option bytes of TxPageTableParam, by index.
enum TxPageOption : uint16_t {
    PAGEOPT_NOTES = 0,    // notes of the printed cells after the pages
    PAGEOPT_GRID = 1,     // grid lines, page breaks drawn distinctly
    PAGEOPT_HEADERS = 2,  // column and row headers; 1 and 2 each add a frame
    PAGEOPT_CHARTS = 3,   // drawing output flag 4
    PAGEOPT_OBJECTS = 4,  // drawing output flag 2
    PAGEOPT_5 = 5,        // 5..7 are stored and compared, never read
    PAGEOPT_6 = 6,
    PAGEOPT_7 = 7,
    PAGEOPT_USESCALE = 8,    // print at nScale percent
    PAGEOPT_FITTOPAGES = 9,  // lower the scale until nPages pages suffice
    PAGEOPT_COUNT = 10,
};

struct TxPageTableParam {
    uint8_t aOptions[PAGEOPT_COUNT];
    uint16_t nScale;  // percent
    uint16_t nPages;  // page count for fitting

    TxPageTableParam() { Reset(); }
    void Reset();
    bool operator==(const TxPageTableParam& o) const;

    // The ten option bytes, then scale and pages as 16-bit values.
    ObStream& Store(ObStream& stream) const;
    ObStream& Load(ObStream& stream);
};

struct TxPageAreaParam {
    static constexpr uint16_t ALL_TABLES = 256;  // as table count: every table
    static constexpr uint16_t MAX_TABLES = 256;

    uint8_t bPrintArea;   // aPrintArea replaces the table's used area
    uint8_t bRepeatRows;  // rows of aRepeatRows repeat on every page
    uint8_t bRepeatCols;  // columns of aRepeatCols repeat on every page
    TxArea aPrintArea;
    TxArea aRepeatRows;  // only its rows are used
    TxArea aRepeatCols;  // only its columns are used
    // Number of entries of aTables in use; ALL_TABLES, and for the printing
    // also 0, mean all tables.
    uint16_t nTableCount;
    uint16_t aTables[MAX_TABLES];

    TxPageAreaParam() { Reset(); }
    TxPageAreaParam(const TxPageAreaParam& o) { *this = o; }
    TxPageAreaParam& operator=(const TxPageAreaParam& o);
    void Reset();
    // Unflagged areas and table numbers past the count do not take part.
    bool operator==(const TxPageAreaParam& o) const;

    // The three flag bytes, the three areas, the table count, then that many
    // table numbers (none for ALL_TABLES). A stored count above 256 cannot be
    // held: Load then sets the stream's wrong-format error and leaves the
    // record reset.
    ObStream& Store(ObStream& stream) const;
    ObStream& Load(ObStream& stream);
};

class TxPageTableItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit TxPageTableItem(uint16_t which = ATTR_PAGE_TABLE, const TxPageTableParam* param = nullptr);
    TxPageTableItem(const TxPageTableItem& other) = default;
    ~TxPageTableItem() override;

    const TxPageTableParam& GetParam() const { return param_; }
    void SetParam(const TxPageTableParam& param) { param_ = param; }

    // The records only; the which-id does not take part.
    bool operator==(const PlxPoolItem& other) const override;
    String GetValueText() const override;
    // Null, with the stream's error set, when the record is damaged.
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    ObStream& Store(ObStream& stream) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;

private:
    TxPageTableParam param_;
};

class TxPageAreaItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit TxPageAreaItem(uint16_t which = ATTR_PAGE_AREA, const TxPageAreaParam* param = nullptr);
    TxPageAreaItem(const TxPageAreaItem& other) = default;
    ~TxPageAreaItem() override;

    const TxPageAreaParam& GetParam() const { return param_; }
    void SetParam(const TxPageAreaParam& param) { param_ = param; }

    bool operator==(const PlxPoolItem& other) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    ObStream& Store(ObStream& stream) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;

private:
    TxPageAreaParam param_;
};

// The left, centre and right text areas of one header or footer; each may be
// absent.
class TxPageHFItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit TxPageHFItem(uint16_t which);
    TxPageHFItem(const TxPageHFItem& other);
    ~TxPageHFItem() override;

    const EditTextObject* GetLeftArea() const { return left_.get(); }
    const EditTextObject* GetCenterArea() const { return center_.get(); }
    const EditTextObject* GetRightArea() const { return right_.get(); }
    // Each keeps a clone of the given object (null: no area).
    void SetLeftArea(const EditTextObject* area);
    void SetCenterArea(const EditTextObject* area);
    void SetRightArea(const EditTextObject* area);

    // Absent areas equal absent areas; present areas are equal when their
    // stored forms are the same bytes.
    bool operator==(const PlxPoolItem& other) const override;
    String GetValueText() const override;
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    // Per area one presence byte, then the text object's stored form.
    ObStream& Store(ObStream& stream) const override;
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;

private:
    std::unique_ptr<EditTextObject> left_;
    std::unique_ptr<EditTextObject> center_;
    std::unique_ptr<EditTextObject> right_;
};
