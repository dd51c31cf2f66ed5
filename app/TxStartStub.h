// The start stub: what runs between the process start and the application's
// Main. It asks for the message queue (96 entries, 8 fewer on each refusal,
// down to 8, then without), refuses to run without an application object
// (a system-modal box "no instance of class Application", title
// "Orbel-Error"), starts the GUI library (without a display the program says
// so in one German line), builds argc/argv, runs Main with the main-running
// flag set, and shuts the GUI library down.
//
// Arguments: argv[0] is the module's file name (at most 255 characters) and
// there are at most 40 entries. A command line given as one text is split at
// blanks (runs of blanks skipped; one leading blank gives an empty argv[1]);
// once 40 entries are filled, the rest of the line, blanks included, stays in
// the last. Arguments that the system hands over already split are kept whole
// (a file name with blanks stays one argument); beyond the fortieth they are
// joined with blanks into the last entry, the same limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlxApplication;

constexpr int TX_MAX_ARGS = 40;
constexpr size_t TX_MAX_MODULE_NAME = 255;

class TxArgs {
public:
    // From the module name and one command-line text.
    static TxArgs FromCommandLine(const char* pModule, const char* pCommandLine);
    // From arguments the system split already (argv[0] the module).
    static TxArgs FromArgv(int argc, char** argv);

    TxArgs(const TxArgs& r) { *this = r; }
    TxArgs& operator=(const TxArgs& r);
    TxArgs(TxArgs&&) = default;
    TxArgs& operator=(TxArgs&&) = default;

    int GetArgc() const { return int(aStore_.size()); }
    // argv[argc] is null.
    char** GetArgv() { return aArgv_.data(); }
    const std::string& Get(int i) const { return aStore_[size_t(i)]; }

private:
    TxArgs() = default;
    void Link();
    std::vector<std::string> aStore_;
    std::vector<char*> aArgv_;
};

// What the stub asks of the system; tests replace it.
class TxStartSystem {
public:
    virtual ~TxStartSystem() = default;
    virtual bool SetMessageQueue(int nEntries) = 0;
    virtual void ShowSystemModalBox(const char* pText, const char* pTitle) = 0;
    virtual bool InitGui() = 0;
    virtual void DeInitGui() = 0;
    // One line on the terminal (UTF-8).
    virtual void SayLine(const std::string& rLine) = 0;
};

// The real system: the GUI library on the display, lines on stderr.
TxStartSystem& TxGetRealStartSystem();

// The message queue size the stub got (0: none).
int TxRequestMessageQueue(TxStartSystem& rSystem);

// Runs the stub. The exit code: Main's, 1 when there is no application object
// or no display.
int TxStartStub(PlxApplication* pApp, TxArgs aArgs, TxStartSystem& rSystem);
bool TxIsMainRunning();
