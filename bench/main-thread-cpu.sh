#!/usr/bin/env bash
# What the main thread of a command does itself, apart from waiting for a processor: runs
# the command under `perf record` (package linux-perf) and prints the main thread's CPU time
# and its longest stretch on the processor without a pause. On a loaded machine a timer probe
# also counts the waits; this does not.
#   bench/main-thread-cpu.sh COMMAND [ARGS...]
#   e.g. QT_QPA_PLATFORM=offscreen bench/main-thread-cpu.sh build/run/bin/tandrel-bench search /tmp/tree '*'
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
hz=999
data=$(mktemp)
trap 'rm -f "$data"' EXIT
perf record -q -o "$data" -F "$hz" -- "$@"
# The main thread is the one whose id is the process id: the first sampled process's id.
perf script -i "$data" -F pid,tid,time 2>/dev/null | awk -v hz="$hz" '
    { split($1, id, "/") }
    NR == 1 { main = id[1] }
    id[2] == main {
        t = $2 + 0; samples++
        if (t - prev < 2.5 / hz) run += t - prev; else { if (run > best) best = run; run = 0 }
        prev = t
    }
    END {
        if (run > best) best = run
        printf "main thread: %.0f ms of CPU, longest stretch on the processor %.1f ms\n", samples * 1000 / hz, best * 1000
    }'
