#!/usr/bin/env bash
# End-to-end test of BASIC macros in the real program under a virtual X
# display:
#   tabrix3_macro.sh <path of tabrix3> <folder for screenshots and logs>
# It takes its setup and steps from tabrix3_window.sh. Datei > Makro...,
# Neu writes a module in the small BASIC editor whose Main enters a formula
# into cell A1 of the document by DDE; OK keeps it. Datei > Makro... again
# runs Main (Ausführen), the consent is given (Ja), the document is saved
# and the cell checked in the file. Screenshots are taken after each step.
set -uo pipefail

TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "$0")/tabrix3_window.sh"

open_macro_chooser() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+d
    sleep 0.5
    xdotool key m
    wait_for 50 xdotool search --onlyvisible --name '^Makro$' || fail "the macro chooser did not open"
    chooser=$(xdotool search --onlyvisible --name '^Makro$' | head -1)
    xdotool windowfocus --sync "$chooser"
    sleep 0.3
}

write_macro() {
    local editor width
    open_macro_chooser
    screenshot chooser-empty
    xdotool key --clearmodifiers alt+n
    wait_for 50 xdotool search --onlyvisible --name '^BASIC - STANDARD.Modul1$' || fail "the BASIC editor did not open"
    editor=$(xdotool search --onlyvisible --name '^BASIC - STANDARD.Modul1$' | head -1)
    xdotool windowfocus --sync "$editor"
    sleep 0.3
    xdotool key --clearmodifiers ctrl+a
    local line
    for line in 'Sub Main' 'k = DDEInitiate("tabrix3", "makro.txd")' 'DDEPoke k, "A1", "=6*7"' 'DDETerminate k' 'End Sub'; do
        xdotool type --delay 20 "$line"
        xdotool key Return
    done
    sleep 0.3
    screenshot editor-written
    # OK is the first button at the top right.
    width=$(xdotool getwindowgeometry "$editor" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    xdotool mousemove --window "$editor" $((width - 52)) 21 click 1
    wait_for 50 bash -c "! xdotool search --onlyvisible --name '^BASIC - STANDARD.Modul1\$'" || fail "the BASIC editor did not close"
    sleep 0.5
}

run_macro() {
    local query
    open_macro_chooser
    screenshot chooser-with-macro
    xdotool key --clearmodifiers alt+a
    # The document's macros run only after the user's consent.
    wait_for 50 xdotool search --onlyvisible --name '^Tabrix$' --classname tabrix3 || true
    sleep 1
    screenshot consent
    # Nein has the focus; Ja is the button before it.
    xdotool key --clearmodifiers shift+Tab
    sleep 0.2
    xdotool key space
    sleep 1
    screenshot macro-ran
}

document="$out/makro.txd"
rm -f "$document"
start_program "$document"
write_macro
run_macro
save_and_check macro-saved $'A1\tFormel\t=6*7\t42'
quit_program
echo "passed: Datei > Makro..., Neu, a macro written in the BASIC editor that enters a formula by DDE, run after consent, saved; screenshots in $out"
