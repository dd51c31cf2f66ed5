#!/usr/bin/env bash
# Runs the keyring tests of test_dbfront inside a session bus of their own
# with a throwaway GNOME Keyring (its login keyring made and unlocked with a
# password of its own, in a home folder that goes afterwards); skipped (77) when
# dbus-run-session or gnome-keyring-daemon is missing.
# Usage: keyring.sh <test_dbfront>
set -euo pipefail
if [[ "${1:-}" != "--inside" ]]; then
    for tool in dbus-run-session gnome-keyring-daemon; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (apt-get install dbus gnome-keyring)"; exit 77; }
    done
    exec dbus-run-session -- "$0" --inside "$1"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_RUNTIME_DIR=$home XDG_DATA_HOME=$home/data
mkdir -p "$XDG_DATA_HOME/keyrings"
printf 'tabrix' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# The daemon forks; the test starts once it owns the service's name.
for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
    sleep 0.1
done
TABRIX_KEYRING_TEST=1 "$2" --gtest_filter='KovDatabaseListTest.PasswordsInTheKeyring'
