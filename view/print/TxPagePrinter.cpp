// The page printer's layout: reading the page style, print ranges, scales,
// breaks and the page count (the page output is TxPagePrinterOutput.cpp).
#include "view/print/TxPagePrinter.h"

#include <algorithm>

#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxColumnSize.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxGlobal.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "obgui/OutputDevice.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/PageItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"
#include "textengine/EditEngine.h"
#include "textengine/EditView.h"
#include "view/draw/TxDrawView.h"

namespace {

// Width of the row headers and height of the column headers, twips.
constexpr int32_t nHeaderColWidth = 569;
constexpr int32_t nHeaderRowHeight = 256;

// Looks the item up by id and hands it back as a `T` only if its run-time type agrees, so the
// `static_cast` never lands on another class. Callers have to handle null and then keep the value
// they already hold.
template <class T>
const T* ItemOf(const PlxItemSet& rSet, uint16_t nWhich) {
    const PlxPoolItem& r = rSet.Get(nWhich);
    return r.IsA(T::StaticType()) ? static_cast<const T*>(&r) : nullptr;
}

// A border that draws a line, and a background that covers.
const PlxPoolItem* BorderOf(const PlxItemSet& rSet) {
    const auto* p = ItemOf<BoxItem>(rSet, ATTR_BORDER);
    return p && (p->GetTop() || p->GetBottom() || p->GetLeft() || p->GetRight()) ? p : nullptr;
}

const PlxPoolItem* BackgroundOf(const PlxItemSet& rSet) {
    const auto* p = ItemOf<BrushItem>(rSet, ATTR_BACKGROUND);
    return p && !p->IsTransparent() ? p : nullptr;
}

// The default applies only when the item found under `nWhich` is not a `PlxBoolItem`. Whatever
// value such an item holds wins over `bDefault`.
bool BoolOf(const PlxItemSet& rSet, uint16_t nWhich, bool bDefault) {
    const auto* p = ItemOf<PlxBoolItem>(rSet, nWhich);
    return p ? p->GetValue() : bDefault;
}

}  // namespace

// The title goes in first because the rest may never run: without a page style the constructor
// returns early, nothing is laid out and `UpdatePageBreaks` answers false. `pStyleSet_` points
// into the style sheet, which must therefore outlive the printer.
TxPagePrinter::TxPagePrinter(TxDocument& rDoc, OutputDevice* pDev, const String& rTitle) : rDoc_(rDoc), pDev_(pDev) {
    aFields_[FIELD_TITLE] = rTitle;
    if (TxStyleSheetPool* pStyles = rDoc_.GetStyleSheetPool())
        if (PlxStyleSheet* pSheet = pStyles->Find(rDoc_.GetPageStyle(), TX_STYLE_PAGE))
            pStyleSet_ = &pSheet->GetItemSet();
    if (!pStyleSet_) return;
    ReadStyle();
}

TxPagePrinter::~TxPagePrinter() = default;

// Fills one record for the header or the footer, chosen by `bHeader`. The pointers it stores refer
// to items held by the style, not to copies.
void TxPagePrinter::ReadHF(uint16_t nSetWhich, bool bHeader, TxPageHFRecord& rRecord) {
    rRecord.pLeftContent = ItemOf<TxPageHFItem>(*pStyleSet_, bHeader ? ATTR_PAGE_HEADERLEFT : ATTR_PAGE_FOOTERLEFT);
    rRecord.pRightContent =
        ItemOf<TxPageHFItem>(*pStyleSet_, bHeader ? ATTR_PAGE_HEADERRIGHT : ATTR_PAGE_FOOTERRIGHT);
    // The contents above come from the page style itself, everything below from the nested set. If
    // the style does not set that nested set explicitly, the record keeps its initial values.
    if (pStyleSet_->GetItemState(nSetWhich) != PLX_ITEM_SET) return;
    const auto* pSetItem = ItemOf<PlxSetItem>(*pStyleSet_, nSetWhich);
    if (!pSetItem) return;
    const PlxItemSet& rSet = pSetItem->GetItemSet();
    rRecord.bOn = BoolOf(rSet, ATTR_PAGE_ON, false);
    rRecord.bDynamic = BoolOf(rSet, ATTR_PAGE_DYNAMIC, false);
    rRecord.bShared = BoolOf(rSet, ATTR_PAGE_SHARED, true);
    // Only the gap facing the table counts: below a header, above a footer.
    if (const auto* pUL = ItemOf<ULSpaceItem>(rSet, ATTR_ULSPACE))
        rRecord.nSpacing = bHeader ? pUL->GetLower() : pUL->GetUpper();
    if (const auto* pLR = ItemOf<LRSpaceItem>(rSet, ATTR_LRSPACE)) {
        rRecord.nLeft = pLR->GetLeft();
        rRecord.nRight = pLR->GetRight();
    }
    const auto* pSize = ItemOf<SizeItem>(rSet, ATTR_PAGE_SIZE);
    // A header or footer that is switched off gets height 0, so with a fixed height it takes no
    // room from the print rectangle in `ComputeBreaks`.
    rRecord.nHeight = rRecord.bOn && pSize ? pSize->GetHeight() : 0;
    rRecord.pBorder = BorderOf(rSet);
    rRecord.pBackground = BackgroundOf(rSet);
}

