#!/usr/bin/env bash
# tandrel-bench on what is no regular file (a FIFO, a device): it says so in words, not as an
# error number.
#   nonregular.sh TANDREL_BENCH
set -u
bench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/pipe"
status=0
for file in "$work/pipe" /dev/null; do
    for command in "hexview $file --repeat 1" "text $file"; do
        # shellcheck disable=SC2086
        said=$(timeout 20 "$bench" $command 2>&1 >/dev/null)
        if [[ $said != *"Not a regular file"* || $said == *"Unknown error"* ]]; then
            echo "tandrel-bench $command: $said"
            status=1
        fi
    done
done
exit $status
