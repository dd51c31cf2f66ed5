/*
 * Keeps the program-wide GUI state in one function-local record and sets static calls for
 * start-up, message loop, wait pointer, beep and screen size on top of Qt's single application
 * object. Start-up probes the display first and builds the QApplication only when that succeeds;
 * Execute falls back to EnsureGuiApplication when nothing was started. The calls that need Qt look
 * up its instance at the time, so names, counters and window pointers work before Init and after
 * DeInit too.
 */
#include "obgui/Application.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include "obgui/GuiApplication.h"

namespace {

struct AppState {
    // Deleted by DeInit only: at process exit the toolkit's own statics may
    // be gone already (they are made lazily, after Init), and deleting it
    // then crashes.
    QApplication* pApp = nullptr;
    String aName = String("tabrix3");
    String aDisplayName;
    uint16_t nWait = 0;
    Window* pAppWindow = nullptr;
    ResourceManager* pResMgr = nullptr;
    uint32_t nBeeps = 0;
    uint16_t nModal = 0;
    // QApplication holds on to the count and the argument array it is given, so both live in this
    // static record and outlast the object.
    int nArgc = 1;
    char aArgv0[16] = "tabrix3";
    char* aArgv[2] = {aArgv0, nullptr};
};

AppState& State() {
    static AppState aState;
    return aState;
}

const char* Env(const char* pName) {
    const char* p = std::getenv(pName);
    return (p && *p) ? p : nullptr;
}

// The toolkit aborts the process when its platform cannot reach a display;
// so a local X display (":N") is tried first: its socket must accept.
bool LocalXDisplayAnswers(const char* pDisplay) {
    if (pDisplay[0] != ':') return true;  // a remote display: left to the toolkit
    std::string aNumber;
    // Takes what stands between the colon and the screen suffix: ":1.0" gives "1" and so the
    // socket /tmp/.X11-unix/X1.
    for (const char* p = pDisplay + 1; *p && *p != '.'; ++p) aNumber += *p;
    if (aNumber.empty()) return false;
    const std::string aPath = "/tmp/.X11-unix/X" + aNumber;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un aAddr{};
    aAddr.sun_family = AF_UNIX;
    // The address is zeroed and its last byte left alone, so the path stays terminated even when a
    // long one is cut.
    std::strncpy(aAddr.sun_path, aPath.c_str(), sizeof(aAddr.sun_path) - 1);
    const bool bOk = ::connect(fd, reinterpret_cast<sockaddr*>(&aAddr), sizeof(aAddr)) == 0;
    ::close(fd);
    return bOk;
}

// An explicit platform is judged first, by prefix, so a value with options after the name matches
// as well. Any other value, such as "xcb", falls through to the two display variables. A set
// WAYLAND_DISPLAY is enough without a connection attempt; only DISPLAY is probed.
bool DisplayReachable() {
    if (const char* pPlatform = Env("QT_QPA_PLATFORM")) {
        const std::string a(pPlatform);
        if (a.rfind("offscreen", 0) == 0 || a.rfind("minimal", 0) == 0) return true;
        if (a.rfind("wayland", 0) == 0) return Env("WAYLAND_DISPLAY") != nullptr;
    }
    if (Env("WAYLAND_DISPLAY")) return true;
    const char* pDisplay = Env("DISPLAY");
    return pDisplay && LocalXDisplayAnswers(pDisplay);
}

}  // namespace

bool Application::Init() {
    AppState& r = State();
    // Qt allows one application object per process. An existing one is kept, and the answer is
    // true only if it can carry widgets.
    if (QCoreApplication::instance()) return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (!DisplayReachable()) return false;
    r.pApp = new QApplication(r.nArgc, r.aArgv);
    QApplication::setApplicationName(QString::fromStdString(r.aName.ToUtf8()));
    LoadGermanTexts(*r.pApp);
    return true;
}

void Application::DeInit() {
    // Null when the application object was made elsewhere, so that one is left alone; resetting
    // the pointer lets a second call delete nothing.
    delete State().pApp;
    State().pApp = nullptr;
    ReleaseGuiApplication();
}

bool Application::IsInitialized() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

String Application::SetAppName(const String& rName) {
    String aOld = State().aName;
    State().aName = rName;
    // Before Init the name is only stored; Init hands it to Qt.
    if (QCoreApplication::instance()) QCoreApplication::setApplicationName(QString::fromStdString(rName.ToUtf8()));
    return aOld;
}

const String& Application::GetAppName() { return State().aName; }

void Application::SetDisplayName(const String& rName) { State().aDisplayName = rName; }

const String& Application::GetDisplayName() {
    return State().aDisplayName.IsEmpty() ? State().aName : State().aDisplayName;
}

int Application::Execute() {
    if (!IsInitialized() && !EnsureGuiApplication()) return 1;
    return QApplication::exec();
}

void Application::Quit(int nCode) {
    if (QCoreApplication::instance()) QCoreApplication::exit(nCode);
}

void Application::Reschedule() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void Application::PostUserEvent(std::function<void()> fn) {
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp) return;
    // A zero timer fires from the message loop, not from this call. With the application as
    // context object, fn is dropped if the application goes first.
    QTimer::singleShot(0, pApp, std::move(fn));
}

// Only the steps from 0 to 1 and from 1 to 0 touch Qt's cursor stack, so nested calls push one
// cursor. A surplus Wait(false) is ignored rather than wrapping the unsigned count.
void Application::Wait(bool bOn) {
    AppState& r = State();
    const bool bGui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (bOn) {
        if (r.nWait++ == 0 && bGui) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else if (r.nWait > 0) {
        if (--r.nWait == 0 && bGui) QGuiApplication::restoreOverrideCursor();
    }
}

uint16_t Application::GetWaitCount() { return State().nWait; }

uint16_t Application::GetModalCount() { return State().nModal; }
Application::ModalRun::ModalRun() { ++State().nModal; }
Application::ModalRun::~ModalRun() { --State().nModal; }

Window* Application::GetAppWindow() { return State().pAppWindow; }
void Application::SetAppWindow(Window* pWindow) { State().pAppWindow = pWindow; }
Window* GetAppWindow() { return Application::GetAppWindow(); }

Size Application::GetScreenSizePixel() {
    const QScreen* pScreen = IsInitialized() ? QGuiApplication::primaryScreen() : nullptr;
    if (!pScreen) return Size(0, 0);
    const QRect aArea = pScreen->availableGeometry();
    return Size(aArea.width(), aArea.height());
}

void Application::SetResManager(ResourceManager* pManager) { State().pResMgr = pManager; }
ResourceManager* Application::GetResManager() { return State().pResMgr; }

void Sound::Beep() {
    // Counted before the toolkit test, so a refusal shows in the count without a display as well.
    ++State().nBeeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

uint32_t Sound::GetBeepCount() { return State().nBeeps; }
