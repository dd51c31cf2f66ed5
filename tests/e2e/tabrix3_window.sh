#!/usr/bin/env bash
# End-to-end test of the real program under a virtual X display:
#   tabrix3_window.sh <path of tabrix3> <folder for screenshots and logs>
# First, without any display, tabrix3 must say so in one line and exit with
# code 1. Then it starts tabrix3 under Xvfb, waits for its main window
# "neu.txd – Tabrix", takes a screenshot, checks that the menu bar is there (the "Datei"
# menu opens with Alt+D as a window of its own), ends the program with its
# exit command (Strg+Q) and checks that it ends by itself with exit code 0.
#
# The program is started on the name of a file that does not exist yet, so
# that it opens an empty table that Strg+S saves under that name. Between
# the menu check and the exit the test types 10, 20, 12, =SUMME(A1:A3),
# =A4*2 and Text into A1 to A6 (Return after each but the last; Strg+S
# enters the last), saves and checks the file: a compound file with the
# streams "PlxStyleSheets" and "TabrixDocument" (python3-olefile), and the
# cells as our reader txcelldump (built beside tabrix3) reads them back.
# It then marks row 2 by its row header, deletes it with Bearbeiten > Zellen
# löschen, saves and checks that the row is gone and the formulas followed,
# takes it back with Strg+Z, saves again and checks that the file has the
# row back. Screenshots are taken after each step.
#
# Each step is a function. Exit code 77 (skipped) when the X tools are
# missing.
set -uo pipefail

if [[ "${1:-}" != "--inside" ]]; then
    program=${1:?path of tabrix3}
    out=${2:?folder for the results}
    for tool in xvfb-run xdotool import xwininfo convert; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
    done
    # A python that has olefile (the system's, when the first on the path
    # lacks it).
    for TABRIX_PYTHON in python3 /usr/bin/python3 ""; do
        [[ -n "$TABRIX_PYTHON" ]] && "$TABRIX_PYTHON" -c 'import olefile' 2>/dev/null && break
    done
    [[ -n "$TABRIX_PYTHON" ]] || { echo "skipped: python3 with olefile is missing"; exit 77; }
    export TABRIX_PYTHON
    mkdir -p "$out"
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" 2>&1)
    code=$?
    [[ $code -eq 1 && "$said" == *"Keine grafische Anzeige"* && $(wc -l <<<"$said") -eq 1 ]] ||
        { echo "FAILED: without a display: exit code $code, said: $said"; exit 1; }
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$program" "$out"
fi

program=$2
out=$3
export XDG_RUNTIME_DIR=$(mktemp -d)
# The program's configuration (the autoformat file) goes to a folder of the test.
export XDG_CONFIG_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"' EXIT
unset QT_QPA_PLATFORM
# The virtual display has no session bus; the toolkit's failed attempt to
# reach one leaves memory that the sanitizer build would report.
export DBUS_SESSION_BUS_ADDRESS=disabled:
pid=
window=

fail() {
    echo "FAILED: $*"
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    [[ -f "$out/tabrix3.log" ]] && sed 's/^/  tabrix3: /' "$out/tabrix3.log"
    exit 1
}