// The order matters. Margins, paper, header, footer and table options must all be read before the
// tables are laid out, because `LayoutTable` works from these members. The notes pages and the
// page count field follow last, since they need the finished layouts.
void TxPagePrinter::ReadStyle() {
    const PlxItemSet& rSet = *pStyleSet_;
    if (const auto* pLR = ItemOf<LRSpaceItem>(rSet, ATTR_LRSPACE)) {
        nLeft_ = pLR->GetLeft();
        nRight_ = pLR->GetRight();
    }
    if (const auto* pUL = ItemOf<ULSpaceItem>(rSet, ATTR_ULSPACE)) {
        nTop_ = pUL->GetUpper();
        nBottom_ = pUL->GetLower();
    }
    bCenterH_ = BoolOf(rSet, ATTR_PAGE_HORCENTER, false);
    bCenterV_ = BoolOf(rSet, ATTR_PAGE_VERCENTER, false);
    if (const auto* pPage = ItemOf<PageItem>(rSet, ATTR_PAGE)) {
        bLandscape_ = pPage->IsLandscape();
        nNumType_ = pPage->GetNumType();
        nUsage_ = pPage->GetPageUsage();
    }
    if (const auto* pSize = ItemOf<SizeItem>(rSet, ATTR_PAGE_SIZE))
        aPaper_ = Size(pSize->GetWidth(), pSize->GetHeight());
    pPageBorder_ = BorderOf(rSet);
    pPageBackground_ = BackgroundOf(rSet);
    ReadHF(ATTR_PAGE_HEADERSET, true, aHeader_);
    ReadHF(ATTR_PAGE_FOOTERSET, false, aFooter_);
    if (const auto* pTable = ItemOf<TxPageTableItem>(rSet, ATTR_PAGE_TABLE)) aTableParam_ = pTable->GetParam();
    if (const auto* pArea = ItemOf<TxPageAreaItem>(rSet, ATTR_PAGE_AREA)) aAreaParam_ = pArea->GetParam();
    // A count of zero is taken as every table, so an area item without a table selection still
    // prints the whole document.
    if (aAreaParam_.nTableCount == 0) aAreaParam_.nTableCount = TxPageAreaParam::ALL_TABLES;
    if (aAreaParam_.bRepeatCols) {
        nRepeatCol1_ = aAreaParam_.aRepeatCols.nCol1;
        nRepeatCol2_ = aAreaParam_.aRepeatCols.nCol2;
    }
    if (aAreaParam_.bRepeatRows) {
        nRepeatRow1_ = aAreaParam_.aRepeatRows.nRow1;
        nRepeatRow2_ = aAreaParam_.aRepeatRows.nRow2;
    }

    // The tables in print order.
    std::vector<uint16_t> aTabs;
    // A selected list keeps the order of `aTables`, and that order decides which page numbers each
    // table gets. Indexes without a table, and tables without a print range, are skipped below and
    // take no pages.
    if (aAreaParam_.nTableCount >= TxPageAreaParam::ALL_TABLES) {
        for (uint16_t t = 0; t <= TX_MAXTAB; ++t) aTabs.push_back(t);
    } else {
        for (uint16_t i = 0; i < aAreaParam_.nTableCount; ++i) aTabs.push_back(aAreaParam_.aTables[i]);
    }
    for (uint16_t nTab : aTabs) {
        if (!rDoc_.HasTable(nTab)) continue;
        TableLayout aLayout;
        if (!LayoutTable(nTab, aLayout)) continue;
        // Added after each layout, so while the next table is laid out `nTotalPages_` is the
        // zero-based index of its first page. `ComputeBreaks` passes it on when it measures
        // dynamic headers and footers.
        nTotalPages_ += aLayout.Pages();
        CollectNotes(aLayout);
        aLayouts_.push_back(std::move(aLayout));
    }
    // Notes pages: as many as the notes fill.
    if (aTableParam_.aOptions[PAGEOPT_NOTES] && !aLayouts_.empty()) {
        // Notes belong to no single table, so they borrow the scale of the last one laid out.
        nNoteScale_ = aLayouts_.back().nScale;
        size_t nNote = 0;
        nNoteSkip_ = 0;
        while (nNote < aNotes_.size()) {
            const size_t n = NotesOnPage(nNote, nTotalPages_ + nNotesPages_, false);
            // A page that finishes no note and leaves no skip has made no progress, and going on
            // would loop forever. With `n` at 0 but a skip set, a note is continuing on the next
            // page, so the page still counts.
            if (n == 0 && nNoteSkip_ == 0) break;
            nNote += n;
            ++nNotesPages_;
        }
        nTotalPages_ += nNotesPages_;
    }
    // Set only now, when the notes pages are included, and written in the style's own number type.
    aFields_[FIELD_PAGES] = GetPageNumberText(nTotalPages_, nNumType_);
    const LocaleSettings& rLocale = GetGlobalLocaleSettings();
    aFields_[FIELD_DATE] = rLocale.GetDate(Date());
    aFields_[FIELD_TIME] = rLocale.GetTime(Time(), true, false);
}

