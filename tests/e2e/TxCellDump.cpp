// The end-to-end test's reader of saved documents: opens a native file as
// the program does and prints the cells of table 0 that hold something, one
// line each, "A1<TAB>kind<TAB>input text<TAB>shown text" (UTF-8; kind is
// Wert, Text, Formel or the cell type's number), so that the test
// compares what a user typed with what the file holds.
// A formula's input text is the formula. There is no window: what the
// program would say in a message box is printed to the error output.
// With --attributes a fifth field lists the cell's font styles ("Fett",
// "Kursiv", "Unterstrichen") and its number format when it is not the
// standard one ("Format 0,00"), separated by "; ". With --objects it prints
// the drawing objects of table 0 instead, one line each, "Objekt<TAB>kind
// number<TAB>left,top,right,bottom" in drawing units.
//   txcelldump [--attributes|--objects] FILE   exit code 0 read, 1 not
//   readable, 2 usage
#include <cstdio>
#include <string>

#include "app/TxDocShell.h"
#include "obgui/DialogSeam.h"
#include "core/TxCell.h"
#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "data/TxChartRange.h"
#include "data/TxPivot.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/FontItem.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaGlobals.h"
#include "view/TxHeaderControl.h"

namespace {

// Boxes go to the error output and are answered OK; a file dialog, a modal
// dialog or a menu is cancelled.
class ConsoleDialogs final : public DialogHandler {
public:
    int16_t RunBox(const BoxRequest& rRequest, Window*) override {
        std::fprintf(stderr, "txcelldump: %s\n", rRequest.aText.ToUtf8().c_str());
        return RET_OK;
    }
    FileDialogAnswer RunFileDialog(const FileDialogRequest&, Window*) override { return {}; }
    int16_t RunModal(ModalDialog&) override { return 0; }
    uint16_t RunPopup(const PopupRequest&, Window*, const Point&) override { return 0; }
};

// The attributes the end-to-end tests set, as the fifth field.
std::string Attributes(const TxDocument& rDoc, uint16_t c, uint16_t r) {
    std::string a;
    auto Add = [&a](const std::string& s) { a += (a.empty() ? "" : "; ") + s; };
    if (static_cast<const WeightItem*>(rDoc.GetAttr(c, r, 0, ATTR_FONT_WEIGHT))->GetWeight() >= WEIGHT_BOLD)
        Add("Fett");
    if (static_cast<const PostureItem*>(rDoc.GetAttr(c, r, 0, ATTR_FONT_POSTURE))->GetPosture() != ITALIC_NONE)
        Add("Kursiv");
    if (static_cast<const UnderlineItem*>(rDoc.GetAttr(c, r, 0, ATTR_FONT_UNDERLINE))->GetUnderline() != UNDERLINE_NONE)
        Add("Unterstrichen");
    const uint32_t nKey = rDoc.GetNumberFormat(c, r, 0);
    if (const NumberFormatEntry* p = rDoc.GetFormatTable()->GetEntry(nKey); p && nKey != NF_KEY_STANDARD)
        Add("Format " + p->GetFormatCode().ToUtf8());
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bAttributes = argc == 3 && std::string(argv[1]) == "--attributes";
    const bool bObjects = argc == 3 && std::string(argv[1]) == "--objects";
    if (argc != 2 && !bAttributes && !bObjects) {
        std::fprintf(stderr, "usage: txcelldump [--attributes|--objects] FILE\n");
        return 2;
    }
    const char* pFile = argv[argc - 1];
    // The formula layer as the program installs it, so that formulas load
    // and compute.
    RegisterFormulaGlobals();
    TxInstallFormulaEngine();
    // The chart ranges' list, as the program installs it.
    TxInstallChartList();
    TxInstallPivotList();
    InitGlobals();
    ConsoleDialogs aDialogs;
    SetDialogHandler(&aDialogs);
    TxDocShell aShell;
    if (!aShell.OpenFile(String::FromUtf8(pFile))) {
        std::fprintf(stderr, "txcelldump: cannot read %s\n", pFile);
        SetDialogHandler(nullptr);
        ExitGlobals();
        return 1;
    }
    TxDocument& rDoc = *aShell.GetDocument();
    if (bObjects) {
        const TxDrawPage* pPage = rDoc.GetDrawLayer() ? rDoc.GetDrawLayer()->GetPage(0) : nullptr;
        for (uint16_t i = 0; pPage && i < pPage->GetObjectCount(); ++i) {
            const DrawObject& o = *pPage->GetObject(i);
            const Rectangle r = o.GetRect();
            std::printf("Objekt\t%u\t%d,%d,%d,%d\n", unsigned(o.GetKind()), int(r.Left()), int(r.Top()), int(r.Right()),
                        int(r.Bottom()));
        }
        SetDialogHandler(nullptr);
        ExitGlobals();
        return 0;
    }
    uint16_t nEndCol = 0, nEndRow = 0;
    rDoc.GetPrintArea(0, nEndCol, nEndRow);
    for (uint16_t r = 0; r <= nEndRow; ++r)
        for (uint16_t c = 0; c <= nEndCol; ++c) {
            String aInput, aShown;
            if (rDoc.GetCellType(c, r, 0) == CELLTYPE_FORMULA)
                rDoc.GetFormula(c, r, 0, aInput);
            else
                rDoc.GetInputString(c, r, 0, aInput);
            rDoc.GetString(c, r, 0, aShown);
            if (aInput.IsEmpty() && aShown.IsEmpty()) continue;
            const uint16_t nType = rDoc.GetCellType(c, r, 0);
            const std::string aKind = nType == CELLTYPE_VALUE     ? "Wert"
                                      : nType == CELLTYPE_STRING  ? "Text"
                                      : nType == CELLTYPE_FORMULA ? "Formel"
                                                                  : std::to_string(nType);
            std::printf("%s%u\t%s\t%s\t%s", TxColumnHeader::ColumnLetters(c).ToUtf8().c_str(), unsigned(r) + 1,
                        aKind.c_str(), aInput.ToUtf8().c_str(), aShown.ToUtf8().c_str());
            if (bAttributes) std::printf("\t%s", Attributes(rDoc, c, r).c_str());
            std::printf("\n");
        }
    SetDialogHandler(nullptr);
    ExitGlobals();
    return 0;
}
