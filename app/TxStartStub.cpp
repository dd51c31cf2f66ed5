/*
 * Turns the process arguments into an owned argv and carries the program through GUI start, Main
 * and shutdown. One of the two TxArgs factories builds the texts, TxStartStub takes them by value,
 * and Main gets the pointer array made by Link. System work goes through the TxStartSystem
 * reference, so the same sequence also runs on a replacement. DeInitGui is reached only after a
 * successful InitGui.
 */
#include "app/TxStartStub.h"

#include <cstdio>
#include <cstring>

#include "app/TxDdeServer.h"
#include "app/TxMacroCommands.h"
#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "plxapp/PlxApplication.h"
#include "rtools/ResourceManager.h"

namespace {

bool bMainRunning = false;

class RealStartSystem final : public TxStartSystem {
public:
    // The toolkit has no queue of a fixed size: every size is granted.
    bool SetMessageQueue(int) override { return true; }
    void ShowSystemModalBox(const char* pText, const char* pTitle) override {
        std::fprintf(stderr, "%s: %s\n", pTitle, pText);
    }
    // The program serves its documents to other programs by DDE (a second
    // running program leaves that to the first).
    bool InitGui() override {
        if (!Application::Init()) return false;
        TxStartDdeServer();
        return true;
    }
    // Takes down in reverse what InitGui set up: the DDE server, started last, stops first, and
    // the toolkit goes last.
    void DeInitGui() override {
        TxStopDdeServer();
        // The user's macro library goes while the interpreter is still whole.
        TxResetAppBasicManager();
        Application::DeInit();
    }
    void SayLine(const std::string& rLine) override { std::fprintf(stderr, "%s\n", rLine.c_str()); }
};

std::string ModuleName(const char* p) {
    std::string a = p ? p : "";
    if (a.size() > TX_MAX_MODULE_NAME) a.resize(TX_MAX_MODULE_NAME);
    return a;
}

}  // namespace

// Copies the texts and links anew, because pointers copied from r would aim into r's strings and
// dangle once r is gone.
TxArgs& TxArgs::operator=(const TxArgs& r) {
    aStore_ = r.aStore_;
    Link();
    return *this;
}

// Must run after the last change to aStore_: the pointers aim into its strings, and a push_back
// can move them. The closing null makes the array one longer than GetArgc.
void TxArgs::Link() {
    aArgv_.clear();
    for (std::string& s : aStore_) aArgv_.push_back(s.data());
    aArgv_.push_back(nullptr);
}

TxArgs TxArgs::FromCommandLine(const char* pModule, const char* pCommandLine) {
    TxArgs a;
    a.aStore_.push_back(ModuleName(pModule));
    const std::string aLine = pCommandLine ? pCommandLine : "";
    if (!aLine.empty()) {
        // argv[1] starts at the line's start, even on a blank; nFilled counts
        // the entries including the one being read.
        size_t nFilled = 2;
        bool bOpen = true;
        std::string aCur;
        for (size_t i = 0; i < aLine.size(); ++i) {
            // At 40 entries a blank no longer splits but joins aCur. Before that, "a  b" stores
            // "a" at the first blank, skips the second and opens a new entry for "b".
            if (aLine[i] != ' ' || nFilled >= size_t(TX_MAX_ARGS)) {
                aCur += aLine[i];
                continue;
            }
            a.aStore_.push_back(aCur);
            aCur.clear();
            // Stays false when nothing but blanks follows, so "a " gives the entry "a" and no
            // empty one after it.
            bOpen = false;
            while (i + 1 < aLine.size() && aLine[i + 1] == ' ') ++i;
            if (i + 1 < aLine.size()) {
                ++nFilled;
                bOpen = true;
            }
        }
        if (bOpen) a.aStore_.push_back(aCur);
    }
    a.Link();
    return a;
}

TxArgs TxArgs::FromArgv(int argc, char** argv) {
    TxArgs a;
    a.aStore_.push_back(ModuleName(argc > 0 ? argv[0] : "tabrix3"));
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (a.aStore_.size() < size_t(TX_MAX_ARGS))
            a.aStore_.push_back(argv[i]);
        else
            a.aStore_.back() += std::string(" ") + argv[i];
    }
    a.Link();
    return a;
}

TxStartSystem& TxGetRealStartSystem() {
    static RealStartSystem aSystem;
    return aSystem;
}

int TxRequestMessageQueue(TxStartSystem& rSystem) {
    for (int n = 96; n > 0; n -= 8)
        if (rSystem.SetMessageQueue(n)) return n;
    return 0;
}

int TxStartStub(PlxApplication* pApp, TxArgs aArgs, TxStartSystem& rSystem) {
    TxRequestMessageQueue(rSystem);
    if (!pApp) {
        rSystem.ShowSystemModalBox("no instance of class Application", "Orbel-Error");
        return 1;
    }
    if (!rSystem.InitGui()) {
        const ResourceManager aRes(String("tabrix3"));
        String aText = aRes.GetString(26900);
        if (aText.IsEmpty()) aText = String("tabrix3: Keine grafische Anzeige erreichbar (DISPLAY).");
        rSystem.SayLine(aText.ToUtf8());
        return 1;
    }
    bMainRunning = true;
    const int nCode = pApp->Main(aArgs.GetArgc(), aArgs.GetArgv());
    bMainRunning = false;
    rSystem.DeInitGui();
    return nCode;
}

bool TxIsMainRunning() { return bMainRunning; }