// Finds the cells to print in one table, corners inclusive, and returns false if there are none. A
// fixed print area applies alike to each table and is never widened; otherwise the range starts at
// the first cell and ends where the document says its content does.
bool TxPagePrinter::GetPrintRange(uint16_t nTab, uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    if (aAreaParam_.bPrintArea) {
        c1 = std::min(aAreaParam_.aPrintArea.nCol1, aAreaParam_.aPrintArea.nCol2);
        c2 = std::max(aAreaParam_.aPrintArea.nCol1, aAreaParam_.aPrintArea.nCol2);
        r1 = std::min(aAreaParam_.aPrintArea.nRow1, aAreaParam_.aPrintArea.nRow2);
        r2 = std::max(aAreaParam_.aPrintArea.nRow1, aAreaParam_.aPrintArea.nRow2);
        c2 = std::min<uint16_t>(c2, TX_MAXCOL);
        r2 = std::min<uint16_t>(r2, TX_MAXROW);
        // The corners were put in order above, but clamping the end to the sheet can still leave
        // it before the start. Such an area counts as empty.
        return c1 <= c2 && r1 <= r2;
    }
    c1 = r1 = 0;
    if (!rDoc_.GetPrintArea(nTab, c2, r2)) return false;
    c2 = std::min<uint16_t>(c2, TX_MAXCOL);
    r2 = std::min<uint16_t>(r2, TX_MAXROW);
    // The range already reaches the last column, so there is nothing left to widen into.
    if (c2 >= TX_MAXCOL) return true;
    // Texts in the last columns that run over the right edge widen the range.
    VirtualDevice aMeasureDev;
    const double fPixelsPerTwip = aMeasureDev.GetDPIX() / 1440.0;
    TxDeviceColumnMeasure aMeasure(aMeasureDev, fPixelsPerTwip, fPixelsPerTwip, 100);
    uint16_t nWidest = c2;
    for (uint16_t r = r1; r <= r2; ++r) {
        uint16_t c = c2;
        // Walks left from the range's edge to the row's last filled cell, the one whose text can
        // run over. Column 0 is tested before the decrement because `c` is unsigned and would
        // wrap.
        for (;;) {
            if (rDoc_.GetCell(c, r, nTab)) break;
            if (c == 0) break;
            --c;
        }
        const uint16_t nType = rDoc_.GetCellType(c, r, nTab);
        if (nType != CELLTYPE_STRING && nType != CELLTYPE_EDIT) continue;
        // Merged or covered cells between the text and the edge rule the row out of the widening.
        if (rDoc_.HasAttrib(c, r, nTab, c2, r, nTab, HASATTR_MERGED | HASATTR_OVERLAPPED)) continue;
        // The measure works in device pixels, so its result is divided back into twips to be
        // compared with the column widths.
        const int32_t nNeeded = int32_t(rDoc_.GetNeededSize(c, r, nTab, aMeasure, true) / fPixelsPerTwip);
        int32_t nWidth = rDoc_.GetColWidth(c, nTab);
        uint16_t nEnd = c;
        // Takes in columns until the text fits. With columns 1000 wide, a text in column 3 needing
        // 3000 ends in column 5, so a range ending at column 4 grows to 5. The sheet's last column
        // is the limit.
        while (nWidth < nNeeded && nEnd < TX_MAXCOL) {
            ++nEnd;
            nWidth += rDoc_.GetColWidth(nEnd, nTab);
        }
        nWidest = std::max(nWidest, nEnd);
    }
    c2 = nWidest;
    return true;
}

