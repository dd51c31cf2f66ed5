// Typing into cells: key sequences fed to the input controller over a table
// view, as a user types, edits in the cell or in the input line, picks
// references and ends with Enter, Escape or a cursor key. Each byte pair is
// one step: a printable first byte (below 0x80) types that character (the
// second byte repeats it up to 3 times); otherwise the first byte picks a key
// or an action (Enter, matrix Enter, Cancel, a mode, the cursor on another
// cell, a reference picked, text inserted) and the second its modifiers and
// argument. Every message box is answered. Whatever the keys, the input
// must end, and the document stay readable.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/TxAddress.h"
#include "core/TxDocument.h"
#include "formula/TxFormulaEngine.h"
#include "obgui/DialogSeam.h"
#include "obgui/Window.h"
#include "rtools/String.h"
#include "textengine/EditTextObject.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"

namespace {

// The view shell as the controller sees it: "InputLineEnter" puts the input
// into the document as the shell does.
class Host final : public TxInputHost {
public:
    explicit Host(TxDocument* pDoc) : pDoc_(pDoc), aFrame_(nullptr), aView_(&aFrame_, pDoc) {
        aFrame_.SetSizePixel(Size(640, 400));
        aView_.LayoutWindows(Point(0, 0), Size(640, 400));
    }
    TxDocument* GetDocument() override { return pDoc_; }
    TxTabView* GetTabView() override { return &aView_; }
    void ExecuteEnter(bool, const TxInputState& rState) override {
        const TxAddress& p = rState.aCursor;
        if (rState.pObject)
            aView_.EnterEditCell(p.GetCol(), p.GetRow(), p.GetTab(), *rState.pObject);
        else
            aView_.EnterData(p.GetCol(), p.GetRow(), p.GetTab(), rState.aText);
    }
    void MoveCursorEnter(bool) override {}
    bool ShellKeyInput(const KeyEvent&) override { return true; }
    Window* GetDialogParent() override { return &aFrame_; }
    Window& GetFrame() { return aFrame_; }

private:
    TxDocument* pDoc_;
    Window aFrame_;
    TxTabView aView_;
};

constexpr uint16_t kKeys[] = {KEY_RETURN, KEY_ESCAPE, KEY_TAB,    KEY_BACKSPACE, KEY_DELETE, KEY_INSERT,
                              KEY_DOWN,   KEY_UP,     KEY_LEFT,   KEY_RIGHT,     KEY_HOME,   KEY_END,
                              KEY_PAGEUP, KEY_PAGEDOWN, KEY_F1 + 1, KEY_F1 + 3,  KEY_ADD,    KEY_SUBTRACT,
                              KEY_EQUAL,  KEY_COMMA,  KEY_POINT,  KEY_SPACE,     KEY_A,      KEY_Z};

void MoveTo(TxInputController& rInput, TxDocument& rDoc, uint16_t c, uint16_t r, uint16_t t) {
    String aText;
    rDoc.GetInputString(c, r, t, aText);
    const TxInputState aState(TxAddress(c, r, t), TxAddress(c, r, t), TxAddress(c, r, t), aText);
    rInput.StateChanged(&aState);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    TxInstallFormulaEngine();
    ScriptedDialogs aBoxes;  // every box is answered and recorded
    auto pDoc = std::make_unique<TxDocument>();
    pDoc->MakeTable(0);
    pDoc->MakeTable(1);
    pDoc->SetValue(0, 0, 0, 1.5);
    pDoc->SetString(1, 0, 0, String("Text"));
    pDoc->SetString(2, 0, 0, String("=A1*2"));
    {
        Host aHost(pDoc.get());
        TxInputController aInput(&aHost.GetFrame());
        aInput.SetHost(&aHost);
        MoveTo(aInput, *pDoc, 0, 1, 0);
        for (size_t i = 0; i + 1 < size; i += 2) {
            const uint8_t a = data[i], b = data[i + 1];
            if (a < 0x80) {
                if (a < 0x20) continue;
                KeyEvent e;
                e.cCharCode = char(a);
                for (int k = 0; k <= b % 3; ++k) aInput.KeyInput(e);
                continue;
            }
            const uint16_t mods = uint16_t((b & 7) << 12);
            switch (a & 0x0F) {
            case 0:
                aInput.Enter(b & 1);
                break;
            case 1:
                aInput.Cancel();
                break;
            case 2:
                aInput.SetMode(b % 4);
                break;
            case 3:
                MoveTo(aInput, *pDoc, b % 8, (b >> 3) % 8, (b >> 6) & 1);
                break;
            case 4:
                aInput.SetReference(b % 4, b % 5, 0, b % 6, b % 9, (b >> 7) & 1, pDoc.get(), b & 8);
                break;
            case 5:
                aInput.InsertText(String("=SUMME("));
                break;
            case 6:
                aInput.SetInputSelection(b % 16, (b >> 4) % 16);
                break;
            default: {
                KeyEvent e;
                e.nCode = uint16_t(kKeys[(a >> 4 | (a & 0x0F) << 3) % (sizeof kKeys / sizeof kKeys[0])] | mods);
                aInput.KeyInput(e);
                break;
            }
            }
        }
        aInput.Enter(false);
        if (aInput.GetMode() != 0) aInput.Cancel();
        aInput.SetHost(nullptr);
    }
    String s;
    for (uint16_t t = 0; t < 2; ++t)
        for (uint16_t c = 0; c < 8; ++c)
            for (uint16_t r = 0; r < 8; ++r) pDoc->GetString(c, r, t, s);
    return 0;
}
