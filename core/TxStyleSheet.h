// Cell styles (family 2, over the cell attributes 100..122) and page styles
// (family 8, over the page attributes 124..143 with background and borders),
// and the document's style pool that makes them.
#pragma once

#include <cstdint>

#include "plxcore/PlxStyleSheet.h"

class TxStyleSheet;

// What the styles need of their document.
class TxStyleUser {
public:
    virtual ~TxStyleUser() = default;
    // Whether any table of the document uses the cell style.
    virtual bool IsStyleUsed(const TxStyleSheet& sheet) const = 0;
};

// The printer settings a new document's page style starts from.
struct TxPrinterInfo {
    bool bLandscape = false;  // printer orientation 1
    uint8_t nPaperBin = 0;
    int32_t nPaperWidth = 11906;   // twips (A4)
    int32_t nPaperHeight = 16838;  // twips
};

class TxStyleSheet : public PlxStyleSheet {
    PLX_TYPEINFO()
public:
    TxStyleSheet(const String& name, PlxStyleSheetPool& pool, uint16_t family, uint16_t mask, TxStyleUser* document);
    // A copy keeps the source's document.
    TxStyleSheet(const TxStyleSheet& other);
    ~TxStyleSheet() override;

    TxStyleUser* GetDocument() const { return document_; }

    // Sets the parent name; when a style of that name and family exists, its
    // set becomes this style's set's parent, otherwise the set has none.
    bool SetParent(const String& parentName) override;
    // Built on first use. A page style's set holds header and footer
    // attribute sets (142, 143) with the inner-lines flag 0x01 clear and a
    // height of 284 twips, and that inner-lines item itself.
    PlxItemSet& GetItemSet() override;
    // A cell style is used when a table of the document uses it; other
    // styles always are. Without a document, no cell style is used.
    bool IsUsed() const override;
    bool HasFollowSupport() const override { return false; }
    bool HasParentSupport() const override { return true; }

protected:
    // A dying parent takes its set away from this style's set.
    void Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) override;

private:
    TxStyleUser* document_;
    PlxStyleSheet* parent_ = nullptr;  // the style whose set is our set's parent
};

class TxStyleSheetPool : public PlxStyleSheetPool {
public:
    TxStyleSheetPool(PlxItemPool& pool, TxStyleUser* document);
    ~TxStyleSheetPool() override;

    TxStyleUser* GetDocument() const { return document_; }

    // Patterns of the item pool that link the style keep its name; then the
    // style is erased. Null does nothing.
    void Erase(PlxStyleSheet* sheet) override;
    // Every pattern of the item pool (its default included) that links a
    // style keeps the style's name and lets go of it; then all styles are
    // deleted. TxDocument::UpdateStyleLinks links the patterns again by name
    // once new styles are there.
    void Clear() override;

    // The standard styles of a new document: the standard cell style (string
    // 364), a second cell style in bold (string-list entry 133), and the
    // standard page style with the printer's page, paper bin and size, 1134
    // twips margins, the sheet name in the header and the page number in the
    // footer. Without printer settings, A4 portrait.
    void CreateStandardStyles(const TxPrinterInfo* printer = nullptr);

protected:
    PlxStyleSheet* Create(const String& name, uint16_t family, uint16_t mask) override;
    PlxStyleSheet* Create(const PlxStyleSheet& sheet) override;

private:
    TxStyleUser* document_;
};

// Style families of the document.
constexpr uint16_t TX_STYLE_CELL = PLX_STYLE_FAMILY_PARA;  // 2
constexpr uint16_t TX_STYLE_PAGE = PLX_STYLE_FAMILY_PAGE;  // 8