// Works out the print rectangle for a scale and has the document set its page breaks, then copies
// them into the layout. It can be called repeatedly on one layout, as the fit-to-pages loop does,
// since the break lists are cleared each time.
void TxPagePrinter::ComputeBreaks(TableLayout& rLayout, uint16_t nScale) {
    rLayout.nScale = nScale;
    const int32_t nHeaderH = aHeader_.bDynamic ? DynamicHeight(aHeader_, nScale, nTotalPages_) : aHeader_.nHeight;
    const int32_t nFooterH = aFooter_.bDynamic ? DynamicHeight(aFooter_, nScale, nTotalPages_) : aFooter_.nHeight;
    const int32_t nPaperRight = aPaper_.width - 1;
    const int32_t nPaperBottom = aPaper_.height - 1;
    Rectangle& r = rLayout.aPrintRect;
    // Margins and paper are divided by the scale, so a smaller scale gives a larger area in
    // document twips. Paper 12000 wide with margins of 1000 at 50 percent gives left 2000, right
    // 21998 and a width of 19999. Edges are inclusive, hence the 1 taken off the paper size and
    // added back to the width.
    r = Rectangle(int32_t(nLeft_) * 100 / nScale, int32_t(nTop_) * 100 / nScale + nHeaderH,
                  (nPaperRight - int32_t(nRight_)) * 100 / nScale,
                  (nPaperBottom - int32_t(nBottom_)) * 100 / nScale - nFooterH);
    int32_t nW = r.Right() - r.Left() + 1;
    int32_t nH = r.Bottom() - r.Top() + 1;
    if (aTableParam_.aOptions[PAGEOPT_HEADERS]) {
        nW -= nHeaderColWidth;
        nH -= nHeaderRowHeight;
    }
    // A page without room still takes one column and one row.
    rDoc_.SetPageSize(Size(std::max<int32_t>(nW, 1), std::max<int32_t>(nH, 1)));
    rDoc_.UpdatePageBreaks(rLayout.nTab);

    rLayout.aColBreaks.clear();
    rLayout.aRowBreaks.clear();
    // Each entry is the last column of a strip, so a break flag on column `c` stores `c - 1`. A
    // flag on the first column is ignored, as it would make an empty strip. The wider counter
    // keeps the loop from wrapping at the top of the 16-bit range.
    for (uint32_t c = uint32_t(rLayout.nCol1) + 1; c <= rLayout.nCol2; ++c)
        if (rDoc_.GetColFlags(uint16_t(c), rLayout.nTab) & CR_PAGEBREAK) rLayout.aColBreaks.push_back(uint16_t(c - 1));
    // The range's end closes the last strip, so the list is never empty. `PageOf` relies on that
    // when it divides by the strip counts.
    rLayout.aColBreaks.push_back(rLayout.nCol2);
    for (uint32_t w = uint32_t(rLayout.nRow1) + 1; w <= rLayout.nRow2; ++w)
        if (rDoc_.GetRowFlags(uint16_t(w), rLayout.nTab) & CR_PAGEBREAK) rLayout.aRowBreaks.push_back(uint16_t(w - 1));
    rLayout.aRowBreaks.push_back(rLayout.nRow2);
}

bool TxPagePrinter::LayoutTable(uint16_t nTab, TableLayout& rLayout) {
    rLayout.nTab = nTab;
    if (!GetPrintRange(nTab, rLayout.nCol1, rLayout.nRow1, rLayout.nCol2, rLayout.nRow2)) return false;
    // The document computes the breaks itself, so it must know where the range starts and which
    // columns and rows repeat before `ComputeBreaks` runs.
    rDoc_.SetPageStart(rLayout.nCol1, rLayout.nRow1);
    rDoc_.SetRepeatArea(nRepeatCol1_, nRepeatCol2_, nRepeatRow1_, nRepeatRow2_);
    if (aTableParam_.aOptions[PAGEOPT_FITTOPAGES]) {
        const int32_t nWanted = aTableParam_.nPages;
        uint16_t nScale = 100;
        ComputeBreaks(rLayout, nScale);
        // Shrinks one percent at a time and lays out again until the pages fit, stopping at 10
        // percent even if they still do not. It starts at 100 and never enlarges; a wanted count
        // of 0 leaves the scale at 100.
        while (nWanted > 0 && rLayout.Pages() > nWanted && nScale > 10) {
            --nScale;
            ComputeBreaks(rLayout, nScale);
        }
    } else {
        uint16_t nScale = aTableParam_.aOptions[PAGEOPT_USESCALE] ? aTableParam_.nScale : 100;
        // Besides bounding the scale, this keeps a zero away from the divisions in
        // `ComputeBreaks`.
        nScale = std::clamp<uint16_t>(nScale, 10, 400);
        ComputeBreaks(rLayout, nScale);
    }
    return true;
}

