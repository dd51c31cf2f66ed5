#include "obgui/GuiApplication.h"

#include <QtCore/QByteArray>
#include <QtGui/QGuiApplication>

#include <cstdlib>
#include <memory>

namespace {

// The toolkit keeps references to argc and argv for its whole life.
int nArgc = 1;
char aProgramName[] = "tabrix3";
char aPlatformOption[] = "-platform";
char aOffscreen[] = "offscreen";
char* aArgv[] = {aProgramName, aPlatformOption, aOffscreen, nullptr};

std::unique_ptr<QGuiApplication>& OwnApplication() {
    static std::unique_ptr<QGuiApplication> pApp;
    return pApp;
}

bool HasDisplay() {
    const char* pX = std::getenv("DISPLAY");
    const char* pWayland = std::getenv("WAYLAND_DISPLAY");
    return (pX && *pX) || (pWayland && *pWayland);
}

}  // namespace

bool EnsureGuiApplication() {
    if (QCoreApplication* pCore = QCoreApplication::instance())
        return qobject_cast<QGuiApplication*>(pCore) != nullptr;
    nArgc = (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasDisplay()) ? 3 : 1;
    OwnApplication() = std::make_unique<QGuiApplication>(nArgc, aArgv);
    std::atexit(ReleaseGuiApplication);
    return true;
}

void ReleaseGuiApplication() {
    OwnApplication().reset();
}
