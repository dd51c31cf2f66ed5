// The commands of the edit shell, which the table view shell puts over itself
// while a cell is edited in place: Löschen, Ausschneiden, Kopieren, Einfügen
// (as plain text through the system clipboard), Alles auswählen and
// Sonderzeichen on the edit text, and the character attributes Schriftart,
// Schriftgröße, Schriftfarbe, Fett, Kursiv and Unterstrichen on its selected
// characters (at the caret: on what is typed next there is nothing to act
// on, so on the character before it), with their states.
#pragma once

class PlxItemSet;
class PlxRequest;
class PlxShell;

void TxExecuteEditShell(PlxRequest& rRequest, PlxShell& rShell);
void TxExecuteEditAttr(PlxRequest& rRequest, PlxShell& rShell);
void TxGetEditAttrState(PlxItemSet& rSet, PlxShell& rShell);
