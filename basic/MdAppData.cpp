/*
 * Implements the interpreter's default host with message boxes and a small input dialog, and keeps
 * the one MDAPPDATA record of the process. Console output gathers in pendingOutput_ until a line
 * end arrives; each full line then gets a box of its own, and FlushConsole shows the unfinished
 * rest. MdSetHost swaps the host that MdGetHost returns, by pointer, so a host must outlive its
 * installation.
 */
#include "basic/MdAppData.h"

#include <algorithm>

#include "basic/Mondrel.h"
#include "obgui/Application.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"

MDAPPDATA* GETMDAPPDATA() {
    static MDAPPDATA data;
    return &data;
}

namespace {

// The console's input: the prompt as title, one line of text, OK and Cancel.
class MDCONSOLEDIALOG : public ModalDialog {
public:
    explicit MDCONSOLEDIALOG(const String& prompt)
        : ModalDialog(nullptr, RID_MD_CONSOLEDIALOG), edit_(this, 1), ok_(this), cancel_(this) {
        Window::SetText(prompt.IsEmpty() ? String("Eingabe") : prompt);
        edit_.GrabFocus();
        SetLayout(LayoutBox().Add(edit_).AddStretch());
    }
    String GetLine() const { return edit_.GetText(); }

private:
    Edit edit_;
    OKButton ok_;
    CancelButton cancel_;
};

}  // namespace

bool MDHOST::ShowConsoleLine(const String& line) {
    BoxRequest box;
    box.eKind = BOX_INFO;
    box.aText = line;
    box.nButtons = WB_OK_CANCEL | WB_DEF_OK;
    return GetDialogHandler().RunBox(box, nullptr) == RET_OK;
}

void MDHOST::WriteConsole(const String& text) {
    pendingOutput_.append(text.GetStr(), text.Len());
    for (;;) {
        const size_t end = pendingOutput_.find_first_of("\r\n");
        if (end == std::string::npos) return;
        const std::string line = pendingOutput_.substr(0, end);
        // A run of line ends counts as one: "a\r\n\r\nb" shows a and keeps b pending, without a
        // box for the blank line.
        const size_t next = pendingOutput_.find_first_not_of("\r\n", end);
        pendingOutput_.erase(0, next == std::string::npos ? pendingOutput_.size() : next);
        if (!ShowConsoleLine(String(line.data(), uint16_t(std::min<size_t>(line.size(), 0xFFFF))))) {
            // The rest is dropped before the error is raised, so FlushConsole has nothing to show
            // after a Cancel.
            pendingOutput_.clear();
            MONDREL::ERROR(18);
            return;
        }
    }
}

void MDHOST::FlushConsole() {
    if (pendingOutput_.empty()) return;
    // The buffer is emptied before the box opens, so a call that comes in while the box is up does
    // not show the text twice.
    const std::string rest = pendingOutput_;
    pendingOutput_.clear();
    BoxRequest box;
    box.eKind = BOX_INFO;
    box.aText = String(rest.data(), uint16_t(std::min<size_t>(rest.size(), 0xFFFF)));
    GetDialogHandler().RunBox(box, nullptr);
}

bool MDHOST::ReadConsole(const String& prompt, String& line) {
    line = String();
    MDCONSOLEDIALOG dialog(prompt);
    // Anything but 1 counts as Cancel, and line stays the empty text set above.
    if (dialog.Execute() != 1) return false;
    line = dialog.GetLine();
    return true;
}

void MDHOST::SetBusy(bool busy) {
    Window* window = Application::GetAppWindow();
    if (!window) return;
    if (busy) {
        window->CaptureMouse();
        window->SetPointer(POINTER_WAIT);
    } else {
        window->SetPointer(POINTER_ARROW);
        window->ReleaseMouse();
    }
}

void MDHOST::MessageBox(const String& text) {
    BoxRequest box;
    box.eKind = BOX_ERROR;
    box.aText = text;
    GetDialogHandler().RunBox(box, nullptr);
}

namespace {
MDHOST g_defaultHost;
MDHOST* g_host = &g_defaultHost;
}  // namespace

void MdSetHost(MDHOST* host) { g_host = host ? host : &g_defaultHost; }

MDHOST& MdGetHost() { return *g_host; }
