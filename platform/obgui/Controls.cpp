/*
 * Wraps Qt widgets as the controls of the program's dialogs. Each control keeps its own state,
 * such as text, check mark, value or entries, and copies it into its widget through a Show method.
 * User actions come the other way: a toolkit signal calls a method such as Click, Select or
 * ChangeValue, which updates the state, shows it and then runs the program's handler. The Show
 * methods block the widget's signals while they write, so a change by the program does not come
 * back as a user's. Controls register with the nearest ModalDialog above them, and this order of
 * creation decides the radio groups. LayoutBox only describes an arrangement; SetLayout turns it
 * into Qt layouts once the controls exist.
 */
#include "obgui/Controls.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QEvent>
#include <QtCore/QLocale>
#include <QtCore/QSignalBlocker>
#include <QtGui/QPixmap>
#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextDocument>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include "obgui/GuiApplication.h"
#include "obgui/WindowImpl.h"

namespace {

QString ToQ(const String& r) { return QString::fromStdString(r.ToUtf8()); }
String FromQ(const QString& r) { return String::FromUtf8(r.toStdString()); }

// "~" marks the mnemonic letter in the program's texts, "&" in the toolkit's.
QString ToMnemonic(const String& r) {
    QString a = ToQ(r);
    // Doubling comes first; the other way round it would also double the "&" just made from "~".
    // "A&B ~C" becomes "A&&B &C".
    a.replace(QLatin1Char('&'), QStringLiteral("&&"));
    a.replace(QLatin1Char('~'), QLatin1Char('&'));
    return a;
}
// For texts shown without a marked letter: "~Name" becomes "Name".
QString WithoutMnemonic(const String& r) { return ToQ(r).remove(QLatin1Char('~')); }

// Calls back when its widget takes the focus.
class FocusInFilter final : public QObject {
public:
    // The parent owns the filter, so a filter made with its widget as parent goes with that
    // widget.
    FocusInFilter(QObject* pParent, std::function<void()> fn) : QObject(pParent), fn_(std::move(fn)) {}
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        // The callback runs before the widget handles the event, which then goes on to the widget
        // as usual.
        if (pEvent->type() == QEvent::FocusIn) fn_();
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    std::function<void()> fn_;
};

// Makes the toolkit widget W under the parent's widget, for the base class constructor to take
// over. The application has to be there first, because Qt cannot make a widget without one. Extra
// arguments go before the parent in W's constructor.
template <class W, class... A>
std::unique_ptr<WindowImpl> MakeImpl(Window* pParent, A&&... aArgs) {
    EnsureGuiApplication();
    NoteWindowMade();
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    pImpl->pWidget = new W(std::forward<A>(aArgs)..., WindowImpl::WidgetOf(pParent));
    return pImpl;
}

// Null when there is no widget or it is of another class. The list box uses the second case to
// tell its two forms apart.
template <class W>
W* WidgetAs(const Window& r) {
    return qobject_cast<W*>(WindowImpl::WidgetOf(&r));
}

// The scale of a number kept with n decimals: n = 2 gives 100. An int64_t has room for n up to 18.
int64_t Power10(uint16_t n) {
    int64_t p = 1;
    while (n--) p *= 10;
    return p;
}

// Rounds a / b to the nearest whole number, halves away from zero.
int64_t RoundDiv(__int128 a, __int128 b) {
    // With b positive, the sign of a alone decides the direction of rounding: 7 / 2 gives (7 + 1)
    // / 2 = 4, and -7 / 2 gives (-7 - 1) / 2 = -4.
    if (b < 0) a = -a, b = -b;
    const __int128 q = (a >= 0 ? a + b / 2 : a - b / 2) / b;
    return int64_t(q);
}

// Twips per unit as a fraction (num / den): 1440 twips are an inch, 25.4 mm.
struct UnitFactor {
    int64_t nNum, nDen;
    const char* pText;
};
// The factors are exact fractions: a millimetre is 1440 / 25.4 = 7200 / 127 twips. FUNIT_NONE
// counts like a twip but has no text.
UnitFactor FactorOf(FieldUnit e) {
    switch (e) {
    case FUNIT_MM:
        return {7200, 127, "mm"};
    case FUNIT_CM:
        return {72000, 127, "cm"};
    case FUNIT_INCH:
        return {1440, 1, "\""};
    case FUNIT_POINT:
        return {20, 1, "pt"};
    case FUNIT_TWIP:
        return {1, 1, "Twips"};
    case FUNIT_NONE:
        break;
    }
    return {1, 1, ""};
}

// A value of nFromDigits decimals in one unit as a value of nToDigits
// decimals in another.
int64_t ConvertScaled(int64_t n, FieldUnit eFrom, uint16_t nFromDigits, FieldUnit eTo, uint16_t nToDigits) {
    const UnitFactor f = FactorOf(eFrom), t = FactorOf(eTo);
    // Everything is multiplied out in 128 bits and divided once, so the result is rounded a single
    // time. 1440 twips to millimetres with one decimal: 1440 * 127 * 10 / 7200 = 254, which is
    // 25.4 mm.
    return RoundDiv(__int128(n) * f.nNum * t.nDen * Power10(nToDigits),
                    __int128(f.nDen) * t.nNum * Power10(nFromDigits));
}

// A list as tall as its minimum (eight lines), not the toolkit's taller
// default, so that a dialog with two lists stays compact.
class ListWidget final : public QListWidget {
public:
    explicit ListWidget(QWidget* pParent) : QListWidget(pParent) {}
    QSize sizeHint() const override { return minimumSize(); }
};

}  // namespace

// ---- Control

Control::Control(Window* pParent, uint16_t nId, uint32_t nStyle, std::unique_ptr<WindowImpl> pImpl)
    : Window(pParent, nStyle, std::move(pImpl)), nId_(nId) {
    // The walk goes through all the parents, so a control on a tab page also finds the dialog
    // around the tabs. Without a dialog above it, the control stays unregistered.
    for (Window* p = pParent; p; p = p->GetParent())
        if (auto* pDialog = dynamic_cast<ModalDialog*>(p)) {
            pDialog_ = pDialog;
            // Controls stand here in the order of their creation. RadioButton::GetGroup reads its
            // groups from that order, so moving a control's creation can change a group.
            pDialog->aControls_.push_back(this);
            break;
        }
}

