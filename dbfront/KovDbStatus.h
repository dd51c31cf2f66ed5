// The outcome of a database document's last operation, and the dialogs that
// show it.
//
// Codes of the front end: 20 success, 23 error (21 is kept like 23 where
// messages are kept). After a failure the status holds the connection
// layer's full status as its detail (its code, state, message, number and
// details, vrnconn/VrnStatus.h). Statuses set with Set carry no detail: the
// detail's code is 10 (success).
#pragma once

#include <cstdint>

#include "obgui/Controls.h"
#include "obgui/MessageBox.h"
#include "rtools/String.h"
#include "vrnconn/VrnStatus.h"

enum KovStatusCode : uint16_t {
    KOV_STATUS_OK = 20,
    KOV_STATUS_INFO = 21,
    KOV_STATUS_ERROR = 23,
};

class KovDbStatus {
public:
    KovDbStatus() = default;
    // A copy keeps the message only for codes 21 and 23, and the detail only
    // when there is one (otherwise its detail code is 10).
    KovDbStatus(const KovDbStatus& rOther);
    KovDbStatus& operator=(const KovDbStatus& rOther);
    // Codes 21 and 23: code, message id, message and has-detail agree; any
    // other code: the codes agree.
    bool operator==(const KovDbStatus& rOther) const;

    // The code and the message of the resource (none for id 0), no detail.
    void Set(uint16_t nCode, uint16_t nMessageId = 0);
    // The code, the message of the resource, and the connection layer's
    // status as the detail.
    void SetMessage(uint16_t nCode, const VrnStatus& rStatus, uint16_t nMessageId);

    uint16_t GetCode() const { return nCode_; }
    uint16_t GetMessageId() const { return nMessageId_; }
    const String& GetMessage() const { return aMessage_; }
    const VrnStatus& GetDetail() const { return aDetail_; }
    bool HasDetail() const { return bHasDetail_; }
    bool IsError() const { return nCode_ != KOV_STATUS_OK && nCode_ != KOV_STATUS_INFO; }

private:
    uint16_t nCode_ = KOV_STATUS_OK;
    uint16_t nMessageId_ = 0;
    String aMessage_;
    VrnStatus aDetail_;
    bool bHasDetail_ = false;
};

// A modal dialog of the front end: its title is the string of its resource
// id, its control texts the entries of the list of that id.
class KovModalDialog : public ModalDialog {
public:
    KovModalDialog(Window* pParent, uint16_t nResId);
    String GetResText(uint16_t nNumber) const;
};

// The status of a database operation (dialog 15504): the front end's
// message, the name of the connection layer's code, its state, number and
// message; Details... shows the driver's messages.
class KovDbStatusDialog : public KovModalDialog {
public:
    KovDbStatusDialog(Window* pParent, const KovDbStatus& rStatus);
    // The even texts 2..10 as shown (for tests and the details button).
    String GetShownText(uint16_t nId) const;
    const String& GetDetailsText() const { return aDetails_; }

private:
    FixedText aTexts_[10];  // ids 1..10: labels (odd) and values (even)
    GroupBox aFrame_;
    OKButton aOk_;
    PushButton aDetailsButton_;
    String aDetails_;
};

// The driver's messages of a status (dialog 15501).
class KovDbStatusDetailsDialog : public KovModalDialog {
public:
    explicit KovDbStatusDetailsDialog(Window* pParent, const String& rText = String());
    const String& GetShownText() const { return aText_.GetText(); }

private:
    GroupBox aFrame_;
    MultiLineEdit aText_;
    OKButton aOk_;
    CancelButton aCancel_;
};

// Shows the status in its dialog, unless the front-end code is 20 or 21.
void KovShowDbStatus(Window* pParent, const KovDbStatus& rStatus);
