// The BASIC interpreter's process-wide state: the running program, the
// object factory, the compiler, the module being run and the number of
// libraries (MDAPPDATA), and what the interpreter needs of its host
// (MDHOST): the GUI's message processing, the console and the message box.
#pragma once

#include <cstdint>
#include <string>

#include "rtools/String.h"

class MDINSTANCE;
class MDFACTORY;
class MDMODULE;

struct MDAPPDATA {
    MDINSTANCE* instance = nullptr;  // the running program; null when none runs
    MDFACTORY* factory = nullptr;    // registered while a library exists
    void* compiler = nullptr;        // the active compiler context
    MDMODULE* currentModule = nullptr;
    uint16_t libraryCount = 0;
};

MDAPPDATA* GETMDAPPDATA();

// The host of the interpreter: the GUI's messages, the console and the
// message box. The default goes through the dialog seam (obgui/DialogSeam.h):
// console output is shown a line at a time in a message box (OK goes on,
// Cancel is error 18), what is left of a line when the program ends in one
// box, and console input is asked in a small dialog whose title is the
// prompt (Cancel: false). Tests install scripted hosts.
class MDHOST {
public:
    virtual ~MDHOST() = default;
    // Called every 32 instructions so that the GUI processes its messages;
    // a handler may stop the program here.
    virtual void Reschedule() {}
    virtual void WriteConsole(const String& text);
    // Shows console output not yet shown (the program ends).
    virtual void FlushConsole();
    // False when the user cancels (or the input ends).
    virtual bool ReadConsole(const String& prompt, String& line);
    virtual void MessageBox(const String& text);
    // A long compile begins and ends: the default captures the mouse of the
    // application's window and shows the wait pointer meanwhile.
    virtual void SetBusy(bool busy);

private:
    // Shows a line of console output; false when the user cancels.
    bool ShowConsoleLine(const String& line);
    std::string pendingOutput_;
};

// The resource id of the console input dialog.
constexpr uint16_t RID_MD_CONSOLEDIALOG = 14101;

// Not owned; null installs the default again.
void MdSetHost(MDHOST* host);
MDHOST& MdGetHost();
