#!/usr/bin/env bash
# End-to-end test of charts, under a virtual X display, on the setup of
# tabrix3_draw.sh:
#   tabrix3_chart.sh <path of tabrix3> <folder for screenshots and logs>
# It types numbers into A1:B4, marks A1:B4 with Shift and the arrow keys,
# chooses Einfügen > Diagramm..., answers the chart dialog with OK (the new
# chart opens for editing in place: its bar shows below it), ends the
# editing with Escape, opens it again with a double click on the chart and
# ends it once more, saves with Strg+S and checks that the file holds an embedded object
# (txcelldump --objects). It ends the program, opens the file again and
# checks on the screenshot that the chart is drawn: coloured bars where the
# cells are otherwise white and grey. Exit code 77 (skipped) when the X
# tools are missing.
set -uo pipefail
TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/tabrix3_window.sh" "$@"

start_program() {
    "$program" "$@" >"$out/tabrix3.log" 2>&1 &
    pid=$!
    wait_for 100 xdotool search --onlyvisible --name 'Tabrix$' || fail "no window titled ... Tabrix appeared"
    window=$(xdotool search --onlyvisible --name 'Tabrix$' | head -1)
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
    sleep 0.5
}

saved_objects() { "$(dirname "$program")/txcelldump" --objects "$document" 2>/dev/null; }
has_chart() { [[ "$(saved_objects)" == *$'\t'23$'\t'* ]]; }

# The number of coloured (not grey) pixels of the window's part of the
# screenshot.
coloured_pixels() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    convert "$out/$1.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -colorspace HSL -channel G -separate \
        -threshold 30% -format "%[fx:int(mean*w*h)]" info: 2>/dev/null
}

type_numbers() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 70 125 click 1
    sleep 0.3
    for v in 3 5 2 6; do type_cell "$v"; done
    xdotool key Up Up Up Up Right
    for v in 4 1 7 2; do type_cell "$v"; done
    xdotool mousemove --window "$window" 70 125 click 1
    sleep 0.2
    xdotool key shift+Down shift+Down shift+Down shift+Right
    sleep 0.3
}

# The colour of a pixel of the window (x y in the window) on a screenshot.
pixel_at() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    convert "$out/$1.png" -format "%[pixel:p{$((X + $2)),$((Y + $3))}]" info: 2>/dev/null
}
# The chart lies at the cursor cell B4; its bar below it, over the cells of
# rows 15 to 20.
bar_shown() { [[ "$(pixel_at "$1" 650 445)" != *"255,255,255"* && "$(pixel_at "$1" 650 445)" != "white" ]]; }

edit_in_place() {
    bar_shown inserted || fail "the new chart did not open for editing in place (pixel $(pixel_at inserted 650 445))"
    xdotool key Escape
    sleep 0.5
    screenshot escaped
    bar_shown escaped && fail "Escape did not end the editing in place"
    xdotool mousemove --window "$window" 210 270 click --repeat 2 --delay 80 1
    sleep 1
    screenshot double-clicked
    bar_shown double-clicked || fail "a double click on the chart did not open its editing in place"
    xdotool key Escape
    sleep 0.5
}

insert_chart() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+e
    sleep 0.5
    xdotool key d
    wait_for 50 xdotool search --onlyvisible --name '^Diagramm einfügen$' || fail "no chart dialog appeared"
    sleep 0.5
    screenshot chart-dialog
    xdotool key Return
    sleep 1
    screenshot inserted
}

save_and_check_chart() {
    xdotool windowfocus --sync "$window"
    rm -f "$document"
    xdotool key --clearmodifiers ctrl+s
    wait_for 50 test -s "$document" || fail "Strg+S wrote no file $document"
    wait_for 50 has_chart || fail "the saved file holds no chart: $(saved_objects)"
}

document="$out/diagramm.txd"
rm -f "$document"
start_program "$document"
type_numbers
screenshot before
before=$(coloured_pixels before)
insert_chart
edit_in_place
save_and_check_chart
quit_program
start_program "$document"
sleep 1
screenshot reopened
after=$(coloured_pixels reopened)
[[ -n "$after" && -n "$before" && "$after" -gt $((before + 200)) ]] ||
    fail "the reopened document shows no chart (coloured pixels $before before, $after now)"
quit_program
echo "passed: a chart over A1:B4 inserted, saved, reopened and shown; screenshots in $out"
