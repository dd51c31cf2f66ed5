// Writes tests/filters/lotus/data/sheet.wk1 and sheet.wk3 with the npm package
// xlsx (0.18.5): node make_oracle_sheets.js <folder>
const XLSX = require('xlsx');
const ws = XLSX.utils.aoa_to_sheet([["Name", "Wert", 7], ["Meier", 1.5, -3], ["Müller", 0.30000000000000004, 32767]]);
const wb = XLSX.utils.book_new(); XLSX.utils.book_append_sheet(wb, ws, "S1");
XLSX.writeFile(wb, process.argv[2] + "/sheet.wk1", {bookType: "wk1"});
XLSX.writeFile(wb, process.argv[2] + "/sheet.wk3", {bookType: "wk3"});