void TxPagePrinter::CollectNotes(const TableLayout& rLayout) {
    TxHorizontalCellIterator aIter(&rDoc_, rLayout.nTab, rLayout.nCol1, rLayout.nRow1, rLayout.nCol2, rLayout.nRow2);
    uint16_t c = 0, r = 0;
    while (TxCell* pCell = aIter.GetNext(c, r))
        if (pCell->GetNote()) aNotes_.emplace_back(c, r, rLayout.nTab);
}

// Run for its effect on the document, whose break flags `ComputeBreaks` renews; the layouts are
// thrown away and the page count stays as it was. It visits each existing table, also those not
// chosen for printing.
bool TxPagePrinter::UpdatePageBreaks() {
    if (!pStyleSet_) return false;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        if (!rDoc_.HasTable(t)) continue;
        TableLayout aLayout;
        LayoutTable(t, aLayout);
    }
    return true;
}

// `nIndex` counts from 0 within this table and must be below its page count. With 3 row strips and
// 2 column strips, index 4 is column strip 1, row strip 1 when going down first, and row strip 2,
// column strip 0 when going across first.
TxPageCells TxPagePrinter::PageOf(const TableLayout& rLayout, int32_t nIndex) const {
    const int32_t nRows = int32_t(rLayout.aRowBreaks.size());
    const int32_t nCols = int32_t(rLayout.aColBreaks.size());
    int32_t nColStrip, nRowStrip;
    if (aTableParam_.aOptions[PAGEOPT_5]) {  // down first, then across
        nColStrip = nIndex / nRows;
        nRowStrip = nIndex % nRows;
    } else {
        nRowStrip = nIndex / nCols;
        nColStrip = nIndex % nCols;
    }
    TxPageCells aCells;
    aCells.nTab = rLayout.nTab;
    // A strip starts one past the end of the strip before it: with column breaks 4 and 9, strip 1
    // covers columns 5 to 9.
    aCells.nCol1 = nColStrip == 0 ? rLayout.nCol1 : uint16_t(rLayout.aColBreaks[size_t(nColStrip) - 1] + 1);
    aCells.nCol2 = rLayout.aColBreaks[size_t(nColStrip)];
    aCells.nRow1 = nRowStrip == 0 ? rLayout.nRow1 : uint16_t(rLayout.aRowBreaks[size_t(nRowStrip) - 1] + 1);
    aCells.nRow2 = rLayout.aRowBreaks[size_t(nRowStrip)];
    return aCells;
}

// Takes a zero-based page number over the whole print job and subtracts each table's pages until
// it falls inside one. Notes pages come after all tables, so they return false here.
bool TxPagePrinter::GetPageCells(int32_t nPage, TxPageCells& rCells) const {
    if (nPage < 0) return false;
    for (const TableLayout& rLayout : aLayouts_) {
        if (nPage < rLayout.Pages()) {
            rCells = PageOf(rLayout, nPage);
            return true;
        }
        nPage -= rLayout.Pages();
    }
    return false;
}

// Returns 0 for a table that was not laid out, which no real layout has, as scales start at 10.
uint16_t TxPagePrinter::GetTableScale(uint16_t nTab) const {
    for (const TableLayout& r : aLayouts_)
        if (r.nTab == nTab) return r.nScale;
    return 0;
}

Rectangle TxPagePrinter::GetPrintRect(uint16_t nTab) const {
    for (const TableLayout& r : aLayouts_)
        if (r.nTab == nTab) return r.aPrintRect;
    return Rectangle();
}