// Takes the control out of the dialog's list and focus note, which would otherwise point to a dead
// object. This uses the dialog, so as long as pDialog_ is set the dialog must outlive the control.
Control::~Control() {
    if (!pDialog_) return;
    auto& r = pDialog_->aControls_;
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    if (pDialog_->pFocus_ == this) pDialog_->pFocus_ = nullptr;
}

// ShowText is virtual: the derived control decides how the stored text gets to its widget. No
// modify handler is called from here.
void Control::SetText(const String& rText) {
    aText_ = rText;
    ShowText();
}

void Control::ShowText() {}

void Control::GrabFocus() {
    // Noted first, so that the focus event it brings runs no user handler.
    if (pDialog_) pDialog_->pFocus_ = this;
    Window::GrabFocus();
}

// ---- texts and frames

FixedText::FixedText(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QLabel>(pParent)) {}
FixedText::~FixedText() = default;
void FixedText::ShowText() {
    if (auto* p = WidgetAs<QLabel>(*this)) p->setText(WithoutMnemonic(GetText()));
}

GroupBox::GroupBox(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QGroupBox>(pParent)) {}
GroupBox::~GroupBox() = default;
void GroupBox::ShowText() {
    if (auto* p = WidgetAs<QGroupBox>(*this)) p->setTitle(WithoutMnemonic(GetText()));
}

// ---- buttons

PushButton::PushButton(Window* pParent, uint16_t nId, ButtonKind eKind)
    : Control(pParent, nId, 0, MakeImpl<QPushButton>(pParent)), eKind_(eKind) {
    QPushButton* p = WidgetAs<QPushButton>(*this);
    // Only the OK button answers the Enter key; the others wait for a click.
    p->setAutoDefault(false);
    p->setDefault(eKind == BUTTON_OK);
    QObject::connect(p, &QPushButton::clicked, [this] { Click(); });
    // A help button stays disabled until SetClickHdl gives it something to do.
    if (eKind == BUTTON_HELP) Enable(false);
}
PushButton::~PushButton() = default;

// -1 stands for a button that ends no dialog; Click tests for it.
int16_t PushButton::GetEndCode() const {
    return eKind_ == BUTTON_OK ? int16_t(RET_OK) : eKind_ == BUTTON_CANCEL ? int16_t(RET_CANCEL) : int16_t(-1);
}

void PushButton::SetClickHdl(std::function<void(PushButton&)> fn) {
    fnClick_ = std::move(fn);
    // An empty function disables the help button again.
    if (eKind_ == BUTTON_HELP) Enable(bool(fnClick_));
}

// A handler replaces the default action: a button that has one does not end the dialog by itself,
// and its handler has to call EndDialog if the dialog should close.
void PushButton::Click() {
    if (!IsEnabled()) return;
    if (fnClick_)
        fnClick_(*this);
    else if (GetDialog() && GetEndCode() >= 0)
        GetDialog()->EndDialog(GetEndCode());
}

void PushButton::ShowText() {
    if (auto* p = WidgetAs<QPushButton>(*this)) p->setText(ToMnemonic(GetText()));
}

OKButton::OKButton(Window* pParent, uint16_t nId) : PushButton(pParent, nId, BUTTON_OK) { SetText(String("OK")); }
CancelButton::CancelButton(Window* pParent, uint16_t nId) : PushButton(pParent, nId, BUTTON_CANCEL) {
    SetText(String("Abbrechen"));
}
HelpButton::HelpButton(Window* pParent, uint16_t nId) : PushButton(pParent, nId, BUTTON_HELP) {
    SetText(String("Hilfe"));
}

RadioButton::RadioButton(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QRadioButton>(pParent)) {
    QRadioButton* p = WidgetAs<QRadioButton>(*this);
    // The groups are this class's (the toolkit's follow the widget parents).
    p->setAutoExclusive(false);
    QObject::connect(p, &QRadioButton::clicked, [this] { Click(); });
}
RadioButton::~RadioButton() = default;

// A button with WB_GROUP starts a new group, which runs to the next such button; controls of other
// kinds in between do not end it. With A (WB_GROUP), B, C (WB_GROUP), D, the group of B is A and
// B: C ends the search because B has been found. For D the list is cleared at C and gives C and D.
// Outside a dialog a button is a group of its own.
std::vector<RadioButton*> RadioButton::GetGroup() const {
    if (!GetDialog()) return {const_cast<RadioButton*>(this)};
    std::vector<RadioButton*> aGroup;
    bool bMine = false;
    for (Control* p : GetDialog()->GetControls()) {
        auto* pRadio = dynamic_cast<RadioButton*>(p);
        if (!pRadio) continue;
        if (pRadio->GetStyle() & WB_GROUP) {
            if (bMine) break;
            aGroup.clear();
        }
        aGroup.push_back(pRadio);
        if (pRadio == this) bMine = true;
    }
    return aGroup;
}

// Checking takes the mark from the rest of the group. Unchecking touches this button alone, so a
// group can be left with none checked. No click handler runs.
void RadioButton::Check(bool bCheck) {
    if (bCheck)
        for (RadioButton* p : GetGroup())
            if (p != this && p->bChecked_) {
                p->bChecked_ = false;
                p->ShowCheck();
            }
    bChecked_ = bCheck;
    ShowCheck();
}

void RadioButton::Click() {
    if (!IsEnabled()) {
        // The widget may have changed its mark with the click; this puts the stored state back.
        ShowCheck();
        return;
    }
    // With the toolkit's exclusiveness off, a click on the checked button unchecks the widget.
    // Check(true) brings the mark back, so a click cannot leave the group empty. The handler runs
    // for such a click too.
    Check(true);
    if (fnClick_) fnClick_(*this);
}

