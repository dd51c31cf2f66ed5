// The program-wide options of Extras > Optionen's general pages (the undo
// steps, the user's data, the documents' folder). They are kept in
// $XDG_CONFIG_HOME/tabrix/tabrix3.ini ($HOME/.config when the variable is
// not set), a line "Key=Value" per option in UTF-8; a line the program does
// not know is dropped, a value out of range keeps the default.
#pragma once

#include "dialogs/TxOptionsDialog.h"

const TxGeneralOptions& TxGetGeneralOptions();
// Takes the options over: every open document keeps that many undo steps,
// new notes are signed with the user's first name and name (the login name
// when both are empty), and the file is written. False when it could not be
// written (the options still hold).
bool TxSetGeneralOptions(const TxGeneralOptions& rOptions);
// Reads the file at the program's start (the defaults when there is none).
void TxLoadGeneralOptions();
// The path of the file; empty when neither variable names a folder.
String TxGetOptionsFileName();
