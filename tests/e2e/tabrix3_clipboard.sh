#!/usr/bin/env bash
# End-to-end test of the clipboard with other programs, under a virtual X
# display, on the setup and steps of tabrix3_window.sh:
#   tabrix3_clipboard.sh <path of tabrix3> <folder for screenshots and logs>
# It types 10, 20, 12, =SUMME(A1:A3), =A4*2 and Text into A1 to A6, marks
# A1:C3 with the keys and copies it with Strg+C: `xclip -o` must read the
# block as tab-separated lines, and the clipboard must offer the program's own
# format, an SVG and a PNG of it. A1:A5 pasted into a second run of the
# program keeps its formulas (the own format). Then xclip offers a text of two lines from
# outside, Strg+V pastes it at A8, and the saved document must hold its
# cells as typed (numbers, a formula). Last, A1:A2 is dragged with the mouse
# to C1 and must be there once, gone from A1:A2. Exit code 77 (skipped) when
# xclip or the X tools are missing.
set -uo pipefail
if [[ "${1:-}" != "--inside" ]]; then
    command -v xclip >/dev/null || { echo "skipped: xclip is missing"; exit 77; }
fi
TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/tabrix3_window.sh" "$@"


clipboard_text() { xclip -o -selection clipboard 2>/dev/null; }

copy_block() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 70 125 click 1
    sleep 0.3
    xdotool key --clearmodifiers shift+Right shift+Right shift+Down shift+Down
    sleep 0.3
    xdotool key --clearmodifiers ctrl+c
    sleep 0.3
    screenshot copied
    # The shown texts, TAB between the cells, CR LF between the rows.
    local expected=$'10\t\t\r\n20\t\t\r\n12\t\t'
    clipboard_holds() { [[ "$(clipboard_text | od -c)" == "$(printf '%s' "$1" | od -c)" ]]; }
    wait_for 30 clipboard_holds "$expected" ||
        fail "the clipboard holds $(clipboard_text | od -c | head -5), not the block A1:C3"
    # The other formats: the program's own, a vector picture and a PNG.
    local targets
    targets=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null)
    for type in application/x-tabrix-document image/svg+xml image/png; do
        grep -qx "$type" <<<"$targets" || fail "the clipboard offers no $type (offers: $targets)"
    done
    xclip -o -selection clipboard -t image/png >"$out/copied.png" 2>/dev/null
    [[ "$(head -c 8 "$out/copied.png" | od -An -tx1 | tr -d ' ')" == 89504e470d0a1a0a ]] ||
        fail "the clipboard's image/png is no PNG"
    xclip -o -selection clipboard -t image/svg+xml 2>/dev/null | grep -q '>20</text>' ||
        fail "the clipboard's SVG lacks the cell 20"
}

# A1:A5 copied here and pasted into a second run of the program: it reads
# the program's own format from the clipboard, so the formulas come over as
# formulas (a text would bring their values).
paste_into_second_program() {
    local first_window=$window first_pid=$pid first_document=$document
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 70 128 click 1
    sleep 0.3
    xdotool key --clearmodifiers shift+Down shift+Down shift+Down shift+Down ctrl+c
    sleep 0.3
    document="$out/second.txd"
    rm -f "$document"
    "$program" "$document" >"$out/second.log" 2>&1 &
    pid=$!
    wait_for 100 xdotool search --onlyvisible --name 'second\.txd' || fail "the second program showed no window"
    window=$(xdotool search --onlyvisible --name 'second\.txd' | head -1)
    xdotool windowfocus --sync "$window"
    sleep 0.5
    xdotool mousemove --window "$window" 70 128 click 1
    sleep 0.3
    xdotool key --clearmodifiers ctrl+v
    sleep 0.5
    save_and_check second-pasted $'A1\tWert\t10\t10\nA2\tWert\t20\t20\nA3\tWert\t12\t12\nA4\tFormel\t=SUMME(A1:A3)\t42\nA5\tFormel\t=A4*2\t84'
    quit_program
    window=$first_window pid=$first_pid document=$first_document
}

paste_from_outside() {
    printf '7\t8\n9\t=B8*2' | xclip -i -selection clipboard
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 70 125 click 1
    sleep 0.3
    for _ in 1 2 3 4 5 6 7; do xdotool key Down; done
    xdotool key --clearmodifiers ctrl+v
    sleep 0.5
    screenshot pasted
}

# Marks A1:A2 and drags it with the mouse to C1: the toolkit's drag and drop
# moves it once (the source goes, nothing of the block is deleted twice).
drag_block() {
    xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" 70 128 click 1
    sleep 0.3
    xdotool key --clearmodifiers shift+Down
    sleep 0.3
    xdotool mousemove --window "$window" 70 130 mousedown 1
    sleep 0.2
    for x in 80 100 130 160 200 230; do
        xdotool mousemove --window "$window" "$x" 130
        sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
    screenshot dragged
}

document="$out/clip.txd"
rm -f "$document"
start_program "$document"
type_cells
xdotool key Return
copy_block
paste_into_second_program
paste_from_outside
pasted=$'A1\tWert\t10\t10\nA2\tWert\t20\t20\nA3\tWert\t12\t12\nA4\tFormel\t=SUMME(A1:A3)\t42\nA5\tFormel\t=A4*2\t84\nA6\tText\tText\tText\nA8\tWert\t7\t7\nB8\tWert\t8\t8\nA9\tWert\t9\t9\nB9\tFormel\t=B8*2\t16'
save_and_check saved "$pasted"
drag_block
dragged=$'C1\tWert\t10\t10\nC2\tWert\t20\t20\nA3\tWert\t12\t12\nA4\tFormel\t=SUMME(A1:A3)\t12\nA5\tFormel\t=A4*2\t24\nA6\tText\tText\tText\nA8\tWert\t7\t7\nB8\tWert\t8\t8\nA9\tWert\t9\t9\nB9\tFormel\t=B8*2\t16'
save_and_check dragged-saved "$dragged"
quit_program
echo "passed: copy to xclip and to a second run, paste from xclip, dragging cells; screenshots in $out"