void RadioButton::ShowCheck() {
    if (auto* p = WidgetAs<QRadioButton>(*this)) {
        const QSignalBlocker aBlock(p);
        p->setChecked(bChecked_);
    }
}

void RadioButton::ShowText() {
    if (auto* p = WidgetAs<QRadioButton>(*this)) p->setText(ToMnemonic(GetText()));
}

CheckBox::CheckBox(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QCheckBox>(pParent)) {
    QObject::connect(WidgetAs<QCheckBox>(*this), &QCheckBox::clicked, [this] { Click(); });
}
CheckBox::~CheckBox() = default;

void CheckBox::Check(bool bCheck) {
    eState_ = bCheck ? STATE_CHECK : STATE_NOCHECK;
    ShowCheck();
}

void CheckBox::EnableTriState(bool bEnable) {
    bTriState_ = bEnable;
    // Without the third state a "don't know" has no meaning and falls back to unchecked.
    if (!bEnable && eState_ == STATE_DONTKNOW) eState_ = STATE_NOCHECK;
    if (auto* p = WidgetAs<QCheckBox>(*this)) p->setTristate(bEnable);
    ShowCheck();
}

// STATE_DONTKNOW is taken only after EnableTriState(true); before that it becomes unchecked.
void CheckBox::SetState(TriState eState) {
    eState_ = eState == STATE_DONTKNOW && !bTriState_ ? STATE_NOCHECK : eState;
    ShowCheck();
}

void CheckBox::Click() {
    if (!IsEnabled()) {
        ShowCheck();
        return;
    }
    // A click leads from unchecked or "don't know" to checked, and from checked to unchecked, so
    // the third state comes only from the program. The toolkit's own cycle would go from unchecked
    // to partially checked; ShowCheck overrides that.
    Check(eState_ != STATE_CHECK);
    if (fnClick_) fnClick_(*this);
}

void CheckBox::ShowCheck() {
    if (auto* p = WidgetAs<QCheckBox>(*this)) {
        const QSignalBlocker aBlock(p);
        p->setCheckState(eState_ == STATE_CHECK     ? Qt::Checked
                         : eState_ == STATE_DONTKNOW ? Qt::PartiallyChecked
                                                     : Qt::Unchecked);
    }
}

void CheckBox::ShowText() {
    if (auto* p = WidgetAs<QCheckBox>(*this)) p->setText(ToMnemonic(GetText()));
}

// ---- edits

Edit::Edit(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QLineEdit>(pParent)) {
    QLineEdit* p = WidgetAs<QLineEdit>(*this);
    p->setMaxLength(nMaxLen_);
    if (nStyle & WB_PASSWORD) p->setEchoMode(QLineEdit::Password);
    if (nStyle & WB_READONLY) p->setReadOnly(true);
    p->setMinimumWidth(p->fontMetrics().averageCharWidth() * 24);
    // textEdited reports the user's editing and not setText, so the modify handler stays silent
    // when the program sets the text.
    QObject::connect(p, &QLineEdit::textEdited, [this](const QString& r) {
        TakeText(FromQ(r));
        if (fnModify_) fnModify_(*this);
    });
    p->installEventFilter(new FocusInFilter(p, [this] { Focus(); }));
}
Edit::~Edit() = default;

// Runs the get-focus handler when the focus comes from another control of the dialog. GrabFocus
// can bring a further focus event, which leads back here through the filter; bInFocus_ stops that
// round.
void Edit::Focus() {
    if (bInFocus_) return;
    bInFocus_ = true;
    // Read before GrabFocus, which notes this control as the dialog's focus and would make the
    // comparison always equal. Focus returning to the same control, for example with the window,
    // counts as nothing new.
    const bool bNew = !GetDialog() || GetDialog()->GetFocusControl() != this;
    GrabFocus();
    if (bNew && fnGetFocus_) fnGetFocus_(*this);
    bInFocus_ = false;
}

// A length of 0 is taken as 1. A longer text already in the field is cut to the new length.
void Edit::SetMaxTextLen(uint16_t nLen) {
    nMaxLen_ = nLen ? nLen : 1;
    if (auto* p = WidgetAs<QLineEdit>(*this)) p->setMaxLength(nMaxLen_);
    if (GetText().Len() > nMaxLen_) Control::SetText(GetText().Copy(0, nMaxLen_));
}

void Edit::SetText(const String& rText) { Control::SetText(rText.Copy(0, nMaxLen_)); }

// Acts as the user replacing the whole text: a disabled or read-only field refuses it, and the
// modify handler runs even when the text is the same as before.
void Edit::Type(const String& rText) {
    if (!IsEnabled() || (GetStyle() & WB_READONLY)) return;
    SetText(rText);
    if (fnModify_) fnModify_(*this);
}

void Edit::ShowText() {
    if (auto* p = WidgetAs<QLineEdit>(*this)) {
        const QSignalBlocker aBlock(p);
        p->setText(ToQ(GetText()));
    }
}

MultiLineEdit::MultiLineEdit(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QPlainTextEdit>(pParent)) {
    QPlainTextEdit* p = WidgetAs<QPlainTextEdit>(*this);
    if (nStyle & WB_READONLY) p->setReadOnly(true);
    // The Tab key moves on to the next control instead of putting a tab into the text.
    p->setTabChangesFocus(true);
    p->setMinimumSize(p->fontMetrics().averageCharWidth() * 40, p->fontMetrics().lineSpacing() * 6);
    // Unlike a QLineEdit's textEdited, textChanged also reports texts set by the program. ShowText
    // therefore has to block it.
    QObject::connect(p, &QPlainTextEdit::textChanged, [this] {
        if (auto* q = WidgetAs<QPlainTextEdit>(*this)) TakeText(FromQ(q->toPlainText()));
        if (fnModify_) fnModify_(*this);
    });
}
MultiLineEdit::~MultiLineEdit() = default;

void MultiLineEdit::Type(const String& rText) {
    if (!IsEnabled() || (GetStyle() & WB_READONLY)) return;
    SetText(rText);
    if (fnModify_) fnModify_(*this);
}

