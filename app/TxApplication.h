// The program's application object: one static instance (the program makes
// it before main runs), derived from the framework's application with the
// product name "Tabrix".
//
// Main: hands the module name "tabrix3" to the GUI library, makes the
// resource manager and makes it the GUI library's default, makes the six
// library objects (dialog, chart and image library, formide, BASICDLL,
// formide again), runs the framework's loop (which calls Init and Exit) and
// deletes the six objects in the order they were made, then the resource
// manager.
//
// Init: the document model's program-wide data, the GUI service object, the
// message pool as the item pool, the interfaces and factories (TxApplication,
// document factory "tabrix3", TxDocShell, view factory 1, TxTabViewShell,
// view factory 2, TxPreviewShell, TxDrawShell, TxDrawTextObjectBar,
// TxEditShell, TxPivotShell, TxTabPopShell), the tool-box and status-bar
// controllers, the BASIC IDE object, the chart and image libraries and the
// database entry object KovObject.
//
// Exit: closes the modeless dialogs, deletes KovObject, the property browser,
// the BASIC IDE object, the GUI service object and the item pool, ends the
// storage library and frees the program-wide data.
//
// The status bar has six fields, each at offset 5: 20114 "StatusField"
// (width 180, style 0x49), then 10000 "ZoomStatus", 20113 "StatModified",
// 5330, 5311 and 5312 (style 0x0A, the width of a sample text plus 8:
// "1000%", "*", "Mail", the time 23:59:59 and the date 31.12.2999 in the
// locale's formats).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/TxServices.h"
#include "core/TxAddress.h"
#include "plxapp/PlxApplication.h"

class BASICDLL;
class KovObject;
class ResourceManager;
class TxConsolidateParams;
class TxControlBrowser;
class EditView;
class TxDocument;
class TxInputController;
struct KeyEvent;
class TxMessagePool;
class Window;

// A modeless dialog the application keeps in its registry while it is open.
class TxModelessDialog {
public:
    virtual ~TxModelessDialog() = default;
    // Closes the dialog for good (the program ends).
    virtual void Close() = 0;
};

// A modeless dialog that picks cell references from the table views: while
// it takes references, clicks and marking in a view go to it instead of to
// the cell cursor.
class TxRefDialog : public TxModelessDialog {
public:
    // Whether it takes references now.
    virtual bool IsRefInputMode() const = 0;
    // The picked range (each pair in any order), its document and whether it
    // is added to what the dialog holds.
    virtual void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2,
                              TxDocument* pDoc, bool bAppend) = 0;
    // The form of the goal-seek dialog: the start cell alone, absolute.
    virtual void SetReferenceCell(const TxRefAddress& rCell, TxDocument* pDoc) {
        SetReference(rCell.GetCol(), rCell.GetRow(), rCell.GetTab(), rCell.GetCol(), rCell.GetRow(), rCell.GetTab(),
                     pDoc, false);
    }
    // Brings the dialog to the front.
    virtual void Activate() = 0;
};

// The reference dialogs of the registry.
enum TxRefDialogKind : uint8_t {
    TXDLG_DEFINE_NAME,
    TXDLG_DBRANGE,
    TXDLG_FILTER,
    TXDLG_SPECIAL_FILTER,
    TXDLG_CONSOLIDATE,
    TXDLG_PIVOT,
    TXDLG_SOLVE,
    TXDLG_AUTOPILOT,
    TXDLG_REF_COUNT
};

// Status-bar fields (slot ids).
constexpr uint16_t SID_STATUS_FIELD = 20114;
constexpr uint16_t SID_ZOOM_STATUS = 10000;
constexpr uint16_t SID_STAT_MODIFIED = 20113;
constexpr uint16_t SID_STATUS_MAIL = 5330;
constexpr uint16_t SID_STATUS_TIME = 5311;
constexpr uint16_t SID_STATUS_DATE = 5312;
// The application interface's only slot.
constexpr uint16_t SID_SHOW_BROWSER = 10163;

