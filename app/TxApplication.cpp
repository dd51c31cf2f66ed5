#include "app/TxApplication.h"

#include <new>

#include "app/TxObjectCommands.h"
#include "app/TxPivotCommands.h"
#include "app/TxControlBrowser.h"
#include "app/TxAppOptions.h"
#include "app/TxControllers.h"
#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "app/TxMessagePool.h"
#include "app/TxShells.h"
#include "app/TxSlotMaps.h"
#include "core/TxDrawLayer.h"
#include "basic/BasicDll.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "data/TxAutoFormat.h"
#include "dbfront/KovObject.h"
#include "obgui/Application.h"
#include "obgui/MessageBox.h"
#include "obgui/StatusBar.h"
#include "plxapp/PlxSlotItems.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

namespace {

TxLibraryObject* pChartLibrary = nullptr;

// An allocation that fails leaves the object null; the program goes on.
template <typename T, typename... A>
std::unique_ptr<T> Make(const char* pName, A&&... args) {
    std::unique_ptr<T> p(new (std::nothrow) T(std::forward<A>(args)...));
    if (p && pName) TxLogLifecycle("make", pName);
    return p;
}

template <typename T>
void Delete(std::unique_ptr<T>& p, const char* pName) {
    if (!p) return;
    p.reset();
    if (pName) TxLogLifecycle("delete", pName);
}

// The form-control property browser (slot 10163).
void StateBrowser(PlxItemSet& rSet, PlxShell& rShell) { static_cast<TxApplication&>(rShell).StateShowBrowser(rSet); }
void ExecBrowser(PlxRequest& rRequest, PlxShell& rShell) {
    static_cast<TxApplication&>(rShell).ExecShowBrowser(rRequest);
}

}  // namespace

PLX_IMPL_TYPEINFO(TxApplication, PlxApplication)

TxApplication::TxApplication() : PlxApplication(String("Tabrix")) {}

TxApplication::~TxApplication() = default;

TxApplication* TxApplication::Get() {
    PlxApplication* p = PlxApplication::Get();
    return p && p->IsA(StaticType()) ? static_cast<TxApplication*>(p) : nullptr;
}

TxLibraryObject* TxApplication::GetChartLibrary() { return pChartLibrary; }

const PlxInterface* TxApplication::GetStaticInterface() {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetInterfaceById(GetInterfaceId()) : nullptr;
}

const PlxInterface* TxApplication::GetInterface() const {
    const PlxInterface* p = GetStaticInterface();
    return p ? p : PlxApplication::GetInterface();
}

void TxApplication::RegisterInterface(PlxApplication& rApp) {
    const TxSlotFuncs aFuncs[] = {{ExecBrowser, StateBrowser}};
    TxRegisterInterface(rApp, TXIF_APPLICATION, aFuncs, std::size(aFuncs), InitInterface);
}

void TxApplication::InitInterface(PlxInterface& r) { r.RegisterObjectBar(0, 25000); }

int TxApplication::Main(int argc, char** argv) {
    Application::SetAppName(String("tabrix3"));
    std::unique_ptr<ResourceManager> pResMgr = CreateResManager(String("tx"));
    Application::SetResManager(pResMgr.get());
    TxLogLifecycle("make", "resource manager");

    // Made in this order, deleted in the same order after the loop.
    std::unique_ptr<TxLibraryObject> pDialogs(new (std::nothrow) TxLibraryObject("dlgkit"));
    std::unique_ptr<TxLibraryObject> pChart(new (std::nothrow) TxLibraryObject("chartkit"));
    std::unique_ptr<TxLibraryObject> pImage(new (std::nothrow) TxLibraryObject("imagekit"));
    std::unique_ptr<TxLibraryObject> pFormIde1(new (std::nothrow) TxLibraryObject("formide"));
    std::unique_ptr<BASICDLL> pBasic = Make<BASICDLL>("BASICDLL");
    std::unique_ptr<TxLibraryObject> pFormIde2(new (std::nothrow) TxLibraryObject("formide"));
    pChartLibrary = pChart.get();
    // The drawing library's factory callback for form controls belongs to the
    // drawing layer; it is installed when that layer exists.

    const int nCode = RunLoop(argc, argv);

    pChartLibrary = nullptr;
    pDialogs.reset();
    pChart.reset();
    pImage.reset();
    pFormIde1.reset();
    Delete(pBasic, "BASICDLL");
    pFormIde2.reset();
    Application::SetResManager(nullptr);
    pResMgr.reset();
    TxLogLifecycle("delete", "resource manager");
    return nCode;
}