void MultiLineEdit::ShowText() {
    if (auto* p = WidgetAs<QPlainTextEdit>(*this)) {
        // Without the block setPlainText would run the modify handler, and Type would run it
        // twice. Only the editor's signals stop; the document still tells the highlighter of the
        // new text.
        const QSignalBlocker aBlock(p);
        p->setPlainText(ToQ(GetText()));
    }
}

namespace {

// The line colours of a MultiLineEdit, applied by the toolkit to each line
// as it changes.
class LineColorHighlighter final : public QSyntaxHighlighter {
public:
    LineColorHighlighter(QTextDocument* pDoc, MultiLineEdit::LineColors fn)
        : QSyntaxHighlighter(pDoc), fn_(std::move(fn)) {}

protected:
    // Called with one line, without its line end. Spans name their first and last character, both
    // included, and are cut to the line: a span 3..9 on a line of 5 characters colours min(9, 4) -
    // 3 + 1 = 2 characters from position 3. A span starting past the end is left out. Where spans
    // overlap, the later one wins.
    void highlightBlock(const QString& rText) override {
        const int n = int(rText.size());
        for (const TextColorSpan& r : fn_(FromQ(rText))) {
            if (r.nFirst >= n || r.nLast < r.nFirst) continue;
            QTextCharFormat aFormat;
            aFormat.setForeground(QColor(r.aColor.GetRed(), r.aColor.GetGreen(), r.aColor.GetBlue()));
            setFormat(r.nFirst, std::min<int>(r.nLast, n - 1) - r.nFirst + 1, aFormat);
        }
    }

private:
    MultiLineEdit::LineColors fn_;
};

}  // namespace

// The function is kept for GetLineColors as well as given to the highlighter. The old highlighter
// goes first, so two do not colour the same document; an empty function just takes the colours
// away. The document owns the new one.
void MultiLineEdit::SetLineColors(LineColors fn) {
    fnColors_ = fn;
    if (auto* p = WidgetAs<QPlainTextEdit>(*this)) {
        for (auto* pOld : p->document()->findChildren<LineColorHighlighter*>()) delete pOld;
        if (fn) new LineColorHighlighter(p->document(), std::move(fn));
    }
}

// Asks the colour function afresh about the stored text, not the widget, so the answer does not
// depend on what has been painted. A line past the end has no spans.
std::vector<TextColorSpan> MultiLineEdit::GetLineColors(uint16_t nLine) const {
    if (!fnColors_) return {};
    const String& aText = GetText();
    if (nLine >= aText.GetTokenCount('\n')) return {};
    return fnColors_(aText.GetToken(nLine, '\n'));
}

// ---- number fields

NumericField::NumericField(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QDoubleSpinBox>(pParent)) {
    QDoubleSpinBox* p = WidgetAs<QDoubleSpinBox>(*this);
    // Gives the widget a decimal comma whatever the system's language, matching what ParseText
    // reads and FormatValue writes.
    p->setLocale(QLocale(QLocale::German, QLocale::Germany));
    p->setGroupSeparatorShown(false);
    p->setMinimumWidth(p->fontMetrics().averageCharWidth() * 14);
    // The widget works in fractions, the field in whole numbers scaled by its decimals. Rounding
    // is needed because 0.29 * 100 comes out just below 29 in binary and would be cut to 28.
    QObject::connect(p, &QDoubleSpinBox::valueChanged,
                     [this](double f) { ChangeValue(std::llround(f * double(Power10(nDigits_)))); });
    ShowValue();
}
NumericField::~NumericField() = default;

// At most 6 decimals. The stored number is not rescaled, only read differently: 125 shows as 12,5
// with one decimal and as 1,25 with two. Set the decimals before values and limits.
void NumericField::SetDecimalDigits(uint16_t nDigits) {
    nDigits_ = std::min<uint16_t>(nDigits, 6);
    ShowValue();
}
void NumericField::SetMin(int64_t n) {
    nMin_ = n;
    // The other limit gives way, so that the minimum never exceeds the maximum, as std::clamp
    // requires. With 0..10, SetMin(20) gives 20..20.
    nMax_ = std::max(nMax_, nMin_);
    KeepInRange();
}
void NumericField::SetMax(int64_t n) {
    nMax_ = n;
    nMin_ = std::min(nMin_, nMax_);
    KeepInRange();
}
// A value pushed in by new limits counts as a change, which ends a MetricField's remembered exact
// value, but runs no modify handler.
void NumericField::KeepInRange() {
    const int64_t n = std::clamp(nValue_, nMin_, nMax_);
    if (n != nValue_) {
        nValue_ = n;
        ++nChanges_;
    }
    ShowValue();
}
void NumericField::SetUnitText(const String& rUnit) {
    aUnit_ = rUnit;
    ShowValue();
}

void NumericField::SetValue(int64_t nValue) {
    nValue_ = std::clamp(nValue, nMin_, nMax_);
    // Counted even when the value stays the same: MetricField compares this count to see whether
    // anyone has set the field since.
    ++nChanges_;
    ShowValue();
}

// The way of user changes: typing, spinning and the widget's signal. When the clamped value equals
// the old one, nothing is counted and no handler runs, so Up at the maximum does nothing.
void NumericField::ChangeValue(int64_t nValue) {
    const int64_t nOld = nValue_;
    nValue_ = std::clamp(nValue, nMin_, nMax_);
    if (nValue_ == nOld) return;
    ++nChanges_;
    ShowValue();
    if (fnModify_) fnModify_(*this);
}

// False means disabled or not readable as a number. A number outside the limits is still accepted
// and clamped.
bool NumericField::Type(const String& rText) {
    int64_t n = 0;
    if (!IsEnabled() || !ParseText(rText, n)) return false;
    ChangeValue(n);
    return true;
}
void NumericField::Up() { ChangeValue(nValue_ + nSpin_); }
void NumericField::Down() { ChangeValue(nValue_ - nSpin_); }
// The targets of First and Last are values of their own beside the minimum and maximum;
// ChangeValue clamps them too.
void NumericField::First() { ChangeValue(nFirst_); }
void NumericField::Last() { ChangeValue(nLast_); }

