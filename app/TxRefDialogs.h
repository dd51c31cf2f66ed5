// The reference dialogs of the registry that stay open beside the table:
// while one is open and takes references, a range marked in a table view
// becomes the text of its reference field. The dialog itself is the
// dialogs layer's; this part registers it with the application, hands it the
// picked ranges and applies its result.
#pragma once

class TxArea;
class TxDbNameDialog;
class TxFilterDialog;
class TxNameDialog;
class TxQueryParams;
class TxSpecialFilterDialog;
class TxViewFunc;
class Window;

// Einfügen > Namen > Festlegen...: opens the name dialog on the view's
// document (nothing while one is open); false when none was opened.
bool TxOpenNameDialog(TxViewFunc& rView, Window* pParent);
// The name dialog open now, or null.
TxNameDialog* TxGetNameDialog();
// Standardfilter... and Spezialfilter... beside the table over the
// range's parameters (nothing while a filter dialog is open).
bool TxOpenFilterDialog(TxViewFunc& rView, Window* pParent, const TxQueryParams& rParams, bool bSpecial);
TxFilterDialog* TxGetFilterDialog();
TxSpecialFilterDialog* TxGetSpecialFilterDialog();
// Daten > Bereich festlegen... beside the table over the area.
bool TxOpenDbRangeDialog(TxViewFunc& rView, Window* pParent, const TxArea& rArea);
TxDbNameDialog* TxGetDbRangeDialog();
