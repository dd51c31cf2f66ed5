// Datei > Seitenansicht: the page preview of the document in a window of its
// own, modal while it shows (the document does not change under it, so undo
// and the other commands wait). The preview window with its two scroll bars,
// the buttons for the previous and the next page, larger and smaller, and
// printing; the line above the buttons tells the page shown and the count.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"
#include "obgui/ScrollBar.h"
#include "view/print/TxPreviewWindow.h"

class TxDocShell;

constexpr uint16_t RID_TX_PREVIEW = 25698;
// Datei > Seitenansicht.
constexpr uint16_t TX_SID_PRINT_PREVIEW = 20200;

class TxPreviewDialog : public TxModalDialog {
public:
    enum : uint16_t { ID_PREVIOUS = 1, ID_NEXT = 2, ID_LARGER = 3, ID_SMALLER = 4, ID_PRINT = 5, ID_STATUS = 6 };

    TxPreviewDialog(Window* pParent, TxDocShell& rShell);
    ~TxPreviewDialog() override;

    TxPreviewWindow& GetPreview() { return aPreview_; }
    ScrollBar& GetHScroll() { return aHScroll_; }
    ScrollBar& GetVScroll() { return aVScroll_; }
    // "Seite 2 von 5".
    String GetStatusText() const;

private:
    void UpdateScrollBars();
    // Lays the shown page out once, off the screen, for its count.
    void RecordingCount();
    void UpdateStatus();

    TxDocShell& rShell_;
    TxPreviewWindow aPreview_;
    ScrollBar aHScroll_;
    ScrollBar aVScroll_;
    FixedText aStatus_;
    PushButton aPrevious_, aNext_, aLarger_, aSmaller_, aPrint_;
};

// Shows the preview of the document until the user closes it.
void TxShowPreview(TxDocShell& rShell, Window* pParent);