// Reads a sign, digits with dots between them, a comma and decimals, and the field's unit in upper
// or lower case. With two decimals "1.234,5" gives 1234 * 100 + 5 * 100 / 10 = 123450. rValue is
// written only on success.
bool NumericField::ParseText(const String& rText, int64_t& rValue) const {
    String a = rText;
    a.EraseLeadingChars(' ').EraseTrailingChars(' ');
    if (!aUnit_.IsEmpty() && a.Len() >= aUnit_.Len() && a.Copy(a.Len() - aUnit_.Len()).EqualsIgnoreCase(aUnit_)) {
        a.Erase(a.Len() - aUnit_.Len());
        a.EraseTrailingChars(' ');
    }
    uint16_t i = 0;
    bool bNegative = false;
    if (i < a.Len() && (a[i] == '-' || a[i] == '+')) bNegative = a[i++] == '-';
    __int128 nWhole = 0, nFraction = 0, nFractionScale = 1;
    bool bDigits = false, bComma = false;
    // Dots before the comma are skipped wherever they stand, so "12.5" reads as 125. A dot or a
    // second comma after the comma makes the text unreadable.
    for (; i < a.Len(); ++i) {
        const char c = a[i];
        if (c >= '0' && c <= '9') {
            bDigits = true;
            if (bComma) {
                // Digits beyond three past the field's are only for rounding.
                if (nFractionScale < __int128(Power10(nDigits_)) * 1000) {
                    nFraction = nFraction * 10 + (c - '0');
                    nFractionScale *= 10;
                }
            } else {
                nWhole = nWhole * 10 + (c - '0');
                // Tested after each digit, so that even a very long row of digits cannot overflow
                // the 128-bit number.
                if (nWhole > __int128(1) << 62) return false;
            }
        } else if (c == ',' && !bComma) {
            bComma = true;
        } else if (c == '.' && !bComma) {
            // The German thousands separator.
        } else {
            return false;
        }
    }
    // An empty text, a lone sign or a lone comma is no number.
    if (!bDigits) return false;
    const __int128 nScale = Power10(nDigits_);
    // Rounding can carry into the whole part: "1,999" with two decimals gives 100 + 100 = 200,
    // shown as 2,00. The limit below makes the result fit int64_t with either sign.
    __int128 n = nWhole * nScale + RoundDiv(nFraction * nScale, nFractionScale);
    if (n > __int128(1) << 62) return false;
    rValue = int64_t(bNegative ? -n : n);
    return true;
}

String NumericField::FormatValue(int64_t nValue) const {
    const int64_t nScale = Power10(nDigits_);
    // Negating the smallest int64_t directly would overflow; adding 1 first and giving it back in
    // unsigned arithmetic does not.
    const uint64_t nAbs = nValue < 0 ? uint64_t(-(nValue + 1)) + 1 : uint64_t(nValue);
    // The sign is written separately because the whole part can be 0: -5 with two decimals is
    // "-0,05".
    std::string a = nValue < 0 ? "-" : "";
    a += std::to_string(nAbs / uint64_t(nScale));
    if (nDigits_) {
        std::string aFraction = std::to_string(nAbs % uint64_t(nScale));
        // Zeros fill the fraction on the left: 1205 with two decimals leaves 5 and is written
        // "12,05", not "12,5".
        a += ',' + std::string(nDigits_ - aFraction.size(), '0') + aFraction;
    }
    String aOut(a.c_str());
    if (!aUnit_.IsEmpty()) aOut.Append(' ').Append(aUnit_);
    return aOut;
}

void NumericField::ShowText() {
    // A text set from the program is read as a number.
    int64_t n = 0;
    if (ParseText(GetText(), n)) SetValue(n);
}

void NumericField::ShowValue() {
    // SetText would not do here: it calls ShowText, which calls SetValue and so comes back to this
    // method.
    TakeText(FormatValue(nValue_));
    QDoubleSpinBox* p = WidgetAs<QDoubleSpinBox>(*this);
    if (!p) return;
    const QSignalBlocker aBlock(p);
    const double fScale = double(Power10(nDigits_));
    // The order matters: the spin box rounds its limits and value to its decimals, and holds the
    // value within the limits it has at that moment.
    p->setDecimals(nDigits_);
    p->setRange(double(nMin_) / fScale, double(nMax_) / fScale);
    p->setSingleStep(double(nSpin_) / fScale);
    p->setSuffix(aUnit_.IsEmpty() ? QString() : QStringLiteral(" ") + ToQ(aUnit_));
    p->setValue(double(nValue_) / fScale);
}

MetricField::MetricField(Window* pParent, uint16_t nId, uint32_t nStyle) : NumericField(pParent, nId, nStyle) {}

// Changes the unit and not the number: 250 with one decimal shows 25,0 mm before and 25,0 cm
// after. Set the unit before the value.
void MetricField::SetUnit(FieldUnit eUnit) {
    eUnit_ = eUnit;
    bExact_ = false;
    SetUnitText(String(FactorOf(eUnit).pText));
}

// Remembers the value as given, because the field's decimals may not hold it. 100 twips in
// centimetres with two decimals become 18 (0,18 cm), which would read back as 102 twips; GetValue
// answers 100 as long as the field is untouched.
void MetricField::SetValue(int64_t nValue, FieldUnit eUnit) {
    const int64_t n = ConvertScaled(nValue, eUnit, 0, eUnit_, GetDecimalDigits());
    NumericField::SetValue(n);
    // A value the limits have changed is not what was given, so it is not remembered as exact.
    bExact_ = GetValue() == n;
    eExactUnit_ = eUnit;
    nExact_ = nValue;
    // Taken after NumericField::SetValue, which has just raised the count.
    nExactAt_ = GetChangeCount();
}

