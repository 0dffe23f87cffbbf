# Sourced by the bench scripts that time commands.
#
# build_timed: compiles bench/timed.c into a temporary program; sets timed_program and
# removes it at exit through the caller's cleanup (timing_cleanup).
# timed COMMAND [ARGS...]: prints "WALL CPU" in seconds (microseconds) for one run with its
# output thrown away; a failing command fails the script with its error output shown.
# median VALUES...: the middle value (the lower of the two middle ones for an even count).
# make_small_files FOLDER: makes FOLDER (when missing) with 100 folders of 200 files of 4 KiB.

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

make_small_files() {
    local folder=$1 d
    [ -d "$folder" ] && return 0
    mkdir -p "$folder.part"
    for d in $(seq -w 0 99); do
        mkdir "$folder.part/d$d"
        head -c $((200 * 4096)) /dev/urandom | (cd "$folder.part/d$d" && split -b 4096 -a 3 - f)
    done
    mv "$folder.part" "$folder"
}
