#!/usr/bin/env bash
# End-to-end test of a database import in the real program under a virtual
# X display:
#   tabrix3_dbimport.sh <path of tabrix3> <folder for screenshots and logs>
# It takes its setup and steps from tabrix3_window.sh. A SQLite database
# (sqlite3) holds a table EMP; the ODBC configuration of the test names it
# "TabrixE2E" over the SQLite ODBC driver, and the user's named data sources
# hold "Beispiel" for it. On an empty table the test opens Daten > Daten
# importieren..., takes "Beispiel" in the list of data sources, types a
# SELECT into the query window, presses Übernehmen, saves and checks the
# cells in the file; then it types another SELECT, sends it again and checks
# that the range was refreshed. Screenshots are taken after each step.
# Exit code 77 (skipped) when the X tools, sqlite3 or the driver are missing.
set -uo pipefail

if [[ "${1:-}" != "--inside" ]]; then
    command -v sqlite3 >/dev/null || { echo "skipped: sqlite3 is missing"; exit 77; }
    for d in /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so /usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so \
             /usr/lib/odbc/libsqlite3odbc.so; do
        [[ -f "$d" ]] && export TABRIX_E2E_SQLITE_DRIVER=$d && break
    done
    [[ -n "${TABRIX_E2E_SQLITE_DRIVER:-}" ]] || { echo "skipped: the SQLite ODBC driver is missing"; exit 77; }
fi

TABRIX_E2E_LIBRARY=1
# shellcheck source=tabrix3_window.sh
source "$(dirname "$0")/tabrix3_window.sh"

# The database, the test's own ODBC configuration and the named source.
odbc=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$odbc"' EXIT
sqlite3 "$odbc/sample.db" "CREATE TABLE EMP (EMPNO INTEGER PRIMARY KEY, ENAME VARCHAR(10), SAL DOUBLE);
INSERT INTO EMP VALUES (7369, 'SMITH', 800), (7499, 'ALLEN', 1600), (7839, 'KING', 5000);" ||
    fail "cannot make the database"
printf '[SQLite3]\nDescription=SQLite3\nDriver=%s\n' "$TABRIX_E2E_SQLITE_DRIVER" >"$odbc/odbcinst.ini"
printf '[TabrixE2E]\nDriver=SQLite3\nDatabase=%s/sample.db\n' "$odbc" >"$odbc/odbc.ini"
export ODBCSYSINI=$odbc ODBCINI=$odbc/odbc.ini ODBCINSTINI=odbcinst.ini
mkdir -p "$XDG_CONFIG_HOME/tabrix"
printf '[Databases]\nBeispiel=typ=ODBC;dsn=TabrixE2E;\n' >"$XDG_CONFIG_HOME/tabrix/kovdb.ini"
chmod 600 "$XDG_CONFIG_HOME/tabrix/kovdb.ini"

query_window=

open_import() {
    xdotool windowfocus --sync "$window"
    xdotool key --clearmodifiers alt+t
    sleep 0.5
    screenshot daten-menu
    # Daten importieren... is the menu's only entry with the letter i.
    xdotool key i
    wait_for 50 xdotool search --onlyvisible --name '^Datenquelle$' || fail "the list of data sources did not open"
    local dialog
    dialog=$(xdotool search --onlyvisible --name '^Datenquelle$' | head -1)
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    screenshot data-sources
    # Beispiel is the only entry; nothing is chosen before the first OK.
    xdotool key Down Return
    wait_for 50 xdotool search --onlyvisible --name '^Abfrage' || fail "the query window did not open"
    query_window=$(xdotool search --onlyvisible --name '^Abfrage' | head -1)
    sleep 0.5
    screenshot query-window
}

# Replaces the query window's SQL text and presses Übernehmen (Alt+B).
send_query() {
    xdotool windowfocus --sync "$query_window"
    sleep 0.2
    # A click into the SQL text (below its label), all of it replaced.
    xdotool mousemove --window "$query_window" 60 50 click 1
    sleep 0.2
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "$1"
    sleep 0.2
    screenshot "$2-typed"
    xdotool key --clearmodifiers alt+b
    sleep 0.8
    screenshot "$2-sent"
}

imported=$'A1\tText\tENAME\tENAME\nB1\tText\tSAL\tSAL\nA2\tText\tALLEN\tALLEN\nB2\tWert\t1600\t1600\nA3\tText\tKING\tKING\nB3\tWert\t5000\t5000\nA4\tText\tSMITH\tSMITH\nB4\tWert\t800\t800'
refreshed=$'A1\tText\tENAME\tENAME\nA2\tText\tKING\tKING'

document="$out/import.txd"
rm -f "$document"
start_program "$document"
open_import
send_query "SELECT ENAME, SAL FROM EMP ORDER BY ENAME" query
save_and_check import-saved "$imported"
send_query "SELECT ENAME FROM EMP WHERE SAL > 2000" refresh
save_and_check refresh-saved "$refreshed"
# The result in the data browser (Ergebnis anzeigen, Alt+E), in the query
# window's place.
xdotool windowfocus --sync "$query_window"
xdotool key --clearmodifiers alt+e
wait_for 50 xdotool search --onlyvisible --name '^Daten: ' || fail "the data browser did not open"
sleep 0.8
screenshot browser
quit_program
echo "passed: Daten > Daten importieren... from a named ODBC data source, the query sent twice into the table, the result browsed; screenshots in $out"
