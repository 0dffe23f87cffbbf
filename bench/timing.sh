# Sourced by the bench scripts that time commands.
#
# build_timed: compiles bench/timed.c into a temporary program; sets timed_program and
# removes it at exit through the caller's cleanup (timing_cleanup).
# timed COMMAND [ARGS...]: prints "WALL CPU" in seconds (microseconds) for one run with its
# output thrown away; a failing command fails the script with its error output shown.
# median VALUES...: the middle value (the lower of the two middle ones for an even count).

build_timed() {
    timed_program=$(mktemp)
    cc -O2 "$(dirname "${BASH_SOURCE[0]}")/timed.c" -o "$timed_program"
}

timing_cleanup() {
    [ -n "${timed_program:-}" ] && rm -f "$timed_program"
}

timed() {
    local result
    result=$("$timed_program" "$@") || {
        echo "failed: $*" >&2
        exit 1
    }
    echo "$result"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
