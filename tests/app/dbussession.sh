#!/usr/bin/env bash
# Runs a test command inside a private D-Bus session bus (dbus-run-session), so that the names
# the program takes there are nobody else's. Exits 77 (skipped) when D-Bus cannot run here.
set -u
command -v dbus-run-session >/dev/null || {
    echo "SKIPPED: dbus-run-session is not installed (package dbus)"
    exit 77
}
command -v gdbus >/dev/null || {
    echo "SKIPPED: gdbus is not installed (package libglib2.0-bin)"
    exit 77
}
export TANDREL_DBUS_SESSION=1 QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
timeout --kill-after=10 150 dbus-run-session -- "$@"
