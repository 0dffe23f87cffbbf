#!/usr/bin/env bash
# Runs a test command inside a private D-Bus session (dbus-run-session), where gvfs starts on
# demand with this run's own HOME and XDG_RUNTIME_DIR, so that its FUSE folder and its mounts
# are private too. Exits 77 (skipped) when gvfs or D-Bus cannot run here.
set -u
skip() {
    echo "SKIPPED: $*"
    exit 77
}
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (package dbus)"
[ -x /usr/libexec/gvfsd ] || skip "gvfs is not installed (packages gvfs, gvfs-backends, gvfs-fuse)"
work=$(mktemp -d)
cleanup() {
    # gvfsd-fuse leaves its folder mounted if the bus goes first.
    if [ -d "$work/runtime/gvfs" ]; then
        fusermount3 -u "$work/runtime/gvfs" 2>/dev/null || umount -l "$work/runtime/gvfs" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" && mkdir -m 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" TANDREL_GVFS_SESSION=1
export QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
session=(timeout --kill-after=10 150 dbus-run-session -- "$@")
# gvfs's FUSE folder is mounted in a mount table of the session's own, so that a session killed
# at its time limit leaves no mount behind. Shared, so that it reaches the test, which takes a
# table of its own (tests/support/testmain.cpp) before gvfs starts.
if unshare --mount --propagation shared true 2>/dev/null; then
    unshare --mount --propagation shared -- "${session[@]}"
else
    "${session[@]}"
fi