int64_t MetricField::GetValue(FieldUnit eUnit) const {
    // The remembered value holds only for the unit it was given in and until the next counted
    // change; otherwise the shown number is converted.
    if (bExact_ && eExactUnit_ == eUnit && nExactAt_ == GetChangeCount()) return nExact_;
    return ConvertScaled(GetValue(), eUnit_, GetDecimalDigits(), eUnit, 0);
}

// Whole numbers on both sides, so small values lose much: 1 inch gives 25 mm.
int64_t MetricField::Convert(int64_t nValue, FieldUnit eFrom, FieldUnit eTo) {
    return ConvertScaled(nValue, eFrom, 0, eTo, 0);
}

// ---- list box

namespace {
// The style picks the widget once. The other methods ask for a QComboBox first to learn which form
// the box has.
std::unique_ptr<WindowImpl> MakeListImpl(Window* pParent, uint32_t nStyle) {
    if (nStyle & WB_DROPDOWN) return MakeImpl<QComboBox>(pParent);
    return MakeImpl<ListWidget>(pParent);
}
}  // namespace

ListBox::ListBox(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeListImpl(pParent, nStyle)) {
    if (auto* pBox = WidgetAs<QComboBox>(*this)) {
        // As wide as twelve characters, whatever the entries: long entries
        // show in full in the dropped list.
        pBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        pBox->setMinimumContentsLength(12);
        // activated reports the user's choice and not changes by the program.
        QObject::connect(pBox, QOverload<int>::of(&QComboBox::activated), [this](int n) {
            if (n >= 0) Select(uint16_t(n));
        });
        return;
    }
    QListWidget* p = WidgetAs<QListWidget>(*this);
    p->setSelectionMode(QAbstractItemView::SingleSelection);
    p->setMinimumSize(p->fontMetrics().averageCharWidth() * 28, p->fontMetrics().lineSpacing() * 8);
    // Reports each change of the current row, including the program's, so the methods that fill or
    // select block it.
    QObject::connect(p, &QListWidget::currentRowChanged, [this](int n) {
        if (n >= 0) Select(uint16_t(n));
    });
    QObject::connect(p, &QListWidget::itemDoubleClicked, [this](QListWidgetItem* pItem) {
        if (auto* q = WidgetAs<QListWidget>(*this)) DoubleClick(uint16_t(q->row(pItem)));
    });
    // itemChanged comes for other changes of an item as well. Only a mark that differs from the
    // stored one is taken as the user's click.
    QObject::connect(p, &QListWidget::itemChanged, [this](QListWidgetItem* pItem) {
        auto* q = WidgetAs<QListWidget>(*this);
        if (!q || !(GetStyle() & WB_CHECKLIST)) return;
        const int n = q->row(pItem);
        if (n >= 0 && size_t(n) < aChecked_.size() && aChecked_[n] != (pItem->checkState() == Qt::Checked))
            ClickCheck(uint16_t(n));
    });
}

// Sets the mark for the program, without the check handler. A drop-down box just stores it.
void ListBox::SetCheck(uint16_t nPos, bool bCheck) {
    if (nPos >= aChecked_.size() || aChecked_[nPos] == bCheck) return;
    aChecked_[nPos] = bCheck;
    if (auto* p = WidgetAs<QListWidget>(*this))
        if (QListWidgetItem* pItem = p->item(nPos)) {
            const QSignalBlocker aBlock(p);
            pItem->setCheckState(bCheck ? Qt::Checked : Qt::Unchecked);
        }
}

void ListBox::ClickCheck(uint16_t nPos) {
    if (nPos >= aChecked_.size() || !IsEnabled()) return;
    SetCheck(nPos, !aChecked_[nPos]);
    if (fnCheck_) fnCheck_(*this, nPos);
}
ListBox::~ListBox() = default;

uint16_t ListBox::InsertEntry(const String& rText, uint16_t nPos) {
    // LISTBOX_ENTRY_NOTFOUND is no valid position, so the list stops growing before an entry could
    // get that number.
    if (aEntries_.size() >= LISTBOX_ENTRY_NOTFOUND) return LISTBOX_ENTRY_NOTFOUND;
    if (nPos >= aEntries_.size()) nPos = uint16_t(aEntries_.size());
    aEntries_.insert(aEntries_.begin() + nPos, rText);
    // aChecked_ runs parallel to aEntries_; whatever adds or removes an entry has to change both.
    aChecked_.insert(aChecked_.begin() + nPos, false);
    // The selection stays with its entry: with entry 2 selected, inserting at 1 or 2 makes it 3.
    if (nSelected_ != LISTBOX_ENTRY_NOTFOUND && nSelected_ >= nPos) ++nSelected_;
    ShowEntries();
    return nPos;
}

void ListBox::RemoveEntry(uint16_t nPos) {
    if (nPos >= aEntries_.size()) return;
    aEntries_.erase(aEntries_.begin() + nPos);
    aChecked_.erase(aChecked_.begin() + nPos);
    // Removing the selected entry leaves none selected; removing one before it moves the selection
    // down by one. The select handler does not run.
    if (nSelected_ == nPos)
        nSelected_ = LISTBOX_ENTRY_NOTFOUND;
    else if (nSelected_ != LISTBOX_ENTRY_NOTFOUND && nSelected_ > nPos)
        --nSelected_;
    ShowEntries();
}

void ListBox::Clear() {
    aEntries_.clear();
    aChecked_.clear();
    nSelected_ = LISTBOX_ENTRY_NOTFOUND;
    ShowEntries();
}

String ListBox::GetEntry(uint16_t nPos) const { return nPos < aEntries_.size() ? aEntries_[nPos] : String(); }

// Of equal texts the first is found.
uint16_t ListBox::GetEntryPos(const String& rText) const {
    const auto it = std::find(aEntries_.begin(), aEntries_.end(), rText);
    return it == aEntries_.end() ? LISTBOX_ENTRY_NOTFOUND : uint16_t(it - aEntries_.begin());
}

