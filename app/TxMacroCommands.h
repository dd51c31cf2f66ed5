// The spreadsheet's BASIC macros: the libraries of the application (in the
// user's library folder) and of each document (in its file), the macro
// chooser of Datei > Makro... and the running of a macro. A document's
// macros run only after the user's consent (TxDocShell::AskMacroConsent);
// the user's own libraries need none.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class BASICMANAGER;
class PlxRequest;
class TxDocShell;
class Window;

// Slots of the document shell's macro commands.
constexpr uint16_t TX_SID_EDIT_MACRO = 20308;
constexpr uint16_t TX_SID_BASIC_IDE_APPEAR = 30788;
constexpr uint16_t TX_SID_MACRO_CHOOSER = 20310;

// The application's libraries: the file tabrix.sbl of the user's library
// folder, read on first use.
BASICMANAGER& TxGetAppBasicManager();
// Writes them back into that file; false when it cannot be written.
bool TxStoreAppBasicManager();
// Forgets them (the program ends; tests start anew).
void TxResetAppBasicManager();

// Runs the method of the module of the library held by the manager, as the
// macro chooser does; a document's macro only with consent. A run-time
// error shows in an error box. False when the macro is not there or did not
// run.
bool TxRunMacro(TxDocShell& rShell, BASICMANAGER& rManager, const String& rLibrary, const String& rModule,
                const String& rMethod, Window* pParent);

// A macro by its name, as a form control names it: "Library.Module.Method"
// (the standard library's name in any case), "Module.Method" or "Method"
// in the document's standard library; the document's libraries first, then
// the user's. False when there is no such macro.
bool TxRunMacroByName(TxDocShell& rShell, const String& rName, Window* pParent);

void TxExecuteMacroCommand(PlxRequest& rRequest, TxDocShell& rShell);
// Whether the command is offered.
bool TxIsMacroCommandEnabled(uint16_t nSlot);
