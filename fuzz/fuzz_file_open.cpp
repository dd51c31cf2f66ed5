// A file of any bytes opened through the document shell as File Open does:
// the detection picks the filter from the bytes, the native load or the
// filter's import reads it. Every failure must show its message (answered
// by the script) and leave the shell without tables; a file that opens must
// save to a native file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "app/TxDocShell.h"
#include "app/TxFileDetect.h"
#include "FuzzDocument.h"
#include "formula/TxFormulaEngine.h"
#include "obgui/DialogSeam.h"
#include "rtools/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    TxInstallFormulaEngine();
    TxFuzzInstallDocumentLists();  // as the program does before its first document
    const std::string base = "/tmp/fuzz_open_" + std::to_string(getpid());
    const std::string in = base + "_in", out = base + "_out.txd";
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    ScriptedDialogs boxes;  // every box is recorded and answered
    TxDetectFilterString(String(in.c_str()));
    {
        TxDocShell shell;
        if (shell.OpenFile(String(in.c_str()))) {
            shell.SaveFileAs(String(out.c_str()));
        } else if (shell.GetDocument()->GetTableCount() != 0) {
            abort();  // a failed open left a half-filled document
        } else if (boxes.GetShownTexts().empty() && boxes.GetUnexpected().empty()) {
            abort();  // a failure the user was not told of
        }
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
