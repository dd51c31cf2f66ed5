#!/usr/bin/env bash
# End-to-end test of the real program under a virtual X display:
#   tabrix3_window.sh <path of tabrix3> <folder for screenshots and logs>
# First, without any display, tabrix3 must say so in one line and exit with
# code 1. Then it starts tabrix3 under Xvfb, waits for its main window
# "Tabrix", takes a screenshot, checks that the menu bar is there (the "Datei"
# menu opens with Alt+D as a window of its own), ends the program with its
# exit command (Strg+Q) and checks that it ends by itself with exit code 0.
#
# The program is started on the name of a file that does not exist yet, so
# that it opens an empty table that Strg+S saves under that name. Between
# the menu check and the exit the test types 42, =A1*2 and Text into A1 to
# A3 (Return after the first two; Strg+S enters the third), takes
# screenshots while typing and after saving; after the
# exit it checks the saved file: a compound file with the streams
# "PlxStyleSheets" and "TabrixDocument" (python3-olefile), and the cells as
# our reader txcelldump (built beside tabrix3) reads them back.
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

start_program() {
    "$program" "$@" >"$out/tabrix3.log" 2>&1 &
    pid=$!
    wait_for 100 xdotool search --onlyvisible --name '^Tabrix$' || fail "no window titled Tabrix appeared"
    window=$(xdotool search --onlyvisible --name '^Tabrix$' | head -1)
    [[ "$(xdotool getwindowname "$window")" == "Tabrix" ]] || fail "window title is not Tabrix"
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
    wait_for 30 test "$(visible_windows)" -gt "$before" || fail "the Datei menu did not open"
    screenshot datei-menu
    xdotool key Escape
    wait_for 30 test "$(visible_windows)" -eq "$before" || fail "the Datei menu did not close"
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
    xdotool mousemove --window "$window" 70 96 click 1
    sleep 0.3
    type_cell "42"
    type_cell "=A1*2"
    # The last one is shown in its cell while it is typed; Strg+S enters it
    # as part of the save.
    xdotool type --delay 40 "Text"
    sleep 0.3
    screenshot typing
}

save_document() {
    xdotool key --clearmodifiers ctrl+s
    wait_for 50 test -s "$document" || fail "Strg+S wrote no file $document"
    sleep 0.3
    screenshot saved
}

check_saved_file() {
    "$TABRIX_PYTHON" - "$document" <<'PYTHON' || fail "the saved file is not a native document"
import sys, olefile
if not olefile.isOleFile(sys.argv[1]):
    sys.exit("not a compound file")
streams = {"/".join(s) for s in olefile.OleFileIO(sys.argv[1]).listdir()}
missing = {"PlxStyleSheets", "TabrixDocument"} - streams
if missing:
    sys.exit("streams missing: %s (has %s)" % (sorted(missing), sorted(streams)))
PYTHON
    local reader cells expected
    reader=$(dirname "$program")/txcelldump
    [[ -x "$reader" ]] || fail "no reader $reader"
    cells=$("$reader" "$document") || fail "txcelldump cannot read $document"
    # Input text and shown text as typed; 84 = 42 * 2 by hand.
    expected=$(printf 'A1\tWert\t42\t42\nA2\tFormel\t=A1*2\t84\nA3\tText\tText\tText')
    [[ "$cells" == "$expected" ]] || fail "saved cells differ: got
$cells
expected
$expected"
}

document="$out/neu.txd"
rm -f "$document"
start_program "$document"
screenshot start
check_menu_bar_drawn start
open_file_menu
type_cells
save_document
quit_program
check_saved_file
echo "passed: window, menu bar, typing, saving and exit; screenshots in $out"
