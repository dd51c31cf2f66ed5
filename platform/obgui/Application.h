// The GUI library's application: the toolkit on the display, the message
// loop, the wait pointer and the refusal beep.
//
// Init makes the toolkit's application object on the display the program runs
// on (the off-screen platform when QT_QPA_PLATFORM says so). Without a display
// Init answers false instead of letting the toolkit abort the process. Posted
// events run from the message loop in the order they were posted.
#pragma once

#include <cstdint>
#include <functional>

#include "rtools/Rectangle.h"
#include "rtools/String.h"

class ResourceManager;
class Window;

class Application {
public:
    // False when no display can be reached or the toolkit cannot start.
    static bool Init();
    // Destroys what Init made (every window must be gone).
    static void DeInit();
    static bool IsInitialized();

    // The module name; answers the previous one.
    static String SetAppName(const String& rName);
    static const String& GetAppName();
    // The name the user reads in the title of a message box that has none
    // of its own (the module name until one is set).
    static void SetDisplayName(const String& rName);
    static const String& GetDisplayName();

    // Runs the message loop until Quit; answers the loop's exit code.
    static int Execute();
    static void Quit(int nCode = 0);
    // Runs what is waiting in the queue now, without waiting for more.
    static void Reschedule();
    // Runs fn from the message loop after everything posted before it.
    static void PostUserEvent(std::function<void()> fn);

    // Wait(true) shows the wait pointer over every window until the matching
    // Wait(false); calls nest.
    static void Wait(bool bOn);
    static uint16_t GetWaitCount();

    // Modal dialogs and boxes running now (each nested run counts). A
    // ModalRun counts one while it lives; the dialog seam's runs hold one.
    static uint16_t GetModalCount();
    class ModalRun {
    public:
        ModalRun();
        ~ModalRun();
        ModalRun(const ModalRun&) = delete;
        ModalRun& operator=(const ModalRun&) = delete;
    };

    // The window message boxes and dialogs are parented to when the caller
    // names none (null before the program's frame exists).
    static Window* GetAppWindow();
    static void SetAppWindow(Window* pWindow);
    // The size of the primary screen's free area in pixels; 0 x 0 without
    // the toolkit.
    static Size GetScreenSizePixel();

    // The default resource manager of ResId and ResString (not owned).
    static void SetResManager(ResourceManager* pManager);
    static ResourceManager* GetResManager();
};

Window* GetAppWindow();

class Sound {
public:
    // The refusal beep. Counted, so that tests can see a refusal.
    static void Beep();
    static uint32_t GetBeepCount();
};
