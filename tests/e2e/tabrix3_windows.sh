#!/usr/bin/env bash
# End-to-end test of several documents in the real program under a virtual
# X display:
#   tabrix3_windows.sh <path of tabrix3> <folder for screenshots and logs>
# It takes its setup and steps from tabrix3_window.sh. The program starts
# with two new documents named on the command line (eins.txd, zwei.txd; the
# second shows); a number is typed into the second and saved, Strg+F6
# switches the frame to the first (its title says so), a number is typed
# there and saved, Strg+F6 goes back, a second number goes into the second
# document, which is saved again; each file is read back. Then Strg+Q ends
# the program without a question, nothing being unsaved. Screenshots are
# taken after each step.
set -uo pipefail

TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "$0")/tabrix3_window.sh"

title_is() { [[ "$(xdotool getwindowname "$window")" == "$1 – Tabrix" ]]; }

start_two() {
    "$program" "$1" "$2" >"$out/tabrix3.log" 2>&1 &
    pid=$!
    wait_for 100 xdotool search --onlyvisible --name 'Tabrix$' || fail "no window titled ... Tabrix appeared"
    window=$(xdotool search --onlyvisible --name 'Tabrix$' | head -1)
    wait_for 50 title_is "$(basename "$2")" || fail "the window does not show $(basename "$2"): $(xdotool getwindowname "$window")"
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
    sleep 0.5
}

# Strg+F6: the next document's window; the title names it.
next_window() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+F6
    wait_for 50 title_is "$1" || fail "Strg+F6 did not show $1: $(xdotool getwindowname "$window")"
    sleep 0.3
    screenshot "window-$1"
}

# A click into the grid gives it the keys, Strg+Pos1 goes to A1; then the
# texts down the column from there.
type_from_a1() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 300 300 click 1
    sleep 0.2
    xdotool key --clearmodifiers ctrl+Home
    sleep 0.2
    for text in "$@"; do type_cell "$text"; done
}

first="$out/eins.txd"
second="$out/zwei.txd"
rm -f "$first" "$second"
start_two "$first" "$second"
screenshot two-documents

document=$second
type_from_a1 2
save_and_check zwei-saved $'A1\tWert\t2\t2'

next_window eins.txd
document=$first
type_from_a1 1
save_and_check eins-saved $'A1\tWert\t1\t1'

next_window zwei.txd
document=$second
type_from_a1 2 22
save_and_check zwei-saved-again $'A1\tWert\t2\t2\nA2\tWert\t22\t22'
document=$first
cells_are $'A1\tWert\t1\t1' || fail "eins.txd changed: $(saved_cells)"

quit_program
echo "passed: two documents, switching with Strg+F6, typing into each, saving both; screenshots in $out"
