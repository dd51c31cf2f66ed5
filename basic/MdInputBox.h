// The dialogs of BASIC programs: the input box (OBRTLINPUTBOX) of InputBox,
// a prompt, one line of text, OK and Cancel, and the message boxes of
// MsgBox. Both run through the dialog seam (obgui/DialogSeam.h).
#pragma once

#include <cstdint>

#include "obgui/Controls.h"
#include "rtools/String.h"

constexpr uint16_t RID_MD_INPUTBOX = 14100;

class OBRTLINPUTBOX : public ModalDialog {
public:
    // x and y in twips (1/1440 inch) from the screen's top left; -1 (or a
    // place off the screen) centres the dialog.
    OBRTLINPUTBOX(Window* parent, const String& prompt, const String& title, const String& text, int32_t x,
                  int32_t y);

    // The text typed, once OK ended the dialog.
    const String& GetResult() const { return result_; }
    // Where the dialog was put; false when it is centred.
    bool GetPlace(Point& place) const {
        place = place_;
        return placed_;
    }

private:
    FixedText prompt_;
    Edit edit_;
    OKButton ok_;
    CancelButton cancel_;
    String result_;
    Point place_;
    bool placed_ = false;
};