String TxPagePrinter::GetPageNumberText(int32_t nNumber, uint16_t nType) {
    // Neither letters nor Roman numerals can write zero, so it is a plain digit in each number
    // type.
    if (nNumber == 0) return String("0");
    std::string s;
    switch (nType) {
    case 0:
    case 1: {
        if (nNumber < 0) break;
        const char cBase = nType == 0 ? 'A' : 'a';
        int32_t n = nNumber;
        while (n != 0) {
            // Letters count from 1 to 26 with no zero digit, so a remainder of 0 becomes 26 and is
            // taken off before dividing. 26 gives Z, 27 gives AA and 52 gives AZ. Digits come out
            // lowest first, hence the insertion at the front.
            int32_t nDigit = n % 26;
            if (nDigit == 0) nDigit = 26;
            s.insert(s.begin(), char(cBase + nDigit - 1));
            n = (n - nDigit) / 26;
        }
        return String(s.c_str());
    }
    case 2:
    case 3: {
        if (nNumber < 0) break;
        // Four thousands would need a letter beyond M, so larger numbers give an empty text. This
        // also keeps the first digit at 3 or less, so the thousands never need the missing five
        // and ten letters.
        if (nNumber >= 4000) return String();
        const char* pLetters = nType == 2 ? "MDCLXVI" : "mdclxvi";
        // Per place: the one-letter, the five-letter and the ten-letter.
        const int aPlaces[4] = {1000, 100, 10, 1};
        const int aOne[4] = {0, 2, 4, 6};
        int32_t n = nNumber;
        // One decimal place per round, highest first. 1994 splits into 1, 9, 9 and 4 and gives M,
        // CM, XC and IV.
        for (int i = 0; i < 4; ++i) {
            const int d = n / aPlaces[i];
            n %= aPlaces[i];
            const char cOne = pLetters[aOne[i]];
            const char cFive = i > 0 ? pLetters[aOne[i] - 1] : 0;
            const char cTen = i > 0 ? pLetters[aOne[i] - 2] : 0;
            if (d >= 1 && d <= 3) {
                s.append(size_t(d), cOne);
            } else if (d == 4) {
                s += cOne;
                s += cFive;
            } else if (d >= 5 && d <= 8) {
                s += cFive;
                s.append(size_t(d - 5), cOne);
            } else if (d == 9) {
                s += cOne;
                s += cTen;
            }
        }
        return String(s.c_str());
    }
    case 5:
        return String();
    default:
        break;
    }
    return String(std::to_string(nNumber).c_str());
}

// Pairs each marker, a localized name between two delimiters, with its replacement. `nPage` counts
// from 0, so the printed number is one higher. Both `ExpandFields` versions use this list.
std::vector<std::pair<String, String>> TxPagePrinter::FieldTexts(int32_t nPage) const {
    ResourceManager aRes(String("tabrix3"));
    const String aDelim = aRes.GetListString(RID_PROGRAM_STRINGS, STR_FIELD_DELIMITER);
    auto marker = [&](uint16_t nId) { return aDelim + aRes.GetListString(RID_PROGRAM_STRINGS, nId) + aDelim; };
    std::vector<std::pair<String, String>> a;
    a.emplace_back(marker(STR_FIELD_PAGE), GetPageNumberText(nPage + 1, nNumType_));
    for (uint16_t i = 0; i < FIELD_COUNT; ++i) a.emplace_back(marker(uint16_t(151 + i)), aFields_[i]);
    return a;
}

String TxPagePrinter::ExpandFields(const String& rText, int32_t nPage) const {
    String aOut = rText;
    for (const auto& [rMarker, rWith] : FieldTexts(nPage)) aOut.SearchAndReplaceAll(rMarker, rWith);
    return aOut;
}

void TxPagePrinter::ExpandFields(EditEngine& rEngine, int32_t nPage) const {
    // Through an edit view, so that the characters around keep their
    // attributes and a field takes those of its marker's first character.
    EditView aView(&rEngine, nullptr);
    for (const auto& [rMarker, rWith] : FieldTexts(nPage))
        for (uint16_t p = 0; p < rEngine.GetParagraphCount(); ++p) {
            uint16_t nPos = 0;
            // The text is fetched again each round because the insertion changes it. The search
            // resumes behind the inserted text, so a replacement that contains its own marker is
            // not expanded again and cannot loop forever.
            while ((nPos = rEngine.GetText(p).Search(rMarker, nPos)) != STRING_NOTFOUND) {
                aView.SetSelection(ESelection(p, nPos, p, uint16_t(nPos + rMarker.Len())));
                aView.InsertText(rWith);
                nPos = uint16_t(nPos + rWith.Len());
            }
        }
}
