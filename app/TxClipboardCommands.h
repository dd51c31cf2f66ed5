// The clipboard commands of a document window: Ausschneiden, Kopieren,
// Einfügen and Inhalte einfügen (paste special) of the Bearbeiten menu, the
// keys Strg+X, Strg+C, Strg+V and the tool box. The cell commands
// (TxCellCommands) hand their slots here.
#pragma once

#include <cstdint>

class PlxRequest;
class TxViewFunc;
class Window;

// True when the slot is a clipboard command (whether or not it could run).
bool TxExecuteClipboardCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pDialogParent);
// For a clipboard slot: whether the command can run now (answers false for
// any other slot and sets bIsClipSlot false).
bool TxIsClipboardCommandEnabled(uint16_t nSlot, TxViewFunc& rView, bool& bIsClipSlot);