class TxApplication : public PlxApplication {
    PLX_TYPEINFO()
public:
    TxApplication();
    ~TxApplication() override;

    // The program's application object, or null.
    static TxApplication* Get();

    int Main(int argc, char** argv) override;
    void Init() override;
    void Exit() override;
    void Started() override;
    // Unsaved documents are offered for saving first (TxDocumentList).
    bool QueryExit() override;
    // The active document window's document shell's (app/TxUndoCommands.cpp).
    PlxUndoManager* GetCurrentUndoManager() override;
    void EndOpenEditing() override;

    static uint16_t GetInterfaceId() { return 256; }
    static const PlxInterface* GetStaticInterface();
    const PlxInterface* GetInterface() const override;
    static void RegisterInterface(PlxApplication& rApp);
    static void InitInterface(PlxInterface& rInterface);

    // ---- the property browser of form controls ("ShowBrowser", 10163): an
    // argument true opens it, false closes it; without one the command opens
    // a closed browser and closes an open one.
    void ExecShowBrowser(PlxRequest& rRequest);
    void StateShowBrowser(PlxItemSet& rSet);
    void DeleteBrowser();
    // Null while closed.
    TxControlBrowser* GetBrowser() const { return pBrowser_.get(); }

    KovObject* GetKovObject() const { return pKovObject_.get(); }
    TxMessagePool* GetMessagePool() const { return pPool_.get(); }
    void SetStyleFillMode(bool bOn) { bStyleFillMode_ = bOn; }
    bool IsStyleFillMode() const { return bStyleFillMode_; }
    TxInputController* GetDefaultInputController() const { return pInputController_; }
    // Without a default controller the given one becomes it; otherwise it
    // becomes the active main view shell's controller.
    void SetDefaultInputController(TxInputController* p);
    // The chart library's object while the loop runs, else null.
    static TxLibraryObject* GetChartLibrary();

    // ---- input forwarding (TxInputForward.cpp): every operation reaches the
    // current input controller (the active main view shell's, else the
    // default one); without one it does nothing and answers false, 0 or the
    // empty String.
    TxInputController* GetInputController() const;
    // Clears the default controller when it is this one, else the active main
    // view shell's.
    void ResetDefaultInputController(TxInputController* p);
    void InputSetMode(uint16_t nMode);
    bool IsInputModeActive() const;
    bool InputKeyInput(const KeyEvent& rEvt);
    void InputEnter(bool bMatrix);
    void InputCancel();
    void InputScanAttributes(EditView* pView);
    void InputTextChanged(EditView* pView);
    void InputGetSelection(uint16_t& nStart, uint16_t& nEnd);
    void InputSetSelection(uint16_t nStart, uint16_t nEnd);
    void InputInsertText(const String& rText);
    String InputGetText();
    // A text replaces the input line's and is entered; null cancels.
    void InputEnterText(const String* pText);
    // InputEnter does nothing while the application is busy (a modal dialog
    // runs): the input would land in the cell of a state the user does not see.

