// The one way to a message box, a query box, a file dialog, a modal dialog or
// a context menu.
//
// Every box and dialog of the program runs through the installed
// DialogHandler: in the program that is the toolkit's (real dialogs); a test
// installs a ScriptedDialogs that answers from a script and records every box
// nobody expected, so that an unexpected box fails the test instead of
// hanging it.
//
// Answers of boxes: RET_CANCEL 0, RET_OK 1, RET_YES 2 (a query box accepted),
// RET_NO 3, RET_RETRY 4. A modal dialog answers its end code (1 OK, 0 cancel,
// others as the dialog gives them).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "obgui/PopupMenu.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ModalDialog;
class Printer;
class Window;

enum BoxKind : uint16_t { BOX_MESSAGE = 0, BOX_INFO = 1, BOX_WARNING = 2, BOX_ERROR = 3, BOX_QUERY = 4 };

// Buttons of a box (WB_ bits) and its default button.
constexpr uint16_t WB_OK = 0x0001;
constexpr uint16_t WB_OK_CANCEL = 0x0002;
constexpr uint16_t WB_YES_NO = 0x0004;
constexpr uint16_t WB_YES_NO_CANCEL = 0x0008;
constexpr uint16_t WB_RETRY_CANCEL = 0x0010;
constexpr uint16_t WB_DEF_OK = 0x0100;
constexpr uint16_t WB_DEF_CANCEL = 0x0200;
constexpr uint16_t WB_DEF_YES = 0x0400;
constexpr uint16_t WB_DEF_NO = 0x0800;
constexpr uint16_t WB_DEF_RETRY = 0x1000;

enum BoxAnswer : int16_t { RET_CANCEL = 0, RET_OK = 1, RET_YES = 2, RET_NO = 3, RET_RETRY = 4 };

struct BoxRequest {
    BoxKind eKind = BOX_MESSAGE;
    String aTitle;
    String aText;
    uint16_t nButtons = WB_OK;
};

struct FileFilterEntry {
    String aName;     // "Tabrix-Dokument"
    String aPattern;  // "*.txd"
};

struct FileDialogRequest {
    bool bSave = false;
    String aTitle;
    String aDirectory;
    std::vector<FileFilterEntry> aFilters;
    uint16_t nFilter = 0;  // the filter chosen first
};

struct FileDialogAnswer {
    bool bOk = false;
    String aPath;  // UTF-8 file name as the system spells it, in a String
    uint16_t nFilter = 0;
};

class DialogHandler {
public:
    virtual ~DialogHandler() = default;
    virtual int16_t RunBox(const BoxRequest& rRequest, Window* pParent) = 0;
    virtual FileDialogAnswer RunFileDialog(const FileDialogRequest& rRequest, Window* pParent) = 0;
    virtual int16_t RunModal(ModalDialog& rDialog) = 0;
    // A context menu at a point of the window: the chosen slot, 0 for none.
    virtual uint16_t RunPopup(const PopupRequest& rRequest, Window* pWindow, const Point& rPos) = 0;
    // The print dialog for the printer: false when cancelled. It sets the
    // printer or PDF file chosen and answers the page range, 1-based (0 and
    // 0: all pages). A handler without print dialog cancels it.
    virtual bool RunPrintDialog(Printer& rPrinter, int32_t& rFromPage, int32_t& rToPage, Window* pParent);
};

// Installs a handler (not owned; null restores the toolkit's) and answers the
// one installed before.
DialogHandler* SetDialogHandler(DialogHandler* pHandler);
DialogHandler& GetDialogHandler();

// A scripted answer: what is expected and what to answer. A box matches when
// its kind is the expected one and its text contains aTextPart (an empty part
// matches any text); a modal dialog matches by its resource id. fnFill lets
// the script set a dialog's values before it answers; the answer then
// presses the dialog's button of that code (ModalDialog::Answer), so the
// dialog's own checks run. A dialog that stays open after them is answered
// by the next entry for the same dialog, or else cancelled and recorded as
// "dialog N stayed open". A context menu matches by its resource id and
// answers the slot in nAnswer (0: cancelled).
struct ScriptedAnswer {
    enum Kind : uint8_t { BOX, FILE, DIALOG, POPUP, PRINT } eKind = BOX;
    BoxKind eBox = BOX_MESSAGE;
    String aTextPart;
    uint16_t nResId = 0;
    int16_t nAnswer = RET_OK;
    FileDialogAnswer aFile;
    std::function<void(ModalDialog&)> fnFill;
    std::function<void(const PopupRequest&)> fnSeen;  // a context menu, as it shows
    int32_t nFromPage = 0, nToPage = 0;                // a print dialog's page range
};

// The test handler: answers in script order; a box or dialog that does not
// match the next answer is recorded as unexpected and answered RET_CANCEL
// (a cancelled file dialog). Installs itself while it lives.
class ScriptedDialogs final : public DialogHandler {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    void ExpectBox(BoxKind eKind, const String& rTextPart, int16_t nAnswer);
    void ExpectFile(const FileDialogAnswer& rAnswer);
    void ExpectDialog(uint16_t nResId, int16_t nAnswer, std::function<void(ModalDialog&)> fnFill = {});
    // The context menu nResId chooses nSlot (0: the menu is cancelled). A
    // slot the menu cannot choose (missing or disabled) is recorded as
    // unexpected and answers 0. fnSeen runs while the menu shows.
    void ExpectPopup(uint16_t nResId, uint16_t nSlot, std::function<void(const PopupRequest&)> fnSeen = {});
    // The print dialog answers OK with output into the PDF file (a path as
    // the program spells it) and the page range, or is cancelled (bOk false).
    void ExpectPrint(bool bOk, const String& rPdfPath, int32_t nFromPage = 0, int32_t nToPage = 0);

    // Called as each script ends, with what it left: the test programs
    // install a check here, so that a box nobody expected, or an expected one
    // that never came, fails the test that ran it.
    using LeftoverCheck = void (*)(const ScriptedDialogs&);
    static void SetLeftoverCheck(LeftoverCheck fnCheck);

    // Descriptions of what came without being expected ("box 3: text").
    const std::vector<String>& GetUnexpected() const { return aUnexpected_; }
    // A test that provoked them on purpose and checked them lets them go.
    void ForgetUnexpected() { aUnexpected_.clear(); }
    // Script entries not used yet.
    size_t GetPending() const { return aScript_.size(); }
    // The texts of every box shown, in order.
    const std::vector<String>& GetShownTexts() const { return aShown_; }
    // Every context menu shown, in order, with its entries' states.
    const std::vector<PopupRequest>& GetShownPopups() const { return aPopups_; }
    // Every file dialog asked for, in order.
    const std::vector<FileDialogRequest>& GetFileRequests() const { return aFiles_; }

    int16_t RunBox(const BoxRequest& rRequest, Window* pParent) override;
    FileDialogAnswer RunFileDialog(const FileDialogRequest& rRequest, Window* pParent) override;
    int16_t RunModal(ModalDialog& rDialog) override;
    uint16_t RunPopup(const PopupRequest& rRequest, Window* pWindow, const Point& rPos) override;
    bool RunPrintDialog(Printer& rPrinter, int32_t& rFromPage, int32_t& rToPage, Window* pParent) override;

private:
    std::deque<ScriptedAnswer> aScript_;
    std::vector<String> aUnexpected_;
    std::vector<String> aShown_;
    std::vector<PopupRequest> aPopups_;
    std::vector<FileDialogRequest> aFiles_;
    DialogHandler* pPrevious_;
};
