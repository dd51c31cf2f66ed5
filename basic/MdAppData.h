// The BASIC interpreter's process-wide state: the running program, the
// object factory, the compiler, the module being run and the number of
// libraries (MDAPPDATA), and what the interpreter needs of its host
// (MDHOST): the GUI's message processing, the console and the message box.
#pragma once

#include <cstdint>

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

// The host of the interpreter; the program installs its own (GUI messages,
// console window, message boxes), tests a scripted one. The default writes
// the console to standard output and reads nothing.
class MDHOST {
public:
    virtual ~MDHOST() = default;
    // Called every 32 instructions so that the GUI processes its messages;
    // a handler may stop the program here.
    virtual void Reschedule() {}
    virtual void WriteConsole(const String& text);
    // False at the end of the input.
    virtual bool ReadConsole(const String& prompt, String& line);
    virtual void MessageBox(const String& text);
};

// Not owned; null installs the default again.
void MdSetHost(MDHOST* host);
MDHOST& MdGetHost();