    // ---- the modeless-dialog registry: each entry is set by its dialog (or
    // the command that opens it) when it opens and cleared when it closes;
    // the setters answer what they were given. The application owns only
    // the function dialog.
    TxRefDialog* SetDefineNameDialog(TxRefDialog* p) { return SetRefDialog(TXDLG_DEFINE_NAME, p); }
    TxRefDialog* SetDbRangeDialog(TxRefDialog* p) { return SetRefDialog(TXDLG_DBRANGE, p); }
    TxRefDialog* SetFilterDialog(TxRefDialog* p) { return SetRefDialog(TXDLG_FILTER, p); }
    TxRefDialog* SetSpecialFilterDialog(TxRefDialog* p) { return SetRefDialog(TXDLG_SPECIAL_FILTER, p); }
    TxRefDialog* SetConsolidateDialog(TxRefDialog* p) { return SetRefDialog(TXDLG_CONSOLIDATE, p); }
    TxRefDialog* SetPivotDialog(TxRefDialog* p) { return SetRefDialog(TXDLG_PIVOT, p); }
    TxRefDialog* SetSolveDialog(TxRefDialog* p) { return SetRefDialog(TXDLG_SOLVE, p); }
    TxRefDialog* SetFunctionAutoPilot(TxRefDialog* p) { return SetRefDialog(TXDLG_AUTOPILOT, p); }
    TxRefDialog* SetRefDialog(TxRefDialogKind eKind, TxRefDialog* p);
    TxRefDialog* GetRefDialog(TxRefDialogKind eKind) const { return eKind < TXDLG_REF_COUNT ? aRefDialogs_[eKind] : nullptr; }
    // The search-and-replace dialog (not owned).
    TxModelessDialog* SetSearchDialog(TxModelessDialog* p) { return pSearchDialog_ = p; }
    bool HasSearchDialog() const { return pSearchDialog_ != nullptr; }
    // The function autopilot window; the application deletes the one it
    // held when another comes or null clears it.
    TxModelessDialog* SetFunctionDialog(std::unique_ptr<TxModelessDialog> p);
    TxModelessDialog* GetFunctionDialog() const { return pFunctionDialog_.get(); }
    // The filter or the special filter dialog is open.
    bool HasFilterDialog() const { return aRefDialogs_[TXDLG_FILTER] || aRefDialogs_[TXDLG_SPECIAL_FILTER]; }
    bool HasConsolidateDialog() const { return aRefDialogs_[TXDLG_CONSOLIDATE] != nullptr; }
    // The last consolidation's parameters, kept for the next dialog (a copy;
    // null clears).
    void SetConsolidateParams(const TxConsolidateParams* pParams);
    const TxConsolidateParams* GetConsolidateParams() const { return pConsolidateParams_.get(); }

    // Reference picking. The first open reference dialog decides, in the
    // order define name, database range, filter, special filter,
    // consolidate, pivot, goal seek, autopilot (SetReference asks the
    // consolidation dialog before the pivot and the special filter); with
    // none open, the default controller's typed formula takes references.
    bool IsRefInputMode() const;
    // The first open dialog does not take references now.
    bool IsRefDialogBusy() const;
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2, TxDocument* pDoc,
                      bool bAppend);
    void ActivateRefDialog();
    // Exit: every open dialog is closed and its entry cleared; the function
    // dialog deleted.
    void CloseModelessDialogs();
    // The drag that started in this program: start column, row, table,
    // columns, rows, grab offsets, and the source document.
    void SetDragSource(uint16_t nCol, uint16_t nRow, uint16_t nTab, uint16_t nCols, uint16_t nRows, uint16_t nDX,
                       uint16_t nDY, TxDocument* pDoc);
    void ClearDragSource() { aDragSource_ = DragSource(); }
    void GetDragSource(uint16_t& nCol, uint16_t& nRow, uint16_t& nTab, uint16_t& nCols, uint16_t& nRows, uint16_t& nDX,
                       uint16_t& nDY) const;
    TxDocument* GetDragSourceObject() const { return static_cast<TxDocument*>(aDragSource_.pObject); }

protected:
    std::unique_ptr<StatusBar> CreateStatusBar(Window* pParent) override;

private:
    std::unique_ptr<TxControlBrowser> pBrowser_;  // the form-control property browser, null when closed
    std::unique_ptr<TxLibraryObject> pBasicIde_;
    std::unique_ptr<KovObject> pKovObject_;
    std::unique_ptr<TxLibraryObject> pGuiService_;
    std::unique_ptr<TxConsolidateParams> pConsolidateParams_;
    TxInputController* pInputController_ = nullptr;
    std::unique_ptr<TxMessagePool> pPool_;
    std::array<TxRefDialog*, TXDLG_REF_COUNT> aRefDialogs_{};
    TxModelessDialog* pSearchDialog_ = nullptr;
    std::unique_ptr<TxModelessDialog> pFunctionDialog_;
    struct DragSource {
        std::array<uint16_t, 7> aValues{};
        void* pObject = nullptr;
    } aDragSource_;
    bool bStyleFillMode_ = false;
};
