/*
 * Sends message boxes, file dialogs, modal dialogs, popups and the print dialog through one
 * replaceable DialogHandler. MessBox::Execute and ModalDialog::Execute ask GetDialogHandler for
 * the current one, which is the Qt handler unless another was installed. ScriptedDialogs installs
 * itself while it lives and answers from a queue that the Expect calls fill in the order the
 * program will ask. A request that does not fit the front entry is noted as unexpected and
 * answered as if the user had cancelled, so the entries must be queued before the code under test
 * opens anything.
 */
#include "obgui/DialogSeam.h"

#include <algorithm>

#include <QtCore/QPointer>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "obgui/Application.h"
#include "obgui/Controls.h"
#include "obgui/GuiApplication.h"
#include "obgui/MessageBox.h"
#include "obgui/Printer.h"
#include "obgui/WindowImpl.h"

namespace {

QString ToQ(const String& r) { return QString::fromStdString(r.ToUtf8()); }

// The window that had the keyboard focus before a box or dialog gets it back
// when the box closes, so that typing goes on where it was.
class FocusKeeper {
public:
    // Reads the focus at construction, so the keeper has to exist before the box is run and takes
    // the focus itself.
    FocusKeeper() : pFocus_(QApplication::focusWidget()) {}
    ~FocusKeeper() {
        // The QPointer turns null when the widget is deleted while the box is open; then there is
        // nothing to give the focus back to.
        if (!pFocus_) return;
        // The window is activated first because Qt gives the keyboard focus to a widget only once
        // its window is the active one.
        if (QWidget* pTop = pFocus_->window()) pTop->activateWindow();
        pFocus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QPointer<QWidget> pFocus_;
};

// The toolkit window of a modal dialog.
class DialogWidget final : public QDialog {
public:
    DialogWidget(WindowImpl& rImpl, QWidget* pParent) : QDialog(pParent), rImpl_(rImpl) {}

protected:
    void paintEvent(QPaintEvent* pEvt) override { rImpl_.PaintOwner(pEvt->rect()); }

private:
    WindowImpl& rImpl_;
};

std::unique_ptr<WindowImpl> MakeDialogImpl(Window* pParent) {
    // Qt needs its application object before the first widget is constructed.
    EnsureGuiApplication();
    NoteWindowMade();
    // Made in two steps because the widget wants a reference to the WindowImpl and the WindowImpl
    // a pointer to the widget. The reference stays good when the unique_ptr is moved, since the
    // object on the heap keeps its address.
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    pImpl->pWidget = new DialogWidget(*pImpl, WindowImpl::WidgetOf(pParent ? pParent : GetAppWindow()));
    // A dialog has the toolkit's dialog colour, not the white of a view.
    pImpl->aBackground = pImpl->pWidget->palette().color(QPalette::Window);
    return pImpl;
}

}  // namespace

// The program's handler: the toolkit's own boxes and file dialogs, German
// button texts.
class ToolkitDialogs final : public DialogHandler {
public:
    int16_t RunBox(const BoxRequest& r, Window* pParent) override {
        QWidget* pParentWidget = WindowImpl::WidgetOf(pParent ? pParent : GetAppWindow());
        // Declared before the box so that it is destroyed after it: the focus goes back once the
        // box is gone. RunFileDialog relies on the same order.
        const FocusKeeper aFocus;
        QMessageBox aBox(pParentWidget);
        switch (r.eKind) {
        case BOX_INFO:
            aBox.setIcon(QMessageBox::Information);
            break;
        case BOX_WARNING:
            aBox.setIcon(QMessageBox::Warning);
            break;
        case BOX_ERROR:
            aBox.setIcon(QMessageBox::Critical);
            break;
        case BOX_QUERY:
            aBox.setIcon(QMessageBox::Question);
            break;
        default:
            aBox.setIcon(QMessageBox::NoIcon);
            break;
        }
        aBox.setWindowTitle(ToQ(r.aTitle.IsEmpty() ? Application::GetDisplayName() : r.aTitle));
        aBox.setText(ToQ(r.aText));
        struct Button {
            uint16_t nSet;
            const char* pText;
            QMessageBox::ButtonRole eRole;
            int16_t nAnswer;
            uint16_t nDefault;
        };
        // A row is used when its nSet shares a bit with the requested set: WB_YES_NO_CANCEL picks
        // "Ja", "Nein" and "Abbrechen", while WB_YES_NO leaves out "Abbrechen". nDefault is the
        // bit that makes that button the preselected one.
        static const Button aButtons[] = {
            {WB_OK | WB_OK_CANCEL, "OK", QMessageBox::AcceptRole, RET_OK, WB_DEF_OK},
            {WB_YES_NO | WB_YES_NO_CANCEL, "Ja", QMessageBox::YesRole, RET_YES, WB_DEF_YES},
            {WB_YES_NO | WB_YES_NO_CANCEL, "Nein", QMessageBox::NoRole, RET_NO, WB_DEF_NO},
            {WB_RETRY_CANCEL, "Wiederholen", QMessageBox::AcceptRole, RET_RETRY, WB_DEF_RETRY},
            {WB_OK_CANCEL | WB_YES_NO_CANCEL | WB_RETRY_CANCEL, "Abbrechen", QMessageBox::RejectRole, RET_CANCEL,
             WB_DEF_CANCEL},
        };
        // A request without button bits still gets an OK button.
        const uint16_t nSet = r.nButtons ? r.nButtons : WB_OK;
        std::vector<std::pair<QAbstractButton*, int16_t>> aMade;
        for (const Button& b : aButtons) {
            if (!(nSet & b.nSet)) continue;
            QPushButton* p = aBox.addButton(QString::fromUtf8(b.pText), b.eRole);
            if (r.nButtons & b.nDefault) aBox.setDefaultButton(p);
            aMade.emplace_back(p, b.nAnswer);
        }
        aBox.exec();
        // The answer is found through the clicked button, since the value exec returns has no
        // defined meaning for buttons added with a text of their own. When no listed button was
        // clicked, the answer is RET_CANCEL.
        for (const auto& [p, n] : aMade)
            if (aBox.clickedButton() == p) return n;
        return RET_CANCEL;
    }

