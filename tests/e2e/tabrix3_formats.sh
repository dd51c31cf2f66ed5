#!/usr/bin/env bash
# End-to-end test of formatting cells, under a virtual X display, on the
# setup and steps of tabrix3_window.sh:
#   tabrix3_formats.sh <path of tabrix3> <folder for screenshots and logs>
# It types 1234,5 into A1 and Text into A2, sets A1 bold with Strg+B and the
# number format 0,00 through Format > Zellen... (the format code typed into
# the number page's code field, OK with Return), saves with Strg+S and checks
# the saved cells with their attributes (txcelldump --attributes). Then it
# ends the program, opens the file again, types 7 into B1, saves and checks
# that A1 kept both attributes through the second program's load and save.
# Exit code 77 (skipped) when the X tools are missing.
set -uo pipefail
TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/tabrix3_window.sh" "$@"


saved_with_attributes() { "$(dirname "$program")/txcelldump" --attributes "$document" 2>/dev/null; }
attributes_are() { [[ "$(saved_with_attributes)" == "$1" ]]; }

save_and_check_attributes() {
    local name=$1 expected=$2
    xdotool windowfocus --sync "$window"
    rm -f "$document"
    xdotool key --clearmodifiers ctrl+s
    wait_for 50 test -s "$document" || fail "Strg+S wrote no file $document"
    wait_for 50 attributes_are "$expected"
    screenshot "$name"
    local cells
    cells=$(saved_with_attributes) || fail "txcelldump cannot read $document"
    [[ "$cells" == "$expected" ]] || fail "$name: saved cells differ: got
$cells
expected
$expected"
}

type_and_format() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 70 125 click 1
    sleep 0.3
    type_cell "1234,5"
    type_cell "Text"
    xdotool key Up Up
    sleep 0.2
    xdotool key --clearmodifiers ctrl+b
    sleep 0.3
    screenshot bold
    # Format > Zellen...: the dialog opens on its number page.
    xdotool key --clearmodifiers alt+o
    sleep 0.5
    screenshot format-menu
    xdotool key z
    wait_for 50 xdotool search --onlyvisible --name '^Zellattribute$' || fail "Format > Zellen... opened no dialog"
    local dialog
    dialog=$(xdotool search --onlyvisible --name '^Zellattribute$' | head -1)
    sleep 0.5
    screenshot cell-attributes
    # The code field, right of its label under the two lists.
    xdotool mousemove --window "$dialog" 365 202 click --repeat 3 1
    sleep 0.2
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 40 "0,00"
    sleep 0.3
    screenshot number-format
    # Return in the field presses OK.
    xdotool key Return
    wait_for 50 bash -c "! xdotool search --onlyvisible --name '^Zellattribute$'" ||
        fail "the dialog stayed open after OK"
    sleep 0.3
}

reopen_and_edit() {
    quit_program
    start_program "$document"
    xdotool mousemove --window "$window" 170 125 click 1
    sleep 0.3
    xdotool type --delay 40 "7"
    xdotool key Return
    sleep 0.3
}

document="$out/formats.txd"
rm -f "$document"
start_program "$document"
type_and_format
formatted=$'A1\tWert\t1234,5\t1234,50\tFett; Format 0,00\nA2\tText\tText\tText\t'
save_and_check_attributes formatted "$formatted"
reopen_and_edit
again=$'A1\tWert\t1234,5\t1234,50\tFett; Format 0,00\nB1\tWert\t7\t7\t\nA2\tText\tText\tText\t'
save_and_check_attributes reopened "$again"
quit_program
echo "passed: bold with Strg+B, a number format through Format > Zellen..., saved and reopened; screenshots in $out"
