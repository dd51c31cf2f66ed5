// Document windows of a running application for the tests; every box and
// dialog they show is answered by aBoxes, which lives longer than the
// application.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxDocument.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "obgui/Window.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxGridPane.h"

// The control of a kind and id in a dialog; a missing one fails the test at
// once.
template <class T>
T& Ctl(ModalDialog& r, uint16_t nId) {
    T* p = FindControl<T>(r, nId);
    if (!p) {
        ADD_FAILURE() << "no control " << nId;
        std::abort();
    }
    return *p;
}

// The active window over a new document with the numbers 1..5 in A1:A5, 10,
// 20, 30 in B1:D1 and a second table.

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

// A document window whose shells are the dispatcher's active shells, as when
// the window is the user's, over a loaded document shell or a new document
// that pFill fills before the window opens; a window size other than 0 x 0 is
// set (and laid out) before it becomes active. Commands are sent by Run.
struct TxServedWindow {
    ScriptedDialogs aBoxes;
    TxApplication aApp;
    std::unique_ptr<TxDocShell> pDoc;
    std::unique_ptr<TxTabViewShell> pView;

    explicit TxServedWindow(void (*pFill)(TxDocument&), std::unique_ptr<TxDocShell> pLoaded = nullptr,
                            Size aSize = Size()) {
        aApp.Init();
        pDoc = std::move(pLoaded);
        if (!pDoc) {
            pDoc = std::make_unique<TxDocShell>();
            pDoc->InitNew();
            if (pFill) pFill(Doc());
        }
        pView = std::make_unique<TxTabViewShell>(*pDoc, nullptr);
        if (aSize != Size()) {
            pView->GetWindow().SetSizePixel(aSize);
            pView->Resize();
        }
        PlxDispatcher& rDisp = aApp.GetDispatcher();
        if (!rDisp.IsActive(*pDoc)) rDisp.Push(*pDoc);
        pView->SetActive(true);
        if (!rDisp.IsActive(*pView)) rDisp.Push(*pView);
    }
    ~TxServedWindow() {
        pView->SetActive(false);
        if (aApp.GetDispatcher().IsActive(*pDoc)) aApp.GetDispatcher().Pop(*pDoc);
        pView.reset();
        pDoc.reset();
        aApp.Exit();
    }
    TxServedWindow(const TxServedWindow&) = delete;
    TxServedWindow& operator=(const TxServedWindow&) = delete;

    TxDocument& Doc() { return *pDoc->GetDocument(); }
    TxViewState& State() { return pView->GetView().GetViewState(); }
    PlxUndoManager& Undo() { return *pDoc->GetUndoManager(); }
    PlxExecuteAnswer Run(uint16_t nSlot) { return aApp.GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON, nullptr); }
};
