// Writes xlsx2.xls (BIFF2) and xlsx5.xls (BIFF5) with the npm package xlsx:
// numbers (INTEGER records in BIFF2), texts, logical values and an error
// (BOOLERR), a formula cell. Run by make_fixtures.sh.
const X = require(process.env.XLSX_MODULE || 'xlsx');
const rows = [[1, 2.5, "Text", true], [-3, 1e10, "äöü", false], [65535, 0.1, "", null], [70000, -0.5, "a b", true]];
const ws = X.utils.aoa_to_sheet(rows);
ws['E1'] = {t: 'e', v: 0x07};
ws['E2'] = {t: 'n', v: 3, f: 'A1+2'};
ws['!ref'] = 'A1:E4';
const wb = X.utils.book_new();
X.utils.book_append_sheet(wb, ws, 'Werte');
X.writeFile(wb, 'xlsx2.xls', {bookType: 'biff2'});
const wb5 = X.utils.book_new();
X.utils.book_append_sheet(wb5, ws, 'Werte');
X.utils.book_append_sheet(wb5, X.utils.aoa_to_sheet([[42]]), 'Zweite');
X.writeFile(wb5, 'xlsx5.xls', {bookType: 'biff5'});
