// The page printer: turns a document into printed pages after its page
// style. A short-lived object made for one job: printing a range of pages on
// a printer, painting one page into the preview, or recomputing the
// automatic page breaks the grid shows.
//
// Construction reads the page style the document prints with and lays out
// every printed table: its print range (the print area, else the used area
// widened by texts running over the right edge), its scale (the style's
// percentage, or the largest one down to 10 % at which the table fits the
// wanted number of pages) and its column and row strips from the automatic
// breaks the document computes at that scale. Each table is laid out at its
// own scale; the breaks left in a table's column and row flags are its own.
//
// Lengths are twips. The pages follow table by table in the table list's
// order, each table's pages down first (or across first), and the notes
// pages after the last table.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxPageItems.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class EditEngine;
class EditTextObject;
class OutputDevice;
class PlxItemSet;
class PlxPoolItem;
class TxDocument;
class TxDrawMapping;
class TxDrawView;

// One header or footer as the page style sets it.
struct TxPageHFRecord {
    bool bOn = false;
    bool bDynamic = false;
    bool bShared = true;    // left pages show the right pages' content
    int32_t nHeight = 0;    // with the spacing; 0 when off
    uint16_t nSpacing = 0;  // between header and body (footer: body and footer)
    uint16_t nLeft = 0, nRight = 0;
    const TxPageHFItem* pLeftContent = nullptr;
    const TxPageHFItem* pRightContent = nullptr;
    const PlxPoolItem* pBorder = nullptr;      // a box with a line, or null
    const PlxPoolItem* pBackground = nullptr;  // a brush not transparent, or null
};

// One page of cells: the table and the body's columns and rows (repeated
// columns and rows come on top of those).
struct TxPageCells {
    uint16_t nTab = 0;
    uint16_t nCol1 = 0, nRow1 = 0, nCol2 = 0, nRow2 = 0;
};

class TxPagePrinter {
public:
    // Field texts of headers and footers, by field.
    enum Field : uint16_t { FIELD_PAGES = 0, FIELD_DATE, FIELD_TIME, FIELD_TITLE, FIELD_TABLE, FIELD_COUNT };

    // The device is the printer or a window; null only measures. The title
    // is the document's for its field.
    TxPagePrinter(TxDocument& rDoc, OutputDevice* pDev, const String& rTitle);
    ~TxPagePrinter();
    TxPagePrinter(const TxPagePrinter&) = delete;
    TxPagePrinter& operator=(const TxPagePrinter&) = delete;

    // False when the document's page style is missing: nothing is counted,
    // printed or recomputed then.
    bool HasStyle() const { return pStyleSet_ != nullptr; }
    // Pages of all printed tables plus the notes pages.
    int32_t GetTotalPages() const { return nTotalPages_; }
    int32_t GetNotesPages() const { return nNotesPages_; }
    // The cells of the page with the index (from 0); false for a notes page
    // or an index past the table pages.
    bool GetPageCells(int32_t nPage, TxPageCells& rCells) const;
    // The percentage a printed table is laid out at; 0 for one not printed.
    uint16_t GetTableScale(uint16_t nTab) const;
    // The body rectangle of the table's pages in twips before scaling.
    Rectangle GetPrintRect(uint16_t nTab) const;

    // Recomputes the automatic breaks of every table, each at its own scale,
    // for the views to show. False without a page style.
    bool UpdatePageBreaks();

    // Prints the pages whose index lies in [nFrom, nTo] on the device,
    // answering the number of pages produced. A printer's pages are started
    // and ended through the page hook.
    int32_t Print(int32_t nFrom, int32_t nTo);
    // Called before each printed page but the first (a printer starts a new
    // sheet there); a window needs none.
    void SetNewPageHook(void (*pHook)(void*), void* pData) {
        pNewPage_ = pHook;
        pNewPageData_ = pData;
    }
    // The preview's magnification in percent on top of the page scale.
    void SetZoom(uint16_t nZoom) { nZoom_ = nZoom ? nZoom : 100; }
    // Origin of the printed page on the device, in device pixels.
    void SetOffset(const Point& rOffset) { aOffset_ = rOffset; }
    void SetFieldText(Field eField, const String& rText) { aFields_[eField] = rText; }
    const String& GetFieldText(Field eField) const { return aFields_[eField]; }

    // Paper and margins of the style, twips.
    const Size& GetPaperSize() const { return aPaper_; }
    bool IsLandscape() const { return bLandscape_; }
    uint16_t GetNumType() const { return nNumType_; }
    // Device pixels per twip at the last printed page's scale.
    double GetXFactor() const { return fXFactor_; }
    double GetYFactor() const { return fYFactor_; }