# Waits up to $1 tenths of a second for a command to succeed.
wait_for() {
    local tries=$1; shift
    for ((i = 0; i < tries; ++i)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

visible_windows() { xdotool search --onlyvisible --classname tabrix3 2>/dev/null | wc -l; }
# For wait_for: the count is taken anew at each try.
more_windows_than() { [[ $(visible_windows) -gt $1 ]]; }
windows_are() { [[ $(visible_windows) -eq $1 ]]; }

start_program() {
    "$program" "$@" >"$out/tabrix3.log" 2>&1 &
    pid=$!
    wait_for 100 xdotool search --onlyvisible --name 'Tabrix$' || fail "no window titled ... Tabrix appeared"
    window=$(xdotool search --onlyvisible --name 'Tabrix$' | head -1)
    # The title names the document shown: "neu.txd – Tabrix" (the frame may
    # show before the document is in it).
    if [[ -n "${1:-}" ]]; then
        window_names_document() { [[ "$(xdotool getwindowname "$window")" == "$(basename "$1") – Tabrix" ]]; }
        wait_for 100 window_names_document "$1" || fail "window title is \"$(xdotool getwindowname "$window")\""
    fi
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
    sleep 0.5
}

screenshot() {
    import -window root "$out/$1.png" || fail "no screenshot $1"
}

# The window's top rows show the menu bar: light, not the black of an empty
# display.
check_menu_bar_drawn() {
    local mean
    mean=$(convert "$out/$1.png" -crop 400x18+0+0 -colorspace Gray -format '%[fx:mean]' info:)
    awk -v m="$mean" 'BEGIN { exit !(m > 0.6) }' || fail "no menu bar at the window's top (mean $mean)"
}

open_file_menu() {
    local before after
    before=$(visible_windows)
    xdotool key --clearmodifiers alt+d
    wait_for 100 more_windows_than "$before" || fail "the Datei menu did not open"
    screenshot datei-menu
    xdotool key Escape
    wait_for 100 windows_are "$before" || fail "the Datei menu did not close"
}

quit_program() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+q
    wait_for 100 bash -c "! kill -0 $pid" || fail "tabrix3 did not end after Strg+Q"
    wait "$pid"
    local code=$?
    pid=
    [[ $code -eq 0 ]] || fail "tabrix3 ended with exit code $code"
}

# Types into the cell under the cursor and enters with Return.
type_cell() {
    xdotool type --delay 40 "$1"
    xdotool key Return
    sleep 0.2
}

type_cells() {
    xdotool windowfocus --sync "$window"
    # A click into cell A1 (below the input line and the column letters)
    # puts the keys into the grid, wherever the menu left the focus.
    xdotool mousemove --window "$window" 70 125 click 1
    sleep 0.3
    type_cell "10"
    type_cell "20"
    type_cell "12"
    type_cell "=SUMME(A1:A3)"
    type_cell "=A4*2"
    # The last one is shown in its cell while it is typed; Strg+S enters it
    # as part of the save.
    xdotool type --delay 40 "Text"
    sleep 0.3
    screenshot typing
}

check_compound_file() {
    "$TABRIX_PYTHON" - "$document" <<'PYTHON' || fail "the saved file is not a native document"
import sys, olefile
if not olefile.isOleFile(sys.argv[1]):
    sys.exit("not a compound file")
streams = {"/".join(s) for s in olefile.OleFileIO(sys.argv[1]).listdir()}
missing = {"PlxStyleSheets", "TabrixDocument"} - streams
if missing:
    sys.exit("streams missing: %s (has %s)" % (sorted(missing), sorted(streams)))
PYTHON
}

# The saved cells as txcelldump reads them (column, kind, input, shown).
saved_cells() { "$(dirname "$program")/txcelldump" "$document" 2>/dev/null; }
cells_are() { [[ "$(saved_cells)" == "$1" ]]; }

# Saves with Strg+S and waits until the file holds the expected cells.
save_and_check() {
    local name=$1 expected=$2
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+s
    wait_for 50 test -s "$document" || fail "Strg+S wrote no file $document"
    wait_for 50 cells_are "$expected"
    sleep 0.3
    screenshot "$name"
    check_compound_file
    local cells
    cells=$(saved_cells) || fail "txcelldump cannot read $document"
    [[ "$cells" == "$expected" ]] || fail "$name: saved cells differ: got
$cells
expected
$expected"
}

# Values by hand: 10 + 20 + 12 = 42, 42 * 2 = 84; without row 2 10 + 12 = 22.
all_rows=$'A1\tWert\t10\t10\nA2\tWert\t20\t20\nA3\tWert\t12\t12\nA4\tFormel\t=SUMME(A1:A3)\t42\nA5\tFormel\t=A4*2\t84\nA6\tText\tText\tText'
without_row2=$'A1\tWert\t10\t10\nA2\tWert\t12\t12\nA3\tFormel\t=SUMME(A1:A2)\t22\nA4\tFormel\t=A3*2\t44\nA5\tText\tText\tText'

delete_row_2() {
    xdotool windowfocus --sync "$window"
    # The row header's entry 2 marks the whole row.
    xdotool mousemove --window "$window" 15 142 click 1
    sleep 0.3
    screenshot row-marked
    xdotool key --clearmodifiers alt+b
    sleep 0.5
    screenshot bearbeiten-menu
    xdotool key z
    sleep 0.5
}

undo_last() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers ctrl+z
    sleep 0.5
}

# Another script sourcing this one for its setup and steps stops here.
[[ -n "${TABRIX_E2E_LIBRARY:-}" ]] && return 0

document="$out/neu.txd"
rm -f "$document"
start_program "$document"
screenshot start
check_menu_bar_drawn start
open_file_menu
type_cells
save_and_check saved "$all_rows"
delete_row_2
save_and_check row-deleted "$without_row2"
undo_last
save_and_check row-back "$all_rows"
quit_program
echo "passed: window, menu bar, typing, saving, deleting a row, undo and exit; screenshots in $out"
