// Einfügen > Funktion... and the input line's autopilot button: the
// function autopilot beside the table, registered with the application as
// the reference dialog of its kind, so that cells marked in a view go into
// its active argument. OK enters the formula into the cursor cell of this
// run of the dialog, or into the input line while a formula is typed there.
#pragma once

class TxFunctionAutopilot;
class TxViewFunc;
class Window;

// Opens the autopilot at the view's cursor cell (nothing while one is
// open); false when none was opened.
bool TxOpenFunctionAutopilot(TxViewFunc& rView, Window* pParent);
// The autopilot open now, or null.
TxFunctionAutopilot* TxGetFunctionAutopilot();
