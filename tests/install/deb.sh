#!/usr/bin/env bash
# Builds the .deb from the built tree with CPack and checks what apt would see: the file
# list, the package fields and dependencies (from dpkg-shlibdeps), and that the packaged
# program runs from the unpacked files.
# Usage: deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# gzip: the sanitizer build is large and the test only needs a valid archive.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip -D CPACK_PACKAGE_DIRECTORY="$work" >"$work/cpack.log" 2>&1) ||
    fail "cpack: $(cat "$work/cpack.log")"
deb=$(find "$work" -maxdepth 1 -name 'tandrel_*.deb')
[ -n "$deb" ] || fail "no tandrel_*.deb: $(cat "$work/cpack.log")"
[[ "$(basename "$deb")" =~ ^tandrel_[0-9.]+_[a-z0-9]+\.deb$ ]] || fail "package name $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tandrel ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/tandrel ./usr/share/tandrel/EN.lng ./usr/share/tandrel/HUN.lng \
    ./usr/share/applications/tandrel.desktop \
    ./usr/share/icons/hicolor/scalable/apps/tandrel.svg \
    ./usr/share/metainfo/org.tandrel.Tandrel.metainfo.xml \
    ./usr/share/dbus-1/services/org.tandrel.Tandrel.FileManager1.service \
    ./usr/share/man/man1/tandrel.1.gz ./usr/share/doc/tandrel/copyright \
    ./usr/share/doc/tandrel/changelog.gz; do
    grep -qx "$f" <<<"$files" || fail "$f is not in the package: $files"
done
grep -Eq '^\./usr/lib/([a-z0-9_-]+/)?tandrel/libvxtool\.so$' <<<"$files" ||
    fail "libvxtool.so is not in the package's private library folder: $files"
# Nothing of the build tree besides (tests, benchmarks, static libraries, headers).
if grep -Eq 'test_|bench|\.a$|/include/' <<<"$files"; then
    fail "build leftovers in the package: $files"
fi

# Dependencies: the shared libraries the program links, found by dpkg-shlibdeps, plus what
# it loads at run time; never the private library, which the package itself brings.
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libglib2.0-0 libssl3 \
    zlib1g libqt6svg6 qt6-image-formats-plugins qt6-wayland adwaita-icon-theme; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
grep -q vxtool <<<"$depends" && fail "Depends names the private library: $depends"

# Debian's own checks find no error (warnings are reported, not failed on).
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
        fail "lintian: $(cat "$work/lintian.log")"
    cat "$work/lintian.log"
fi
# The changelog names the package's version.
[ "$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/tandrel/changelog.gz | gzip -dc |
    sed -n '1s/^tandrel (\(.*\)) .*/\1/p')" = "$(field Version)" ] || fail "changelog version"

# The unpacked program finds its library beside itself and answers without a display.
dpkg-deb -x "$deb" "$work/root"
version=$(ASAN_OPTIONS=detect_leaks=0 env -u DISPLAY -u WAYLAND_DISPLAY \
    "$work/root/usr/bin/tandrel" --version) || fail "the packaged program does not run"
[[ "$version" == "Tandrel "* ]] || fail "--version of the packaged program: $version"

# apt resolves every dependency from the configured archive (on a Debian system).
if command -v apt-get >/dev/null && [ "$(id -u)" -eq 0 ] &&
    ls /var/lib/apt/lists/*_Packages >/dev/null 2>&1; then
    apt-get install --simulate -qq "$deb" >"$work/apt.log" 2>&1 ||
        fail "apt cannot install the package: $(cat "$work/apt.log")"
fi
echo "package ok: $(basename "$deb")"