// The program's way to select, without the handler. Deselecting an entry that is not the selected
// one changes nothing.
void ListBox::SelectEntryPos(uint16_t nPos, bool bSelect) {
    if (nPos >= aEntries_.size()) return;
    if (bSelect)
        nSelected_ = nPos;
    else if (nSelected_ == nPos)
        nSelected_ = LISTBOX_ENTRY_NOTFOUND;
    ShowSelection();
}

// With nothing selected the position lies outside the list, and GetEntry answers an empty text.
String ListBox::GetSelectEntry() const { return GetEntry(nSelected_); }

void ListBox::Select(uint16_t nPos) {
    if (nPos >= aEntries_.size() || !IsEnabled()) return;
    // Compared before the new position is stored; choosing the selected entry again runs no
    // handler.
    const bool bMoved = nSelected_ != nPos;
    nSelected_ = nPos;
    ShowSelection();
    if (bMoved && fnSelect_) fnSelect_(*this);
}

void ListBox::DoubleClick(uint16_t nPos) {
    if (nPos >= aEntries_.size() || !IsEnabled()) return;
    // Selecting first lets the select handler run before the double-click handler, which then
    // finds the clicked entry selected.
    Select(nPos);
    if (fnDoubleClick_) fnDoubleClick_(*this);
}

