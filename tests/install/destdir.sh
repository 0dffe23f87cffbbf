#!/usr/bin/env bash
# Installs the built tree into a DESTDIR as `cmake --install` does for a user, checks the
# files a desktop relies on, and starts the installed program under its own X server: it must
# find its library through its RUNPATH and its language files in share/tandrel.
# Usage: destdir.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2

work=$(mktemp -d)
xvfb=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
root=$work/root/usr

for f in bin/tandrel share/tandrel/EN.lng share/tandrel/HUN.lng \
    share/applications/tandrel.desktop share/icons/hicolor/scalable/apps/tandrel.svg \
    share/metainfo/org.tandrel.Tandrel.metainfo.xml \
    share/dbus-1/services/org.tandrel.Tandrel.FileManager1.service \
    share/man/man1/tandrel.1.gz share/doc/tandrel/copyright share/doc/tandrel/changelog.gz; do
    [ -f "$root/$f" ] || fail "$f is not installed"
done
library=$(find "$root" -name libvxtool.so)
[ -n "$library" ] || fail "libvxtool.so is not installed"
case "$library" in "$root"/lib*/tandrel/libvxtool.so) ;; *) fail "libvxtool.so at $library" ;; esac
# Nothing but the program, its library and its data.
extra=$(find "$root" -type f | grep -v -e '/bin/tandrel$' -e '/libvxtool.so$' \
    -e '/share/tandrel/' -e '/share/applications/' -e '/share/icons/' -e '/share/metainfo/' \
    -e '/share/dbus-1/services/' -e '/share/man/man1/' -e '/share/doc/tandrel/' || true)
[ -z "$extra" ] || fail "unexpected files installed: $extra"

# The RUNPATH leads from bin/ to the library, and the loader takes the installed copy.
runpath=$(readelf -d "$root/bin/tandrel" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
expected="\$ORIGIN/..${library#"$root"}"
[ "$runpath" = "${expected%/libvxtool.so}" ] || fail "RUNPATH is '$runpath'"
resolved=$(ldd "$root/bin/tandrel" | sed -n 's/.*libvxtool.so => \([^ ]*\).*/\1/p')
[ "$(readlink -f "$resolved")" = "$(readlink -f "$library")" ] ||
    fail "libvxtool.so resolves to '$resolved'"

desktop-file-validate "$root/share/applications/tandrel.desktop" || fail "desktop entry"

# The manual page renders without warnings and names every key of the README's key tables.
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man --warnings -E UTF-8 -l "$root/share/man/man1/tandrel.1.gz" \
    2>"$work/man.log") || fail "man: $(cat "$work/man.log")"
[ ! -s "$work/man.log" ] || fail "the manual page has warnings: $(cat "$work/man.log")"
manual=$(tr -s ' \n' '  ' <<<"$manual" | sed 's/\xe2\x80\x90/-/g')
grep -q -- '--new-window' <<<"$manual" || fail "the manual page lacks --new-window"
while IFS= read -r key; do
    grep -qF -- "$key" <<<"$manual" || fail "the manual page lacks the key '$key'"
done < <(awk -F'|' '/^\| Key \|/ { keys = 1; next } /^\|---/ { next }
                   keys && /^\|/ { print $2; next } { keys = 0 }' "$source/README.md" |
    sed 's/^ *//; s/ *$//; s| / |\n|g; s/, /\n/g' | grep -v '^$')
appstreamcli validate --no-net "$root/share/metainfo/org.tandrel.Tandrel.metainfo.xml" >/dev/null ||
    fail "AppStream metadata"
grep -q '^Exec=tandrel %U$' "$root/share/applications/tandrel.desktop" || fail "Exec line"

home=$work/home
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime" "$home/left" "$home/right"
chmod 700 "$home/runtime"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime
# A program built with the sanitizers: leaks of the window system libraries are not ours.
export ASAN_OPTIONS=detect_leaks=0

# --help and --version answer without any display.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/tandrel" --help) ||
    fail "--help"