    FileDialogAnswer RunFileDialog(const FileDialogRequest& r, Window* pParent) override {
        QWidget* pParentWidget = WindowImpl::WidgetOf(pParent ? pParent : GetAppWindow());
        QStringList aFilters;
        // Qt takes the patterns from the parentheses: the name "Text" with the pattern "*.txt"
        // becomes "Text (*.txt)".
        for (const FileFilterEntry& e : r.aFilters) aFilters << ToQ(e.aName) + " (" + ToQ(e.aPattern) + ")";
        const FocusKeeper aFocus;
        QFileDialog aDlg(pParentWidget, ToQ(r.aTitle), ToQ(r.aDirectory));
        aDlg.setAcceptMode(r.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        aDlg.setFileMode(r.bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        aDlg.setNameFilters(aFilters);
        // Room for the names, sizes and dates of the list.
        aDlg.resize(std::max(aDlg.width(), 760), std::max(aDlg.height(), 460));
        // An index beyond the filters is ignored, and the dialog keeps its own initial filter.
        if (r.nFilter < aFilters.size()) aDlg.selectNameFilter(aFilters[r.nFilter]);
        FileDialogAnswer a;
        if (aDlg.exec() != QDialog::Accepted || aDlg.selectedFiles().isEmpty()) return a;
        a.bOk = true;
        // The file name stays in the system's own spelling (UTF-8 bytes).
        const QByteArray aName = aDlg.selectedFiles().first().toUtf8();
        // The length is passed in 16 bits, so a longer name is cut at 65534 bytes instead of
        // wrapping round to a short one.
        a.aPath = String(aName.constData(), uint16_t(std::min<qsizetype>(aName.size(), 0xFFFE)));
        // indexOf gives -1 for a filter that is not in the list; that is reported as filter 0.
        a.nFilter = uint16_t(std::max<qsizetype>(0, aFilters.indexOf(aDlg.selectedNameFilter())));
        return a;
    }

    int16_t RunModal(ModalDialog& rDialog) override {
        auto* pDlg = qobject_cast<QDialog*>(WindowImpl::WidgetOf(&rDialog));
        if (!pDlg) return RET_CANCEL;
        // Set beforehand because closing the window or pressing Escape does not go through
        // EndDialog, and must count as Cancel. EndDialog overwrites it, which is why the value
        // exec returns is not needed.
        rDialog.nResult_ = RET_CANCEL;
        const FocusKeeper aFocus;
        pDlg->exec();
        return rDialog.nResult_;
    }

    uint16_t RunPopup(const PopupRequest& r, Window* pWindow, const Point& rPos) override {
        return RunToolkitPopup(r, pWindow, rPos);
    }

    bool RunPrintDialog(Printer& rPrinter, int32_t& rFrom, int32_t& rTo, Window* pParent) override {
        const FocusKeeper aFocus;
        return rPrinter.RunToolkitDialog(pParent, rFrom, rTo);
    }
};

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
ToolkitDialogs& Toolkit() {
    static ToolkitDialogs aHandler;
    return aHandler;
}
// Null stands for the toolkit's handler. The pointer does not own what it points to, so an
// installed handler must be taken out before it is destroyed.
DialogHandler* pHandler = nullptr;

}  // namespace

// Returns the previous pointer, null included, so that passing it back here restores the earlier
// state exactly.
DialogHandler* SetDialogHandler(DialogHandler* pNew) {
    DialogHandler* pOld = pHandler;
    pHandler = pNew;
    return pOld;
}

DialogHandler& GetDialogHandler() { return pHandler ? *pHandler : Toolkit(); }

MessBox::MessBox(Window* pParent, BoxKind eKind, uint16_t nButtons, const String& rText, const String& rTitle)
    : pParent_(pParent) {
    aRequest_.eKind = eKind;
    aRequest_.nButtons = nButtons;
    aRequest_.aText = rText;
    aRequest_.aTitle = rTitle;
}

int16_t MessBox::Execute() {
    // Stays in scope until the handler has returned, whether it is the toolkit's or a script's.
    const Application::ModalRun aRun;
    return GetDialogHandler().RunBox(aRequest_, pParent_);
}

ModalDialog::ModalDialog(Window* pParent, uint16_t nResId)
    : Window(pParent, 0, MakeDialogImpl(pParent)), nResId_(nResId) {}

ModalDialog::~ModalDialog() {
    // Controls that outlive the dialog (made apart from it) forget it.
    for (Control* p : aControls_) p->pDialog_ = nullptr;
}

int16_t ModalDialog::Execute() {
    bInExecute_ = true;
    bEnded_ = false;
    const Application::ModalRun aRun;
    // The handler's return value is what counts: it replaces whatever EndDialog stored during the
    // run.
    nResult_ = GetDialogHandler().RunModal(*this);
    bInExecute_ = false;
    return nResult_;
}

void ModalDialog::EndDialog(int16_t nResult) {
    nResult_ = nResult;
    bEnded_ = true;
    // The result is recorded above in either case. Only a visible toolkit dialog has an exec to
    // end; under a script the dialog need not be shown, and the recorded result and flag are
    // enough.
    if (auto* pDlg = qobject_cast<QDialog*>(WindowImpl::WidgetOf(this)); pDlg && pDlg->isVisible()) pDlg->done(nResult);
}

// Keeps the handler it replaces. Nested objects must therefore end in the reverse order of their
// making, or one would put back a handler that no longer exists.
ScriptedDialogs::ScriptedDialogs() : pPrevious_(SetDialogHandler(this)) {}

namespace {
// Shared by all ScriptedDialogs objects; null means that no check runs.
ScriptedDialogs::LeftoverCheck fnLeftoverCheck = nullptr;
}

void ScriptedDialogs::SetLeftoverCheck(LeftoverCheck fnCheck) { fnLeftoverCheck = fnCheck; }

ScriptedDialogs::~ScriptedDialogs() {
    // Restored before the check runs, so a dialog opened by the check goes to the previous
    // handler. The check still sees this object's queue and notes, because members are destroyed
    // after the destructor's body.
    SetDialogHandler(pPrevious_);
    if (fnLeftoverCheck) fnLeftoverCheck(*this);
}

// An empty rTextPart fits any text of a box of that kind; otherwise RunBox looks for it anywhere
// in the box's text.
void ScriptedDialogs::ExpectBox(BoxKind eKind, const String& rTextPart, int16_t nAnswer) {
    ScriptedAnswer a;
    a.eKind = ScriptedAnswer::BOX;
    a.eBox = eKind;
    a.aTextPart = rTextPart;
    a.nAnswer = nAnswer;
    aScript_.push_back(std::move(a));
}

// A handler that does not override this answers as if the user had cancelled printing.
bool DialogHandler::RunPrintDialog(Printer&, int32_t&, int32_t&, Window*) { return false; }

void ScriptedDialogs::ExpectPrint(bool bOk, const String& rPdfPath, int32_t nFromPage, int32_t nToPage) {
    ScriptedAnswer a;
    a.eKind = ScriptedAnswer::PRINT;
    a.nAnswer = bOk ? RET_OK : RET_CANCEL;
    // The PDF path travels in the file answer's path; RunPrintDialog makes it the printer's output
    // file.
    a.aFile.aPath = rPdfPath;
    a.nFromPage = nFromPage;
    a.nToPage = nToPage;
    aScript_.push_back(std::move(a));
}

bool ScriptedDialogs::RunPrintDialog(Printer& rPrinter, int32_t& rFrom, int32_t& rTo, Window*) {
    if (!aScript_.empty() && aScript_.front().eKind == ScriptedAnswer::PRINT) {
        const ScriptedAnswer a = aScript_.front();
        aScript_.pop_front();
        // A cancelled print leaves the output file and the caller's page range untouched.
        if (a.nAnswer != RET_OK) return false;
        rPrinter.SetOutputFile(a.aFile.aPath);
        rFrom = a.nFromPage;
        rTo = a.nToPage;
        return true;
    }
    aUnexpected_.push_back(String("print dialog"));
    return false;
}

void ScriptedDialogs::ExpectFile(const FileDialogAnswer& rAnswer) {
    ScriptedAnswer a;
    a.eKind = ScriptedAnswer::FILE;
    a.aFile = rAnswer;
    aScript_.push_back(std::move(a));
}

void ScriptedDialogs::ExpectDialog(uint16_t nResId, int16_t nAnswer, std::function<void(ModalDialog&)> fnFill) {
    ScriptedAnswer a;
    a.eKind = ScriptedAnswer::DIALOG;
    a.nResId = nResId;
    a.nAnswer = nAnswer;
    a.fnFill = std::move(fnFill);
    aScript_.push_back(std::move(a));
}

void ScriptedDialogs::ExpectPopup(uint16_t nResId, uint16_t nSlot, std::function<void(const PopupRequest&)> fnSeen) {
    ScriptedAnswer a;
    a.eKind = ScriptedAnswer::POPUP;
    a.nResId = nResId;
    // The slot passes through the signed answer field and is cast back in RunPopup: 40000 is held
    // as -25536 and comes out as 40000 again.
    a.nAnswer = int16_t(nSlot);
    a.fnSeen = std::move(fnSeen);
    aScript_.push_back(std::move(a));
}

int16_t ScriptedDialogs::RunBox(const BoxRequest& r, Window*) {
    // Noted before any matching, so unexpected boxes are listed as well.
    aShown_.push_back(r.aText);
    if (!aScript_.empty()) {
        // Only the front entry is tried. One that does not fit stays queued and can still answer a
        // later request.
        const ScriptedAnswer& a = aScript_.front();
        if (a.eKind == ScriptedAnswer::BOX && a.eBox == r.eKind &&
            (a.aTextPart.IsEmpty() || r.aText.Search(a.aTextPart) != STRING_NOTFOUND)) {
            // Copied first, because pop_front destroys the entry that a refers to.
            const int16_t n = a.nAnswer;
            aScript_.pop_front();
            return n;
        }
    }
    aUnexpected_.push_back(String("box ") + String(uint16_t(r.eKind)) + ": " + r.aText);
    return RET_CANCEL;
}

FileDialogAnswer ScriptedDialogs::RunFileDialog(const FileDialogRequest& r, Window*) {
    aFiles_.push_back(r);
    if (!aScript_.empty() && aScript_.front().eKind == ScriptedAnswer::FILE) {
        FileDialogAnswer a = aScript_.front().aFile;
        aScript_.pop_front();
        return a;
    }
    aUnexpected_.push_back(String("file dialog: ") + r.aTitle);
    return FileDialogAnswer();
}

int16_t ScriptedDialogs::RunModal(ModalDialog& rDialog) {
    // The answer presses the dialog's button. A dialog whose check refuses
    // the values stays open (after its box); the next entry for the same
    // dialog answers it again, as the user would.
    bool bStayedOpen = false;
    while (!aScript_.empty() && aScript_.front().eKind == ScriptedAnswer::DIALOG &&
           aScript_.front().nResId == rDialog.GetResId()) {
        // Taken off the queue before the dialog is filled and answered, since both can open boxes
        // that need the next entry at the front. A refused input is thus scripted as dialog, box,
        // dialog: the box entry answers the complaint, and the loop then finds the second dialog
        // entry.
        ScriptedAnswer a = std::move(aScript_.front());
        aScript_.pop_front();
        if (a.fnFill) a.fnFill(rDialog);
        // False means the dialog did not end, so the loop looks for another entry with the same
        // resource id.
        if (rDialog.Answer(a.nAnswer)) return rDialog.GetResult();
        bStayedOpen = true;
    }
    // Reached when no entry fitted or when the dialog refused each one that did; the added "stayed
    // open" tells the second case from the first.
    aUnexpected_.push_back(String("dialog ") + String(rDialog.GetResId()) + (bStayedOpen ? " stayed open" : ""));
    return RET_CANCEL;
}

uint16_t ScriptedDialogs::RunPopup(const PopupRequest& r, Window*, const Point&) {
    aPopups_.push_back(r);
    if (!aScript_.empty() && aScript_.front().eKind == ScriptedAnswer::POPUP && aScript_.front().nResId == r.nResId) {
        const ScriptedAnswer a = std::move(aScript_.front());
        aScript_.pop_front();
        // Runs before the slot is checked, so a test can inspect the menu even when its choice
        // turns out not to be choosable.
        if (a.fnSeen) a.fnSeen(r);
        const uint16_t nSlot = uint16_t(a.nAnswer);
        // Slot 0 stands for closing the menu without a choice and needs no check. Another slot
        // must be choosable in the menu as requested; if not, the entry is used up, the mismatch
        // is noted and 0 is returned.
        if (nSlot == 0 || r.IsChoosable(nSlot)) return nSlot;
        aUnexpected_.push_back(String("popup ") + String(r.nResId) + ": slot " + String(nSlot) + " not choosable");
        return 0;
    }
    aUnexpected_.push_back(String("popup ") + String(r.nResId));
    return 0;
}
