// Inserting pictures, charts and embedded objects at the cell cursor of the
// table view shell: "InsertImage" (10241) reads a picture through the file
// dialog, "InsertChart" (10140) and "InsertObject" (5561).
#pragma once

#include <cstdint>

class PlxItemSet;
class PlxRequest;
class String;
class TxDocument;
class TxTabViewShell;

void TxExecuteObjectCommand(PlxRequest& rRequest, TxTabViewShell& rShell);

// The program's own embedded kinds: charts drawn from their ranges in the
// draw view (every other kind shows as a frame), and the document's chart
// list. Called once at the application's start.
void TxInstallObjectKinds();

// True when a chart stored in the document does not load (it shows as an
// empty frame); the message that says so.
bool TxHasDamagedCharts(const TxDocument& rDoc);
String TxDamagedChartsMessage();

// True when a chart range of the document meets the cells (the whole grid
// of every table excepted: it needs no second paint).
bool TxChartsShowCells(const TxDocument& rDoc, uint16_t nCol1, uint16_t nRow1, uint16_t nTab1, uint16_t nCol2,
                       uint16_t nRow2, uint16_t nTab2);

// The charts whose ranges hold the cursor cell are drawn again from their
// cells (command 20013); without one a box says so and false is answered.
bool TxUpdateChartsAtCursor(TxTabViewShell& rShell);
void TxGetObjectCommandState(PlxItemSet& rSet, TxTabViewShell& rShell);
