#include "basic/MdInputBox.h"

#include "basic/MdRtlArgs.h"
#include "obgui/Application.h"

OBRTLINPUTBOX::OBRTLINPUTBOX(Window* parent, const String& prompt, const String& title, const String& text,
                             int32_t x, int32_t y)
    : ModalDialog(parent, RID_MD_INPUTBOX), prompt_(this, 1), edit_(this, 2), ok_(this), cancel_(this) {
    Window::SetText(title);
    // The prompt's line ends, whatever they are, show as line breaks.
    String shown = prompt;
    shown.SearchAndReplaceAll(String("\r\n"), String("\n"));
    shown.SearchAndReplaceAll(String("\r"), String("\n"));
    prompt_.SetText(shown);
    edit_.SetText(text);
    edit_.GrabFocus();
    ok_.SetClickHdl([this](PushButton&) {
        result_ = edit_.GetText();
        EndDialog(1);
    });
    SetLayout(LayoutBox().Add(prompt_).AddStretch().Add(edit_));
    // Twips to pixels at 96 dots per inch.
    const Size screen = Application::GetScreenSizePixel();
    if (x >= 0 && y >= 0 && x / 15 < screen.width && y / 15 < screen.height) {
        place_ = Point(x / 15, y / 15);
        placed_ = true;
        SetPosPixel(place_);
    }
}

namespace mdrtl {

// InputBox(prompt[, title[, default[, x, y]]]): the text typed; Cancel
// leaves the result empty.
void InputBox(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    const uint32_t n = Count(p);
    if (n > 4 && n != 6) {
        MONDREL::ERROR(5);
        return;
    }
    const String title = n >= 3 ? Arg(p, 2).GETSTRING() : String();
    const String text = n >= 4 ? Arg(p, 3).GETSTRING() : String();
    const int32_t x = n == 6 ? Arg(p, 4).GETLONG() : -1, y = n == 6 ? Arg(p, 5).GETLONG() : -1;
    OBRTLINPUTBOX dialog(nullptr, Arg(p, 1).GETSTRING(), title, text, x, y);
    Result(p).PUTSTRING(dialog.Execute() ? dialog.GetResult() : String());
}

// MsgBox(prompt[, buttons[, title]]): buttons 0 OK, 1 OK and Cancel, 3 Yes,
// No and Cancel, 4 Yes and No, 5 Retry and Cancel; plus 16 an error, 32 a
// question, 48 a warning, 64 an information; plus 256 the second button,
// 512 the third as the default. The answer: 1 OK, 2 Cancel, 4 Retry, 6 Yes,
// 7 No. Abort, Retry and Ignore (2) have no box here: error 5.
void MsgBox(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    if (Count(p) > 4) {
        MONDREL::ERROR(5);
        return;
    }
    const int32_t style = Count(p) >= 3 && HasArg(p, 2) ? Arg(p, 2).GETLONG() : 0;
    const int32_t buttons = style & 0x0F, icon = style & 0x70, second = style & 0x300;
    BoxRequest box;
    box.aText = Arg(p, 1).GETSTRING();
    if (Count(p) >= 4) box.aTitle = Arg(p, 3).GETSTRING();
    switch (icon) {
    case 0: box.eKind = BOX_MESSAGE; break;
    case 16: box.eKind = BOX_ERROR; break;
    case 32: box.eKind = BOX_QUERY; break;
    case 48: box.eKind = BOX_WARNING; break;
    case 64: box.eKind = BOX_INFO; break;
    default: MONDREL::ERROR(5); return;
    }
    switch (buttons) {
    case 0: box.nButtons = WB_OK | WB_DEF_OK; break;
    case 1: box.nButtons = WB_OK_CANCEL | (second ? WB_DEF_CANCEL : WB_DEF_OK); break;
    case 3: box.nButtons = WB_YES_NO_CANCEL | (second == 256 ? WB_DEF_NO : second == 512 ? WB_DEF_CANCEL : WB_DEF_YES); break;
    case 4: box.nButtons = WB_YES_NO | (second ? WB_DEF_NO : WB_DEF_YES); break;
    case 5: box.nButtons = WB_RETRY_CANCEL | (second ? WB_DEF_CANCEL : WB_DEF_RETRY); break;
    default: MONDREL::ERROR(5); return;
    }
    const int16_t answer = GetDialogHandler().RunBox(box, nullptr);
    int16_t code = 2;
    switch (answer) {
    case RET_OK: code = 1; break;
    case RET_YES: code = 6; break;
    case RET_NO: code = 7; break;
    case RET_RETRY: code = 4; break;
    default: code = buttons == 4 ? 7 : 2; break;  // closed: Cancel (No where there is none)
    }
    Result(p).PUTINTEGER(code);
}

}  // namespace mdrtl
