// The spreadsheet as a DDE server: service "tabrix3", a topic per open
// document (its title, as the window shows it), an item per cell reference
// ("B2", "$Tabelle2.C5"). Request gives the cell's text as shown, Poke
// enters the data as if typed (numbers and formulas as such); Execute is not
// taken. The program's own macros reach it directly; Start serves it to
// other programs of the same user too.
#pragma once

class TxDocShell;

// Every document shell (not one that only serves the style organizer)
// registers while it lives.
void TxRegisterDdeDocument(TxDocShell& rShell);
void TxUnregisterDdeDocument(TxDocShell& rShell);

// Serves other programs over the service's socket, polled from the message
// loop; false when another program serves "tabrix3" already.
bool TxStartDdeServer();
void TxStopDdeServer();