    // The page number in the page style's numbering type: 0 A.., 1 a..,
    // 2 I.., 3 i.., 5 none, others decimal; 0 is always "0".
    static String GetPageNumberText(int32_t nNumber, uint16_t nType);
    // The text with every field marker replaced (page: the page index + 1).
    String ExpandFields(const String& rText, int32_t nPage) const;
    // The same in the engine's text, its character attributes kept.
    void ExpandFields(EditEngine& rEngine, int32_t nPage) const;

    // Paints the block of cells stretched into the rectangle (device pixels;
    // an empty one means the whole output area), with the drawing objects
    // over them. False, and nothing painted, when the block has no visible
    // column or row.
    static bool PaintEmbedded(TxDocument& rDoc, OutputDevice& rDev, const Rectangle& rTarget, uint16_t nTab,
                              uint16_t nCol1, uint16_t nRow1, uint16_t nCol2, uint16_t nRow2);

private:
    struct TableLayout {
        uint16_t nTab = 0;
        uint16_t nCol1 = 0, nRow1 = 0, nCol2 = 0, nRow2 = 0;
        uint16_t nScale = 100;
        Rectangle aPrintRect;
        std::vector<uint16_t> aColBreaks;  // last column of each strip
        std::vector<uint16_t> aRowBreaks;  // last row of each strip
        int32_t Pages() const { return int32_t(aColBreaks.size() * aRowBreaks.size()); }
    };

    // Each field's marker and its text for the page.
    std::vector<std::pair<String, String>> FieldTexts(int32_t nPage) const;
    void ReadStyle();
    void ReadHF(uint16_t nSetWhich, bool bHeader, TxPageHFRecord& rRecord);
    // The print range of the table; false when it prints nothing.
    bool GetPrintRange(uint16_t nTab, uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;
    // Lays out the table (range, scale, breaks); false when it has no pages.
    bool LayoutTable(uint16_t nTab, TableLayout& rLayout);
    void ComputeBreaks(TableLayout& rLayout, uint16_t nScale);
    void CollectNotes(const TableLayout& rLayout);
    // How many notes from the first fit on one notes page (all of them when
    // counting); with a device draws them.
    size_t NotesOnPage(size_t nFirst, int32_t nPage, bool bPrint);
    // The table's pages in page order, as cell areas.
    TxPageCells PageOf(const TableLayout& rLayout, int32_t nIndex) const;
    void PrintPage(int32_t nPage, const TableLayout& rLayout, const TxPageCells& rCells);
    void PrintHeaderFooter(int32_t nPage, const TxPageHFRecord& rRecord, int32_t nY, const Rectangle& rRect,
                           uint16_t nScale);
    int32_t DynamicHeight(const TxPageHFRecord& rRecord, uint16_t nScale, int32_t nPageForFields);
    EditEngine& Engine();
    // Border and background of an area (device pixels) as a cell with them
    // looks; either may be null.
    void PaintAreaFrame(const Rectangle& rPixels, const PlxPoolItem* pBorder, const PlxPoolItem* pBackground);
    // The objects of the table's drawing layer of the kinds (1 drawings, 2
    // embedded objects, 4 charts), clipped to the block's pixels.
    void PaintDrawLayer(uint8_t nLayer, uint16_t nKinds, uint16_t nTab, const TxDrawMapping& rMap,
                        const Rectangle& rClip);
    void StartPage(bool& rFirst);

    TxDocument& rDoc_;
    OutputDevice* pDev_;
    Point aOffset_;
    const PlxItemSet* pStyleSet_ = nullptr;
    uint16_t nLeft_ = 0, nTop_ = 0, nRight_ = 0, nBottom_ = 0;
    bool bCenterH_ = false, bCenterV_ = false;
    bool bLandscape_ = false;
    uint16_t nNumType_ = 4;
    uint16_t nUsage_ = 0;
    Size aPaper_;
    const PlxPoolItem* pPageBorder_ = nullptr;
    const PlxPoolItem* pPageBackground_ = nullptr;
    TxPageHFRecord aHeader_, aFooter_;
    TxPageTableParam aTableParam_;
    TxPageAreaParam aAreaParam_;
    int32_t nTotalPages_ = 0;
    int32_t nNotesPages_ = 0;
    uint16_t nRepeatCol1_ = 0xFFFF, nRepeatCol2_ = 0xFFFF, nRepeatRow1_ = 0xFFFF, nRepeatRow2_ = 0xFFFF;
    std::vector<TableLayout> aLayouts_;
    std::vector<TxAddress> aNotes_;
    String aFields_[FIELD_COUNT];
    std::unique_ptr<EditEngine> pEngine_;
    std::unique_ptr<TxDrawView> pDrawView_;  // paints the objects, made on first use
    double fXFactor_ = 0, fYFactor_ = 0;
    uint16_t nNoteScale_ = 100;
    int32_t nNoteSkip_ = 0;
    uint16_t nZoom_ = 100;  // twips of the first note shown on earlier pages
    int32_t nProduced_ = 0;
    void (*pNewPage_)(void*) = nullptr;
    void* pNewPageData_ = nullptr;
};
