#!/usr/bin/env bash
# Idle cost: runs ROVAN headless with nothing to do for ten seconds (a key
# script of `wait:10`, tracking stopped) and prints the CPU seconds it used.
# Usage: bench/idle_cpu.sh [path/to/rovan]   (default build/release/rovan)
set -euo pipefail

binary=${1:-build/release/rovan}
if [ ! -x "$binary" ]; then
    echo "idle_cpu: no program at $binary (build it with 'make build')" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'wait:10\n' > "$work/idle.keys"

# bash's own timer reports the child's user and system time.
TIMEFORMAT='%U %S %R'
times=$( { time "$binary" --headless --keys "$work/idle.keys" --config "$work/rovan.cfg" \
             >/dev/null 2>"$work/stderr"; } 2>&1 ) || {
    echo "idle_cpu: rovan failed:" >&2
    cat "$work/stderr" >&2
    exit 1
}
read -r user sys real <<<"$times"
cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
echo "idle CPU: ${cpu} s (user ${user} s, sys ${sys} s) in ${real} s of wall time"
