// Inserting pictures, charts and embedded objects at the cell cursor of the
// table view shell: "InsertImage" (10241) reads a picture through the file
// dialog, "InsertChart" (10140) and "InsertObject" (5561).
#pragma once

#include <cstdint>

class PlxItemSet;
class PlxRequest;
class TxTabViewShell;

void TxExecuteObjectCommand(PlxRequest& rRequest, TxTabViewShell& rShell);
void TxGetObjectCommandState(PlxItemSet& rSet, TxTabViewShell& rShell);