void TxApplication::Init() {
    InitGlobals();
    TxLogLifecycle("init", "globals");
    // The drawing library makes the form controls through the program.
    TxInstallFormControlFactory();
    // Charts drawn from their ranges.
    TxInstallObjectKinds();
    // A pivot table asks before it writes over cells that are not empty.
    TxInstallPivotOverwriteQuery();
    pGuiService_.reset(new (std::nothrow) TxLibraryObject("gui service"));
    pPool_ = Make<TxMessagePool>("TxMessagePool");
    SetPool(pPool_.get());

    TxApplication::RegisterInterface(*this);
    TxLogLifecycle("register", "TxApplication");
    RegisterFactory(TxDocShell::CreateFactory());
    TxLogLifecycle("register", "factory tabrix3");
    TxDocShell::RegisterInterface(*this);
    TxLogLifecycle("register", "TxDocShell");
    RegisterViewFactory({1, String("TxTabViewShell")});
    TxLogLifecycle("register", "view factory 1");
    TxTabViewShell::RegisterInterface(*this);
    TxLogLifecycle("register", "TxTabViewShell");
    RegisterViewFactory({2, String("TxPreviewShell")});
    TxLogLifecycle("register", "view factory 2");
    TxPreviewShell::RegisterInterface(*this);
    TxLogLifecycle("register", "TxPreviewShell");
    TxDrawShell::RegisterInterface(*this);
    TxLogLifecycle("register", "TxDrawShell");
    TxDrawTextObjectBar::RegisterInterface(*this);
    TxLogLifecycle("register", "TxDrawTextObjectBar");
    TxEditShell::RegisterInterface(*this);
    TxLogLifecycle("register", "TxEditShell");
    TxPivotShell::RegisterInterface(*this);
    TxLogLifecycle("register", "TxPivotShell");
    TxTabPopShell::RegisterInterface(*this);
    TxLogLifecycle("register", "TxTabPopShell");

    // Tool-box and status-bar controllers, in this order.
    const String aCtl("ctlkit");
    for (int i = 0; i < 4; ++i) RegisterController({PlxControllerRecord::TOOLBOX, 0, aCtl});
    for (uint16_t n : {5552, 10007, 10015, 10017, 10185, 10186, 10187, 10200, 10201})
        RegisterController({PlxControllerRecord::TOOLBOX, n, aCtl});
    TxScenarioController::RegisterControl(*this, 20378);
    TxInsertDrawController::RegisterControl(*this, 10244);
    // The form library's controller of the form controls is the drawing one.
    RegisterController({PlxControllerRecord::TOOLBOX, 10144, String("formide"), PlxEnumSlotItem::StaticType(),
                        TxDrawToolBoxControl::Create});
    TxAlignPopupController::RegisterControl(*this, 0);
    RegisterController({PlxControllerRecord::STATUSBAR, 0, aCtl});

    pBasicIde_.reset(new (std::nothrow) TxLibraryObject("BASIC IDE"));
    // The program-wide autoformats, "Standard" first, then the file's; a file
    // that cannot be read is said once and the built-in entry is used.
    // Extras > Optionen's general options.
    TxLoadGeneralOptions();
    if (TxAutoFormat* pAutoFormat = TxInstallAutoFormat()) {
        TxLogLifecycle("make", "autoformat");
        const String aMessage = pAutoFormat->GetLoadMessage();
        if (!aMessage.IsEmpty()) WarningBox(nullptr, WB_OK, aMessage).Execute();
    }
    // The input line registers its child window when the input line exists.
    TxLogLifecycle("init", "chartkit");
    TxLogLifecycle("init", "imagekit");
    pKovObject_ = Make<KovObject>("KovObject");
}

void TxApplication::Exit() {
    // The documents and their windows go before the program-wide data.
    TxGetDocumentList().CloseAll();
    TxGetDialogService().CloseModelessDialogs();
    CloseModelessDialogs();
    Delete(pKovObject_, "KovObject");
    DeleteBrowser();
    pBasicIde_.reset();
    pGuiService_.reset();
    SetPool(nullptr);
    Delete(pPool_, "TxMessagePool");
    // The last consolidation's parameters stay with the object until it dies.
    if (TxAutoFormat* pAutoFormat = GetAutoFormat()) {
        pAutoFormat->Store();
        TxLogLifecycle("store", "autoformat");
    }
    ExitGlobals();
    TxLogLifecycle("exit", "globals");
}

void TxApplication::Started() {
    PlxApplication::Started();
    GetDispatcher().Execute(PLX_SID_STARTUP_DONE, PLX_CALL_SYNCHRON);
    TxGetDocumentList().Install(*this);
    TxGetDocumentList().OpenCommandLine(GetArgc(), GetArgv());
    // The tool bar shows the file commands enabled from the start, not
    // only once a menu was opened.
    UpdateSlots();
}

bool TxApplication::QueryExit() { return TxGetDocumentList().QueryClose() && PlxApplication::QueryExit(); }

std::unique_ptr<StatusBar> TxApplication::CreateStatusBar(Window* pParent) {
    auto pBar = std::make_unique<StatusBar>(pParent, 5);
    const LocaleSettings aLocale;
    const struct {
        uint16_t nId;
        String aSample;
    } aFields[] = {
        {SID_STATUS_FIELD, String()},
        {SID_ZOOM_STATUS, String("1000%")},
        {SID_STAT_MODIFIED, String("*")},
        {SID_STATUS_MAIL, String("Mail")},
        {SID_STATUS_TIME, aLocale.GetTime(Time(23, 59, 59), true, false)},
        {SID_STATUS_DATE, aLocale.GetDate(Date(31, 12, 2999))},
    };
    for (const auto& r : aFields) {
        if (r.nId == SID_STATUS_FIELD)
            pBar->InsertItem(r.nId, 180, 0x49, 5);
        else
            pBar->InsertItem(r.nId, uint16_t(pBar->GetTextWidth(r.aSample) + 8), 0x0A, 5);
    }
    pBar->Show();
    return pBar;
}
