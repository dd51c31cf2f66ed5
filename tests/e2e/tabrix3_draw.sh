#!/usr/bin/env bash
# End-to-end test of drawing objects, under a virtual X display, on the
# setup and steps of tabrix3_window.sh:
#   tabrix3_draw.sh <path of tabrix3> <folder for screenshots and logs>
# It types 5 into A1, chooses Einfügen > Zeichnen > Rechteck, draws a
# rectangle with the mouse over the cells B2 to D6, saves with Strg+S and
# checks that the file holds the rectangle (txcelldump --objects) and the
# cell. It ends the program, opens the file again and checks on the
# screenshot that the rectangle is painted over the cells where it was
# drawn (its fill colour inside, the white of the cells outside). Then it
# opens the rectangle's context menu with a right click (a menu window of
# its own appears; Escape closes it), marks the rectangle with a click,
# deletes it with the Delete key, checks
# that A1 still holds 5, takes the deletion back with Strg+Z and saves.
# It copies the rectangle with Strg+C (xclip reads the objects' formats and
# picture), pastes it at F12 with Strg+V, saves two objects and takes the
# paste back.
# Last it opens the property browser of form controls (Einfügen >
# Steuerelemente > Eigenschaften) and takes a screenshot of it.
# Exit code 77 (skipped) when the X tools are missing.
set -uo pipefail
TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/tabrix3_window.sh" "$@"


# How far right of the window's edge the grid begins (the tool box lies at
# the bottom): x coordinates below are of the grid, plus left.
left=0

saved_objects() { "$(dirname "$program")/txcelldump" --objects "$document" 2>/dev/null; }
has_rectangle() { [[ "$(saved_objects)" == Objekt$'\t'2$'\t'* ]]; }

# The colour of a pixel of the window's screenshot, as RRGGBB.
pixel() {
    convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info: 2>/dev/null | cut -c1-6
}

type_a1() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" $((left + 70)) 125 click 1
    sleep 0.3
    type_cell "5"
}

# From the middle of B2 to the middle of D6 (columns 76 pixels wide from
# x 37 + left, rows 17 pixels high from y 119 in the window).
draw_rectangle() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+e
    sleep 0.5
    screenshot einfuegen-menu
    xdotool key i
    sleep 0.4
    screenshot zeichnen-menu
    xdotool key r
    sleep 0.4
    xdotool mousemove --window "$window" $((left + 136)) 145 mousedown 1
    sleep 0.1
    for x in 160 200 240 266; do
        xdotool mousemove --window "$window" $((left + x)) $((145 + (x - 136) / 2))
        sleep 0.05
    done
    xdotool mousemove --window "$window" $((left + 266)) 210 mouseup 1
    sleep 0.5
    screenshot drawn
}

save_and_check_rectangle() {
    local name=$1
    xdotool windowfocus --sync "$window"
    rm -f "$document"
    xdotool key --clearmodifiers ctrl+s
    wait_for 50 test -s "$document" || fail "Strg+S wrote no file $document"
    wait_for 50 has_rectangle || fail "$name: the saved file holds no rectangle: $(saved_objects)"
    [[ "$(saved_objects | wc -l)" -eq 1 ]] || fail "$name: not one object: $(saved_objects)"
    cells_are $'A1\tWert\t5\t5' || fail "$name: the cells differ: $(saved_cells)"
    screenshot "$name"
}

check_painted() {
    local name=$1 origin inside outside
    # The window's place on the screen: the screenshot is of the whole screen.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    inside=$(pixel "$name" $((X + left + 200)) $((Y + 175)))
    outside=$(pixel "$name" $((X + left + 200)) $((Y + 240)))
    [[ "$inside" == "008080" ]] || fail "$name: inside the rectangle the screen shows $inside"
    [[ "$outside" == "FFFFFF" || "$outside" == "ffffff" ]] || fail "$name: below the rectangle the screen shows $outside"
}

reopen() {
    quit_program
    start_program "$document"
    sleep 0.5
    screenshot reopened
}

context_menu() {
    local before
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" $((left + 200)) 175 click 1
    sleep 0.3
    before=$(visible_windows)
    xdotool mousemove --window "$window" $((left + 200)) 175 click 3
    wait_for 30 more_windows_than "$before" || fail "no context menu on the rectangle"
    sleep 0.3
    screenshot context-menu
    xdotool key Escape
    wait_for 30 windows_are "$before" || fail "the context menu did not close"
}

delete_and_undo() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" $((left + 200)) 175 click 1
    sleep 0.3
    screenshot marked
    xdotool key Delete
    sleep 0.3
    screenshot deleted
    cells_are $'A1\tWert\t5\t5' || true
    xdotool key --clearmodifiers ctrl+s
    wait_for 50 bash -c "[[ -z \"\$(\"$(dirname "$program")/txcelldump\" --objects \"$document\" 2>/dev/null)\" ]]" ||
        fail "the rectangle is still saved after Delete: $(saved_objects)"
    cells_are $'A1\tWert\t5\t5' || fail "Delete on the rectangle changed the cells: $(saved_cells)"
    undo_last
    save_and_check_rectangle undone
}

# The marked rectangle copied with Strg+C: the clipboard offers the
# objects, a PNG and an SVG picture (read with xclip); a click on F12 and
# Strg+V put a second rectangle there, which the saved file holds; Strg+Z
# takes it back.
copy_and_paste() {
    local targets
    command -v xclip >/dev/null || { echo "clipboard steps skipped: xclip is missing"; return 0; }
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" $((left + 200)) 175 click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+c
    sleep 0.5
    targets=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null)
    for t in application/x-tabrix-drawing image/png image/svg+xml; do
        grep -qx "$t" <<<"$targets" || fail "the copied rectangle is not offered as $t: $targets"
    done
    xclip -o -selection clipboard -t image/png >"$out/copied-objects.png" 2>/dev/null
    [[ "$(convert "$out/copied-objects.png" -format '%[hex:p{20,20}]' info: 2>/dev/null | cut -c1-6)" == "008080" ]] ||
        fail "the copied picture does not show the rectangle's fill"
    xdotool mousemove --window "$window" $((left + 447)) 314 click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+v
    sleep 0.5
    screenshot pasted
    xdotool key --clearmodifiers ctrl+s
    wait_for 50 bash -c "[[ \"\$(\"$(dirname "$program")/txcelldump\" --objects \"$document\" 2>/dev/null | wc -l)\" -eq 2 ]]" ||
        fail "the pasted rectangle is not saved: $(saved_objects)"
    undo_last
    save_and_check_rectangle paste-undone
}

open_browser() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+e
    sleep 0.4
    xdotool key u
    sleep 0.4
    xdotool key e
    wait_for 50 xdotool search --onlyvisible --name '^Eigenschaften$' || fail "no property browser appeared"
    sleep 0.5
    screenshot browser
}

document="$out/zeichnung.txd"
rm -f "$document"
start_program "$document"
type_a1
draw_rectangle
save_and_check_rectangle saved
reopen
check_painted reopened
context_menu
delete_and_undo
copy_and_paste
open_browser
quit_program
echo "passed: a rectangle drawn with the mouse, saved, reopened and painted, deleted and taken back; screenshots in $out"
