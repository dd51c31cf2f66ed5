#include "obgui/GuiApplication.h"

#include <cstdlib>
#include <memory>

#include <QtCore/QByteArray>
#include <QtCore/QLibraryInfo>
#include <QtCore/QLocale>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>

namespace {

// The toolkit keeps references to argc and argv for its whole life.
int nArgc = 1;
char aProgramName[] = "tabrix3";
char aPlatformOption[] = "-platform";
char aOffscreen[] = "offscreen";
char* aArgv[] = {aProgramName, aPlatformOption, aOffscreen, nullptr};

QApplication*& OwnApplication() {
    static QApplication* pApp = nullptr;
    return pApp;
}

bool HasDisplay() {
    const char* pX = std::getenv("DISPLAY");
    const char* pWayland = std::getenv("WAYLAND_DISPLAY");
    return (pX && *pX) || (pWayland && *pWayland);
}

bool bWindowsMade = false;

}  // namespace

void NoteWindowMade() { bWindowsMade = true; }

// German number and date spelling in the toolkit's controls too.
void LoadGermanTexts(QApplication& rApp) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* pTranslator = new QTranslator(&rApp);  // goes with the application
    if (pTranslator->load(QLocale(QLocale::German), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        rApp.installTranslator(pTranslator);
}

namespace {

// Once a window was shown the toolkit holds statics of its own (input
// devices) that are made after this handler was registered and so die
// before it runs; deleting the application then crashes. It is left alive
// then (the program's start stub and the window tests end it before exit).
void ReleaseAtExit() {
    if (!bWindowsMade) ReleaseGuiApplication();
}

}  // namespace

bool EnsureGuiApplication() {
    if (QCoreApplication* pCore = QCoreApplication::instance()) return qobject_cast<QGuiApplication*>(pCore) != nullptr;
    // A widget application, so that windows and dialogs can be made on it too.
    nArgc = (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !HasDisplay()) ? 3 : 1;
    OwnApplication() = new QApplication(nArgc, aArgv);
    LoadGermanTexts(*OwnApplication());
    std::atexit(ReleaseAtExit);
    return true;
}

void ReleaseGuiApplication() {
    delete OwnApplication();
    OwnApplication() = nullptr;
}
