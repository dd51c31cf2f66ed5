/*
 * Holds the program's single set of general options and carries it to and from a text file of
 * "Key=Value" lines. Setting and loading both replace the whole set first and then call Apply,
 * which hands the note author and the undo limit to the rest of the program. Setting does this
 * before it writes, so a failed write costs only the file.
 */
#include "app/TxAppOptions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "core/TxCell.h"
#include "plxapp/PlxUndoManager.h"

namespace {

// The keys of the file, the user's data in the order of the page's fields.
const char* const kUserKeys[TX_USER_FIELD_COUNT] = {"Firma", "Vorname", "Name", "Kuerzel", "Strasse", "Ort"};
// Changing a key makes the line in existing files unknown, and its value is lost at the next load.
constexpr const char* kUndoKey = "RueckgaengigSchritte";
constexpr const char* kFolderKey = "Dokumente";

TxGeneralOptions& Options() {
    static TxGeneralOptions aOptions;
    return aOptions;
}

String Utf8(const std::string& r) { return String::FromUtf8(r); }
std::string Utf8(const String& r) { return r.ToUtf8(); }

// Fields 1 and 2 are first name and name. The space goes in only when both are filled: "A" and "B"
// give "A B", an empty first name and "B" give "B". The undo limit reaches only documents open
// now.
void Apply(const TxGeneralOptions& r) {
    String aAuthor = r.aUserData[1];
    if (!aAuthor.IsEmpty() && !r.aUserData[2].IsEmpty()) aAuthor += " ";
    aAuthor += r.aUserData[2];
    TxSetNoteAuthor(aAuthor);
    const TxDocumentList& rDocs = TxGetDocumentList();
    for (uint16_t i = 0; i < rDocs.GetCount(); ++i)
        if (TxDocShell* p = rDocs.GetDocument(i))
            if (PlxUndoManager* pUndo = p->GetUndoManager()) pUndo->SetMaxUndoActionCount(r.nUndoSteps);
}

}  // namespace

const TxGeneralOptions& TxGetGeneralOptions() { return Options(); }

// A variable counts only when it holds an absolute path. With XDG_CONFIG_HOME "conf" and HOME
// "/home/u" the result is /home/u/.config/tabrix/tabrix3.ini.
String TxGetOptionsFileName() {
    std::string aBase;
    const char* pXdg = std::getenv("XDG_CONFIG_HOME");
    if (pXdg && pXdg[0] == '/')
        aBase = pXdg;
    else if (const char* pHome = std::getenv("HOME"); pHome && pHome[0] == '/')
        aBase = std::string(pHome) + "/.config";
    else
        return String();
    return Utf8(aBase + "/tabrix/tabrix3.ini");
}

bool TxSetGeneralOptions(const TxGeneralOptions& rOptions) {
    Options() = rOptions;
    Apply(rOptions);
    const String aName = TxGetOptionsFileName();
    if (aName.IsEmpty()) return false;
    const std::filesystem::path aPath(Utf8(aName));
    std::error_code aErr;
    // The error is not looked at here: without the folder the temporary file cannot be opened, and
    // that returns false.
    std::filesystem::create_directories(aPath.parent_path(), aErr);
    // A new file renamed over the old: a failed write leaves the old one.
    const std::filesystem::path aTemp = aPath.string() + ".neu";
    {
        std::ofstream aOut(aTemp, std::ios::binary | std::ios::trunc);
        if (!aOut) return false;
        aOut << kUndoKey << '=' << rOptions.nUndoSteps << '\n';
        for (uint16_t i = 0; i < TX_USER_FIELD_COUNT; ++i)
            aOut << kUserKeys[i] << '=' << Utf8(rOptions.aUserData[i]) << '\n';
        aOut << kFolderKey << '=' << Utf8(rOptions.aDocumentFolder) << '\n';
        // Pushes out the buffered text so that a write error, such as a full disk, shows in the
        // stream before the rename.
        aOut.flush();
        if (!aOut) {
            aOut.close();
            std::filesystem::remove(aTemp, aErr);
            return false;
        }
    }
    // The stream was closed at the end of its block, so the complete file is what gets renamed.
    std::filesystem::rename(aTemp, aPath, aErr);
    return !aErr;
}

void TxLoadGeneralOptions() {
    // Starts from the defaults, so a key absent from the file does not keep an earlier value.
    TxGeneralOptions a;
    const String aName = TxGetOptionsFileName();
    // An empty name fails to open, and the loop is skipped.
    std::ifstream aIn(aName.IsEmpty() ? std::string() : Utf8(aName), std::ios::binary);
    std::string aLine;
    while (aIn && std::getline(aIn, aLine)) {
        if (!aLine.empty() && aLine.back() == '\r') aLine.pop_back();
        // Only the first "=" separates, so "Firma=A=B" gives the value "A=B".
        const size_t nEq = aLine.find('=');
        if (nEq == std::string::npos) continue;
        const std::string aKey = aLine.substr(0, nEq);
        // A String holds at most 0xFFFF bytes; a longer value is not taken.
        const std::string aValue = aLine.substr(nEq + 1);
        if (aValue.size() > 0xFFFF) continue;
        if (aKey == kUndoKey) {
            char* pEnd = nullptr;
            // The whole value must be a number: "20x" is refused. The range is checked on the
            // long, before the cast could cut it to 16 bits.
            const long n = std::strtol(aValue.c_str(), &pEnd, 10);
            if (pEnd && *pEnd == 0 && !aValue.empty() && n >= TxGeneralOptions::MIN_UNDO_STEPS &&
                n <= TxGeneralOptions::MAX_UNDO_STEPS)
                a.nUndoSteps = uint16_t(n);
        } else if (aKey == kFolderKey) {
            a.aDocumentFolder = Utf8(aValue);
        } else {
            // An unknown key matches nothing here; of a repeated key the last line wins.
            for (uint16_t i = 0; i < TX_USER_FIELD_COUNT; ++i)
                if (aKey == kUserKeys[i]) a.aUserData[i] = Utf8(aValue);
        }
    }
    Options() = a;
    Apply(a);
}
