#!/usr/bin/env bash
# End-to-end test of a pivot table in the real program under a virtual X
# display:
#   tabrix3_pivot.sh <path of tabrix3> <folder for screenshots and logs>
# It takes its setup and steps from tabrix3_window.sh. It types a small
# table (Name, Wert over three records: Ost 20, West 35, Ost 10) into
# A1:B4, opens Daten > Datenpilot > Aufrufen... with the cursor in it,
# drags the field Name into the row area and Wert into the data area with
# the mouse, presses OK, saves and checks the sums in the file (txcelldump
# reads the pivot list as the program does): Ost 30, West 35 and the grand
# total 65. Screenshots are taken after each step.
set -uo pipefail

TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "$0")/tabrix3_window.sh"

type_column() {
    for text in "$@"; do type_cell "$text"; done
    xdotool key --clearmodifiers ctrl+Home
    sleep 0.2
}

type_table() {
    xdotool windowfocus --sync "$window"
    type_column Name Ost West Ost
    xdotool key Right
    type_column Wert 20 35 10
    xdotool key --clearmodifiers ctrl+Home Down
    screenshot table-typed
}

# Presses the left button at one point of the dialog and lets it go at
# another, in small steps as a hand would.
drag() {
    local dialog=$1 x1=$2 y1=$3 x2=$4 y2=$5
    xdotool mousemove --window "$dialog" "$x1" "$y1"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove --window "$dialog" $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
    sleep 0.2
    xdotool mousemove --window "$dialog" "$x2" "$y2"
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
}

make_pivot() {
    local before dialog
    before=$(visible_windows)
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+t
    sleep 0.5
    # Datenpilot, then Aufrufen...
    xdotool key d
    sleep 0.4
    xdotool key a
    wait_for 50 xdotool search --onlyvisible --name '^Pivottabelle$' || fail "the pivot dialog did not open"
    dialog=$(xdotool search --onlyvisible --name '^Pivottabelle$' | head -1)
    xdotool windowfocus --sync "$dialog"
    sleep 0.5
    screenshot pivot-dialog
    # The layout's buttons: the selection area at the right (Name, Wert
    # one under the other), the row area at the left, the data area beside
    # it (the places as the dialog lays them out).
    drag "$dialog" 517 57 73 97
    drag "$dialog" 517 81 283 97
    screenshot pivot-fields
    # OK, at the top of the buttons at the right (the keys stay with the
    # field areas the mouse used).
    xdotool mousemove --window "$dialog" 718 19 click 1
    wait_for 50 windows_are "$before" || fail "the pivot dialog did not close"
    sleep 0.5
    screenshot pivot-made
}

pivot_sums() {
    saved_cells | awk -F'\t' '
        $1 ~ /^[A-Z]+([6-9]|1[0-9])$/ && $2 == "Text" { label[substr($1, 2)] = $4 }
        $1 ~ /^[A-Z]+([6-9]|1[0-9])$/ && $2 == "Wert" { value[substr($1, 2)] = $4 }
        END { for (r in label) if (r in value) print label[r] "=" value[r] }' | sort
}

document="$out/pivot.txd"
rm -f "$document"
start_program "$document"
type_table
make_pivot
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+s
wait_for 50 test -s "$document" || fail "Strg+S wrote no file $document"
sleep 0.5
screenshot pivot-saved
sums=$(pivot_sums)
expected=$'Gesamtergebnis=65\nOst=30\nWest=35'
[[ "$sums" == "$expected" ]] || fail "the pivot's sums in the file: got
$sums
expected
$expected
cells:
$(saved_cells)"
quit_program
echo "passed: typing a table, Daten > Datenpilot > Aufrufen... with Name dragged into the rows and Wert into the data, the sums saved; screenshots in $out"
