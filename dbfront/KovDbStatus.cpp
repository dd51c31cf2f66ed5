/*
 * Records how a database operation ended and shows failures to the user. A caller fills a status
 * with Set or SetMessage, and KovShowDbStatus runs the status dialog for it unless the code counts
 * as no error. That dialog copies what it shows out of the status in its constructor and opens the
 * second dialog with the driver's text from its button. Copying and comparing share one rule about
 * which codes carry a message, so a copy compares equal to its source.
 */
#include "dbfront/KovDbStatus.h"

#include "dbfront/KovResources.h"

namespace {
bool KeepsMessage(uint16_t nCode) { return nCode == KOV_STATUS_INFO || nCode == KOV_STATUS_ERROR; }
bool HasTexts(uint16_t nVrnCode) { return nVrnCode == VRN_SUCCESS_WITH_INFO || nVrnCode == VRN_ERROR; }
}  // namespace

// The in-class defaults apply first and the assignment then filters, so a copied and an assigned
// status drop the same parts.
KovDbStatus::KovDbStatus(const KovDbStatus& rOther) { *this = rOther; }

KovDbStatus& KovDbStatus::operator=(const KovDbStatus& rOther) {
    if (this == &rOther) return *this;
    nCode_ = rOther.nCode_;
    nMessageId_ = rOther.nMessageId_;
    // The id is copied for every code but the text is not: a copy of a status with code 20 and a
    // message id keeps the id and has an empty text.
    aMessage_ = KeepsMessage(nCode_) ? rOther.aMessage_ : String();
    bHasDetail_ = rOther.bHasDetail_;
    aDetail_ = bHasDetail_ ? rOther.aDetail_ : VrnStatus();
    return *this;
}

bool KovDbStatus::operator==(const KovDbStatus& rOther) const {
    if (!KeepsMessage(nCode_)) return nCode_ == rOther.nCode_;
    // The detail itself is not compared, so two failures with the same message but different
    // driver states are equal.
    return nCode_ == rOther.nCode_ && nMessageId_ == rOther.nMessageId_ && aMessage_ == rOther.aMessage_ &&
           bHasDetail_ == rOther.bHasDetail_;
}

void KovDbStatus::Set(uint16_t nCode, uint16_t nMessageId) {
    nCode_ = nCode;
    nMessageId_ = nMessageId;
    aMessage_ = nMessageId ? KovResString(nMessageId) : String();
    bHasDetail_ = false;
    aDetail_ = VrnStatus();
}

void KovDbStatus::SetMessage(uint16_t nCode, const VrnStatus& rStatus, uint16_t nMessageId) {
    nCode_ = nCode;
    nMessageId_ = nMessageId;
    aMessage_ = KovResString(nMessageId);
    bHasDetail_ = true;
    aDetail_ = rStatus;
}

KovModalDialog::KovModalDialog(Window* pParent, uint16_t nResId) : ModalDialog(pParent, nResId) {
    SetText(KovResString(nResId));
}

String KovModalDialog::GetResText(uint16_t nNumber) const { return KovResListString(GetResId(), nNumber); }

KovDbStatusDialog::KovDbStatusDialog(Window* pParent, const KovDbStatus& rStatus)
    : KovModalDialog(pParent, RID_KOV_STATUS_DIALOG),
      aTexts_{{this, 1}, {this, 2}, {this, 3}, {this, 4}, {this, 5},
              {this, 6}, {this, 7}, {this, 8}, {this, 9}, {this, 10}},
      aFrame_(this, 1),
      aOk_(this, 1),
      aDetailsButton_(this, 11) {
    const VrnStatus& rDetail = rStatus.GetDetail();
    const bool bTexts = HasTexts(rDetail.GetCode());
    const String aValues[5] = {
        rStatus.GetCode() == KOV_STATUS_INFO || rStatus.GetCode() == KOV_STATUS_ERROR ? rStatus.GetMessage() : String(),
        VrnStatus::GetCodeName(rDetail.GetCode()),
        bTexts ? rDetail.GetState() : String(),
        bTexts ? String().AppendNumber(rDetail.GetNumber()) : String("0"),
        bTexts ? rDetail.GetMessage() : String(),
    };
    LayoutBox aForm(LayoutBox::FORM);
    for (uint16_t i = 0; i < 5; ++i) {
        // Control ids start at 1 and the array at 0: pass 0 fills label 1 and value 2, pass 4
        // label 9 and value 10.
        aTexts_[2 * i].SetText(GetResText(uint16_t(2 * i + 1)));
        aTexts_[2 * i + 1].SetText(aValues[i]);
        aForm.Add(aTexts_[2 * i]).Add(aTexts_[2 * i + 1]);
    }
    aFrame_.SetText(GetResText(12));
    aDetailsButton_.SetText(GetResText(11));
    aDetails_ = bTexts ? rDetail.GetDetails() : String();
    // The handler runs after the constructor has returned, so it reads the text from the member
    // and not from rDetail.
    aDetailsButton_.SetClickHdl([this](PushButton&) { KovDbStatusDetailsDialog(this, aDetails_).Execute(); });
    SetLayout(LayoutBox().Add(aFrame_, std::move(aForm)).Add(LayoutBox(LayoutBox::ROW).Add(aDetailsButton_).AddStretch()));
}

String KovDbStatusDialog::GetShownText(uint16_t nId) const {
    return nId >= 1 && nId <= 10 ? aTexts_[nId - 1].GetText() : String();
}

KovDbStatusDetailsDialog::KovDbStatusDetailsDialog(Window* pParent, const String& rText)
    : KovModalDialog(pParent, RID_KOV_STATUS_DETAILS),
      aFrame_(this, 1),
      aText_(this, 2, WB_READONLY),
      aOk_(this, 1),
      aCancel_(this, 2) {
    aFrame_.SetText(GetResText(12));
    aText_.SetText(rText);
    SetLayout(LayoutBox().Add(aFrame_, LayoutBox().Add(aText_)));
}

void KovShowDbStatus(Window* pParent, const KovDbStatus& rStatus) {
    if (!rStatus.IsError()) return;
    KovDbStatusDialog(pParent, rStatus).Execute();
}