grep -qx "Language files: $root/share/tandrel" <<<"$help" || fail "--help: $help"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/tandrel" --version)
[[ "$version" =~ ^Tandrel\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $version"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# English interface: the About box's title comes from EN.lng.
mkdir -p "$home/config/VELMORA"
printf '[lang]\ntype=1\n' >"$home/config/VELMORA/vxcmd.ini"
"$root/bin/tandrel" --new-window "$home/left" "file://$home/right" >"$work/app.log" 2>&1 &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Tandrel ' | head -1) ||
    fail "no main window: $(cat "$work/app.log")"
# The icon may reach the window a moment after it is mapped. (The property is read whole:
# grep -q would stop reading early and fail the pipe.)
icon=
for _ in $(seq 50); do
    icon=$(xprop -id "$window" _NET_WM_ICON)
    grep -q 'Icon (' <<<"$icon" && break
    sleep 0.2
done
grep -q 'Icon (' <<<"$icon" || fail "the window has no icon: $icon"
classes=$(xprop -id "$window" WM_CLASS)
grep -q '"tandrel", "Tandrel"' <<<"$classes" || fail "WM_CLASS: $classes"

xdotool windowfocus --sync "$window"
xdotool key alt+h
sleep 0.5
xdotool key Return
about=$(timeout 30 xdotool search --sync --onlyvisible --name '^About Tandrel$' | head -1) ||
    fail "no About box in English: language files not found"
xdotool windowfocus --sync "$about"
xdotool key Return
sleep 0.5
xdotool windowfocus --sync "$window"
xdotool key alt+F4
for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$app" 2>/dev/null; then
    fail "the program did not exit on Alt+F4"
fi
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/app.log")"
grep -Eqx "BalDirectory=$home/left/?" "$home/config/VELMORA/vxcmd.ini" ||
    fail "the folder given on the command line was not the left panel's: $(cat "$home/config/VELMORA/vxcmd.ini")"
grep -Eqx "JobbDirectory=$home/right/?" "$home/config/VELMORA/vxcmd.ini" ||
    fail "the file:// URI was not the right panel's folder"
# D-Bus activation: a "Show in folder" while no file manager runs starts the installed program
# through its service file (pointed at the staged copy here), which shows the item's folder.
service=$root/share/dbus-1/services/org.tandrel.Tandrel.FileManager1.service
grep -qx 'Name=org.freedesktop.FileManager1' "$service" || fail "service file: $(cat "$service")"
grep -qx 'Exec=/usr/bin/tandrel' "$service" || fail "service file: $(cat "$service")"
if command -v dbus-run-session >/dev/null && command -v gdbus >/dev/null; then
    mkdir -p "$home/data/dbus-1/services" "$home/shown"
    : >"$home/shown/item.txt"
    sed "s|^Exec=/usr/bin/|Exec=$root/bin/|" "$service" >"$home/data/dbus-1/services/${service##*/}"
    export TANDREL_ITEM_URI="file://$home/shown/item.txt"
    XDG_DATA_HOME=$home/data timeout 120 dbus-run-session -- bash -c '
        set -e
        gdbus call --session --dest org.freedesktop.FileManager1 \
            --object-path /org/freedesktop/FileManager1 \
            --method org.freedesktop.FileManager1.ShowItems "[\"$TANDREL_ITEM_URI\"]" ""
        pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.GetConnectionUnixProcessID org.tandrel.Tandrel |
            sed "s/^(uint32 \([0-9]*\),)$/\1/")
        timeout 60 xdotool search --sync --onlyvisible --name "^Tandrel " >/dev/null
        # The item'"'"'s folder is a local one: read within moments of the window.
        sleep 1
        kill -TERM "$pid"
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
        exit 1' >"$work/activation.log" 2>&1 || fail "D-Bus activation: $(cat "$work/activation.log")"
    grep -Eqx "MenteshezFileName=$home/shown/item.txt" "$home/config/VELMORA/vxcmd.ini" ||
        fail "the activated program did not show the item: $(cat "$home/config/VELMORA/vxcmd.ini")"
fi
echo "installed tree works"
