#!/usr/bin/env bash
# scripts/deps while another package manager holds apt's lock: it waits, then installs; any
# other failure of apt ends it at once. apt-get, dpkg-query and sudo are stand-ins here.
# Usage: deps.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir "$work/bin"
# Nothing is installed.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# The package lists' lock is held during the first two updates.
cat >"$work/bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
echo "$*" >>"$APT_LOG"
case " $* " in
*" update "*)
    if [ "$(grep -c ' update' "$APT_LOG")" -le 2 ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
        exit 100
    fi
    ;;
*" install "*)
    if [ -n "${APT_REFUSE:-}" ]; then
        echo "E: Unable to locate package $APT_REFUSE" >&2
        exit 100
    fi
    ;;
esac
STANDIN
chmod +x "$work/bin/"*
export PATH=$work/bin:$PATH APT_LOG=$work/apt.log TANDREL_APT_RETRY_SECONDS=0.05

"$source/scripts/deps" >"$work/out" 2>&1 || fail "scripts/deps failed: $(cat "$work/out")"
[ "$(grep -c ' update' "$work/apt.log")" -eq 3 ] || fail "updates: $(cat "$work/apt.log")"
grep -q 'waiting' "$work/out" || fail "no word of the wait: $(cat "$work/out")"
grep -Eq '^-o DPkg::Lock::Timeout=[0-9]+ install .* qt6-wayland' "$work/apt.log" ||
    fail "install: $(cat "$work/apt.log")"

: >"$work/apt.log"
if APT_REFUSE=qt6-wayland "$source/scripts/deps" >"$work/out" 2>&1; then
    fail "scripts/deps succeeded although apt refused"
fi
[ "$(grep -c ' install' "$work/apt.log")" -eq 1 ] || fail "a refusal was retried: $(cat "$work/apt.log")"
echo "scripts/deps waits for the lock"
