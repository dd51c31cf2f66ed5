// The active document window of a running application over a new document
// with the numbers 1..5 in A1:A5, 10, 20, 30 in B1:D1 and a second table;
// every box and dialog it shows is answered by aBoxes, which lives longer
// than the application.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxDocument.h"
#include "obgui/DialogSeam.h"
#include "obgui/Window.h"
#include "view/TxGridPane.h"

struct TxTestWindow {
    ScriptedDialogs aBoxes;
    TxApplication aApp;
    TxDocShell aDocShell;
    std::unique_ptr<TxTabViewShell> pShell;

    TxTestWindow() {
        aApp.Init();
        aDocShell.InitNew();
        TxDocument& rDoc = Doc();
        for (uint16_t r = 0; r < 5; ++r) rDoc.SetValue(0, r, 0, r + 1);
        for (uint16_t c = 1; c < 4; ++c) rDoc.SetValue(c, 0, 0, 10 * c);
        rDoc.MakeTable(1);
        pShell = std::make_unique<TxTabViewShell>(aDocShell, nullptr);
        pShell->GetWindow().SetSizePixel(Size(640, 400));
        pShell->Resize();
        pShell->SetActive(true);
    }
    ~TxTestWindow() {
        pShell->SetActive(false);
        pShell.reset();
        aApp.Exit();
    }
    TxTestWindow(const TxTestWindow&) = delete;
    TxTestWindow& operator=(const TxTestWindow&) = delete;

    TxDocument& Doc() { return *aDocShell.GetDocument(); }
    TxViewState& State() { return pShell->GetView().GetViewState(); }
    std::string Text(uint16_t c, uint16_t r, uint16_t t = 0) {
        String a;
        Doc().GetString(c, r, t, a);
        return a.ToUtf8();
    }
    // A press and release of the buttons in the middle of a cell of the
    // active pane.
    void ClickCell(uint16_t c, uint16_t r, uint16_t nButtons = MOUSE_LEFT) {
        TxGridPane* pPane = pShell->GetView().GetActivePane();
        ASSERT_NE(pPane, nullptr);
        const Point p = State().CellToPixel(c, r, State().GetActivePane());
        MouseEvent e;
        e.aPos = Point(p.x + 5, p.y + 5);
        e.nButtons = nButtons;
        pPane->MouseButtonDown(e);
        e.nButtons = 0;
        pPane->MouseButtonUp(e);
    }
};
