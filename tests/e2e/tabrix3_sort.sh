#!/usr/bin/env bash
# End-to-end test of sorting in the real program under a virtual X display:
#   tabrix3_sort.sh <path of tabrix3> <folder for screenshots and logs>
# It takes its setup and steps from tabrix3_window.sh. It types a small
# table (Name, Wert over three records) into A1:B4, marks it with the
# keyboard, opens Daten > Sortieren..., chooses the second column
# descending (the first key's list has the focus), presses OK, saves and
# checks the order in the file; then Strg+Z, saves again and checks that the
# file has the order as typed. Screenshots are taken after each step.
set -uo pipefail

TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "$0")/tabrix3_window.sh"


# Types the texts down one column from the cursor, then goes back to A1
# (with the keys, so that the layout above the grid does not matter).
type_column() {
    for text in "$@"; do type_cell "$text"; done
    xdotool key --clearmodifiers ctrl+Home
    sleep 0.2
}

type_table() {
    xdotool windowfocus --sync "$window"
    type_column Name Anna Berta Carl
    xdotool key Right
    type_column Wert 20 30 10
    screenshot table-typed
}

mark_table() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+Home
    xdotool key --clearmodifiers shift+Right shift+Down shift+Down shift+Down
    sleep 0.3
    screenshot table-marked
}

sort_second_column_descending() {
    local before dialog
    before=$(visible_windows)
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+t
    sleep 0.5
    screenshot daten-menu
    # Sortieren... comes after Bereich festlegen... and Bereich
    # auswählen...; its letter S is also that of Aufsteigend sortieren.
    xdotool key Down Down Return
    wait_for 50 xdotool search --onlyvisible --name '^Sortieren$' || fail "the sort dialog did not open"
    dialog=$(xdotool search --onlyvisible --name '^Sortieren$' | head -1)
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    # Name is chosen; one down is Wert.
    xdotool key Down
    xdotool key --clearmodifiers alt+s
    sleep 0.3
    screenshot sort-dialog
    xdotool key Return
    wait_for 50 windows_are "$before" || fail "the sort dialog did not close"
    sleep 0.5
    screenshot sorted
}

as_typed=$'A1\tText\tName\tName\nB1\tText\tWert\tWert\nA2\tText\tAnna\tAnna\nB2\tWert\t20\t20\nA3\tText\tBerta\tBerta\nB3\tWert\t30\t30\nA4\tText\tCarl\tCarl\nB4\tWert\t10\t10'
sorted=$'A1\tText\tName\tName\nB1\tText\tWert\tWert\nA2\tText\tBerta\tBerta\nB2\tWert\t30\t30\nA3\tText\tAnna\tAnna\nB3\tWert\t20\t20\nA4\tText\tCarl\tCarl\nB4\tWert\t10\t10'

document="$out/sortieren.txd"
rm -f "$document"
start_program "$document"
type_table
save_and_check table-saved "$as_typed"
mark_table
sort_second_column_descending
save_and_check sorted-saved "$sorted"
undo_last
save_and_check sort-undone "$as_typed"
quit_program
echo "passed: typing a table, Daten > Sortieren... by the second column descending, saving, undo; screenshots in $out"