// Fills the widget anew from the stored entries. Clearing loses the widget's selection, so
// ShowSelection has to follow.
void ListBox::ShowEntries() {
    if (auto* pBox = WidgetAs<QComboBox>(*this)) {
        {
            const QSignalBlocker aBlock(pBox);
            pBox->clear();
            for (const String& r : aEntries_) pBox->addItem(ToQ(r));
        }
        ShowSelection();
        return;
    }
    QListWidget* p = WidgetAs<QListWidget>(*this);
    if (!p) return;
    {
        // Filling the list moves its current row and setting marks reports changed items;
        // unblocked, both would pass for user actions.
        const QSignalBlocker aBlock(p);
        p->clear();
        for (size_t i = 0; i < aEntries_.size(); ++i) {
            p->addItem(ToQ(aEntries_[i]));
            if (GetStyle() & WB_CHECKLIST) {
                QListWidgetItem* pItem = p->item(int(i));
                pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
                pItem->setCheckState(aChecked_[i] ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    ShowSelection();
}

void ListBox::ShowSelection() {
    if (auto* pBox = WidgetAs<QComboBox>(*this)) {
        const QSignalBlocker aBlock(pBox);
        pBox->setCurrentIndex(nSelected_ == LISTBOX_ENTRY_NOTFOUND ? -1 : int(nSelected_));
        return;
    }
    QListWidget* p = WidgetAs<QListWidget>(*this);
    if (!p) return;
    const QSignalBlocker aBlock(p);
    if (nSelected_ == LISTBOX_ENTRY_NOTFOUND) {
        p->setCurrentRow(-1);
        p->clearSelection();
    } else {
        p->setCurrentRow(nSelected_);
    }
}

// ---- tab pages

// A plain toolkit widget: keys its controls leave (Return, Escape) go on to
// the dialog, which presses its default button or cancels.
TabPage::TabPage(Window* pParent) : Window(pParent, 0, MakeImpl<QWidget>(pParent)) {}
TabPage::~TabPage() = default;

TabControl::TabControl(Window* pParent, uint16_t nId, uint32_t nStyle)
    : Control(pParent, nId, nStyle, MakeImpl<QTabWidget>(pParent)) {
    QObject::connect(WidgetAs<QTabWidget>(*this), &QTabWidget::currentChanged, [this](int n) {
        // Tab n belongs to aPages_[n], because InsertPage appends to both.
        if (n >= 0 && size_t(n) < aPages_.size()) SelectPage(aPages_[size_t(n)].nId);
    });
}
TabControl::~TabControl() {
    // The pages are their owners' windows, not the toolkit's children of the tabs.
    if (auto* p = WidgetAs<QTabWidget>(*this)) {
        const QSignalBlocker aBlock(p);
        while (p->count()) {
            QWidget* pPage = p->widget(0);
            p->removeTab(0);
            // removeTab takes the page out of the tabs but does not delete it. Without a parent it
            // is also out of reach when the tab widget deletes its children.
            pPage->setParent(nullptr);
        }
    }
}

void TabControl::InsertPage(uint16_t nPageId, const String& rText, TabPage& rPage) {
    aPages_.push_back(Page{nPageId, rText, &rPage});
    if (auto* p = WidgetAs<QTabWidget>(*this)) {
        // The toolkit makes the first tab current at once and reports it; the block keeps that
        // from running the activate handler.
        const QSignalBlocker aBlock(p);
        p->addTab(WindowImpl::WidgetOf(&rPage), ToMnemonic(rText));
    }
    // The first page becomes the current one. 0 means that there is no page yet, so it cannot
    // serve as a page id.
    if (!nCurrent_) nCurrent_ = nPageId;
}

uint16_t TabControl::GetPageId(uint16_t nPos) const { return nPos < aPages_.size() ? aPages_[nPos].nId : 0; }

TabPage* TabControl::GetPage(uint16_t nPageId) const {
    for (const Page& r : aPages_)
        if (r.nId == nPageId) return r.pPage;
    return nullptr;
}

String TabControl::GetPageText(uint16_t nPageId) const {
    for (const Page& r : aPages_)
        if (r.nId == nPageId) return r.aText;
    return String();
}

// Shows a page for the program, without the activate handler. An unknown id leaves the current
// page.
void TabControl::SetCurPageId(uint16_t nPageId) {
    for (size_t i = 0; i < aPages_.size(); ++i)
        if (aPages_[i].nId == nPageId) {
            nCurrent_ = nPageId;
            if (auto* p = WidgetAs<QTabWidget>(*this)) {
                const QSignalBlocker aBlock(p);
                p->setCurrentIndex(int(i));
            }
            return;
        }
}

void TabControl::SelectPage(uint16_t nPageId) {
    if (!GetPage(nPageId) || !IsEnabled()) return;
    const bool bMoved = nCurrent_ != nPageId;
    SetCurPageId(nPageId);
    if (bMoved && fnActivate_) fnActivate_(*this);
}

// ---- layout

LayoutBox& LayoutBox::Add(Window& rControl) {
    // Only the pointer is kept: the control has to live until SetLayout has used the box.
    aItems_.push_back(Item{&rControl, nullptr, false});
    return *this;
}
LayoutBox& LayoutBox::Add(LayoutBox aBox) {
    aItems_.push_back(Item{nullptr, std::make_shared<LayoutBox>(std::move(aBox)), false});
    return *this;
}
LayoutBox& LayoutBox::Add(GroupBox& rFrame, LayoutBox aContents) {
    // Frame and contents in one item tell BuildLayout to put the inner box inside the frame.
    aItems_.push_back(Item{&rFrame, std::make_shared<LayoutBox>(std::move(aContents)), false});
    return *this;
}
LayoutBox& LayoutBox::AddStretch() {
    aItems_.push_back(Item{nullptr, nullptr, true});
    return *this;
}

namespace {

// Builds the Qt layout for a box, calling itself for inner boxes. Either pLine or pGrid is set,
// which decides below how an item is added. The caller has to place the result in a layout or
// widget, which then owns it.
QLayout* BuildLayout(const LayoutBox& rBox) {
    QLayout* pLayout = nullptr;
    QBoxLayout* pLine = nullptr;
    QGridLayout* pGrid = nullptr;
    switch (rBox.GetKind()) {
    case LayoutBox::COLUMN:
        pLayout = pLine = new QVBoxLayout;
        break;
    case LayoutBox::ROW:
        pLayout = pLine = new QHBoxLayout;
        break;
    case LayoutBox::FORM:
        pLayout = pGrid = new QGridLayout;
        pGrid->setColumnStretch(1, 1);
        break;
    }
    int nCell = 0;
    for (const LayoutBox::Item& r : rBox.GetItems()) {
        QWidget* pWidget = WindowImpl::WidgetOf(r.pWindow);
        QLayout* pInner = nullptr;
        if (r.pBox) {
            pInner = BuildLayout(*r.pBox);
            if (pWidget) {
                // A group box frames the inner box.
                pWidget->setLayout(pInner);
                // The frame now holds the inner layout, so the frame's widget is what gets added
                // below.
                pInner = nullptr;
            }
        }
        if (pLine) {
            if (r.bStretch)
                pLine->addStretch(1);
            else if (pInner)
                pLine->addLayout(pInner);
            else if (pWidget)
                pLine->addWidget(pWidget);
        } else if (pGrid) {
            if (r.bStretch) {
                // In a form a stretch leaves one cell empty. Label, field, stretch, check box fill
                // cells 0, 1, 2 and 3, so the check box stands in the second row under the field.
                ++nCell;
                continue;
            }
            const int nRow = nCell / 2, nColumn = nCell % 2;
            if (pInner)
                pGrid->addLayout(pInner, nRow, nColumn);
            else if (pWidget)
                pGrid->addWidget(pWidget, nRow, nColumn,
                                 nColumn == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment());
            ++nCell;
        }
    }
    return pLayout;
}

}  // namespace

void ModalDialog::SetLayout(const LayoutBox& rContents) {
    QWidget* pDialog = WindowImpl::WidgetOf(this);
    if (!pDialog) return;
    // Qt does not give a widget a second layout while it has one. Deleting the layout leaves the
    // controls alive.
    delete pDialog->layout();
    auto* pTop = new QHBoxLayout(pDialog);
    // The dialog takes exactly the size its contents need, and the user cannot resize it.
    pTop->setSizeConstraint(QLayout::SetFixedSize);
    pTop->addLayout(BuildLayout(rContents), 1);
    auto* pButtons = new QVBoxLayout;
    // The buttons stand in a column on the right as OK, cancel, help, whatever the order of their
    // creation. They have to exist before this call; buttons of another kind are placed by
    // rContents.
    for (ButtonKind e : {BUTTON_OK, BUTTON_CANCEL, BUTTON_HELP})
        for (Control* p : aControls_)
            if (auto* pButton = dynamic_cast<PushButton*>(p); pButton && pButton->GetKind() == e)
                pButtons->addWidget(WindowImpl::WidgetOf(pButton));
    pButtons->addStretch(1);
    pTop->addSpacing(pDialog->fontMetrics().averageCharWidth());
    pTop->addLayout(pButtons);
    pTop->activate();
    // The frames' own layouts place their controls at once too, so that the
    // positions can be read before the dialog shows.
    for (QWidget* p : pDialog->findChildren<QWidget*>())
        if (QLayout* pInner = p->layout()) pInner->activate();
}

void TabPage::SetLayout(const LayoutBox& rContents) {
    QWidget* pPage = WindowImpl::WidgetOf(this);
    if (!pPage) return;
    delete pPage->layout();
    auto* pTop = new QVBoxLayout(pPage);
    pTop->addLayout(BuildLayout(rContents));
    // The spare height goes below the contents, so pages of different length all start at the top.
    pTop->addStretch(1);
    pTop->activate();
}

// Presses the button with this code as a user would, so its handler runs. The answer is false when
// the dialog stays open, because the button is disabled or its handler did not end it. Without
// such a button the dialog ends directly.
bool ModalDialog::Answer(int16_t nCode) {
    bEnded_ = false;
    for (Control* p : aControls_)
        if (auto* pButton = dynamic_cast<PushButton*>(p); pButton && pButton->GetEndCode() == nCode) {
            pButton->Click();
            return bEnded_;
        }
    EndDialog(nCode);
    return true;
}

bool SaveWindowImage(const Window& rWindow, const String& rPath) {
    QWidget* p = WindowImpl::WidgetOf(&rWindow);
    if (!p) return false;
    // A window that has not been shown may not have placed its controls yet; activating the layout
    // does it before the picture is taken.
    if (QLayout* pLayout = p->layout()) pLayout->activate();
    return p->grab().save(ToQ(rPath), "PNG");
}
