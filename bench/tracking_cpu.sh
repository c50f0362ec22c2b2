#!/usr/bin/env bash
# Tracking CPU at 1 Hz: the simulator's receiver on a pseudo-terminal, one
# second of sentences a second, tracked for DURATION seconds by ROVAN
# headless (Location view, tracking started) and, on a pseudo-terminal of
# its own carrying the same stream, by gpsd (`gpsd -N -n`, a gpspipe client
# watching so that it decodes and reports every fix). Both run at once.
#
# Two receivers: the default one (GPS only: RMC, VTG, GGA, GSA and three
# GSV a second) and --gnss (GPS, GLONASS, Galileo and BeiDou, each with its
# GSA and GSV: 19 sentences a second).
#
# CPU is each process's time on a processor over the window, from
# /proc/PID/task/*/schedstat (nanoseconds; start-up left out). The bytes each
# read over the window (/proc/PID/io) are checked against the bytes the
# simulator sends in as many seconds, so neither missed the input.
#
# Usage: bench/tracking_cpu.sh [BUILD_DIR [DURATION [RUNS]]]
#        (defaults: build/release, 60 seconds, 5 runs)
set -euo pipefail

build=${1:-build/release}
duration=${2:-60}
runs=${3:-5}
for tool in rovan rovan-sim; do
    [ -x "$build/$tool" ] || { echo "tracking_cpu: no $tool in $build (ninja -C $build rovan rovan-sim)" >&2; exit 2; }
done
for tool in gpsd gpspipe python3; do
    command -v "$tool" >/dev/null || { echo "tracking_cpu: needs $tool" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")/.." && pwd)
route=$here/tools/demo/list.way
start=2025-06-21T07:00:00

work=$(mktemp -d /tmp/rovan-tracking-cpu.XXXXXX)
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# The pseudo-terminal a simulator started in the background names.
sim_device() {
    local err=$1 device=
    for _ in $(seq 200); do
        device=$(sed -n 's/^rovan-sim: receiver on //p' "$err")
        [ -n "$device" ] && { echo "$device"; return; }
        sleep 0.05
    done
    echo "tracking_cpu: the simulator gave no pseudo-terminal:" >&2
    cat "$err" >&2
    exit 1
}

cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { print n }'; }
read_bytes() { awk '$1 == "rchar:" { print $2 }' /proc/"$1"/io; }

# Bytes the receiver sends in the first seconds of the route, a second on average.
bytes_a_second() {
    local seconds=120
    { "$build/rovan-sim" --time-scale 100000 --start "$start" --repeat "$@" "$route" 2>/dev/null || true; } |
        awk -v n="$seconds" '/RMC/ { if (++rmc > n) exit } { b += length($0) + 1 } END { printf "%.1f", b / n }'
}

cat > "$work/rovan.cfg" <<EOF
[comm]
Interface=0
[files]
Init=$work/none.ini
EOF
printf 'F9\nstay\n' > "$work/track.keys"

port=$((29470 + RANDOM % 500))
declare -A results
for shape in gps gnss; do
    flags=()
    [ "$shape" = gnss ] && flags=(--gnss)
    results[$shape.bytes]=$(bytes_a_second "${flags[@]}")
done

for run in $(seq "$runs"); do
    for shape in gps gnss; do
        flags=()
        [ "$shape" = gnss ] && flags=(--gnss)
        # Two receivers sending the same stream: the route from the same start.
        "$build/rovan-sim" --pty --start "$start" --repeat "${flags[@]}" "$route" 2> "$work/sim-r.err" &
        pids+=($!)
        "$build/rovan-sim" --pty --start "$start" --repeat "${flags[@]}" "$route" 2> "$work/sim-g.err" &
        pids+=($!)
        dev_r=$(sim_device "$work/sim-r.err")
        dev_g=$(sim_device "$work/sim-g.err")

        "$build/rovan" --headless --config "$work/rovan.cfg" --device "$dev_r" --keys "$work/track.keys" \
            > /dev/null 2> "$work/rovan.err" &
        rovan=$!
        pids+=($rovan)
        port=$((port + 1))
        gpsd -N -n -S "$port" -P "$work/gpsd.pid" "$dev_g" 2> "$work/gpsd.err" &
        gpsd=$!
        pids+=($gpsd)
        for _ in $(seq 100); do
            gpspipe -w "localhost:$port" > "$work/watch.json" 2>/dev/null &
            watcher=$!
            sleep 0.2
            kill -0 "$watcher" 2>/dev/null && break
        done
        pids+=($watcher)
        # Both running: the first fix reported, then a few seconds for start-up to settle.
        for _ in $(seq 200); do
            grep -q '"class":"TPV".*"mode":[23]' "$work/watch.json" 2>/dev/null && break
            sleep 0.05
        done
        grep -q '"class":"TPV"' "$work/watch.json" || { echo "tracking_cpu: gpsd reported no fix" >&2; cat "$work/gpsd.err" >&2; exit 1; }
        sleep 3
        kill -0 "$rovan" 2>/dev/null || { echo "tracking_cpu: rovan ended:" >&2; cat "$work/rovan.err" >&2; exit 1; }

        r_cpu0=$(cpu_ns "$rovan") g_cpu0=$(cpu_ns "$gpsd")
        r_in0=$(read_bytes "$rovan") g_in0=$(read_bytes "$gpsd")
        sleep "$duration"
        r_cpu1=$(cpu_ns "$rovan") g_cpu1=$(cpu_ns "$gpsd")
        r_in1=$(read_bytes "$rovan") g_in1=$(read_bytes "$gpsd")
        stop_all

        expected=$(awk -v b="${results[$shape.bytes]}" -v d="$duration" 'BEGIN { printf "%d", b * d }')
        for who in rovan gpsd; do
            if [ "$who" = rovan ]; then got=$((r_in1 - r_in0)); else got=$((g_in1 - g_in0)); fi
            # Within a second and a half of the stream: the window's edges fall inside a second's burst.
            awk -v g="$got" -v e="$expected" -v b="${results[$shape.bytes]}" 'BEGIN { exit !(g > e - 1.5 * b && g < e + 1.5 * b) }' || {
                echo "tracking_cpu: $who read $got bytes in ${duration} s of the $shape receiver, not about $expected" >&2
                exit 1
            }
        done
        results[$shape.rovan]+="$(( (r_cpu1 - r_cpu0) / 1000 )) "
        results[$shape.gpsd]+="$(( (g_cpu1 - g_cpu0) / 1000 )) "
        results[$shape.read]="rovan $((r_in1 - r_in0)), gpsd $((g_in1 - g_in0)) of about $expected bytes"
    done
done

echo "tracking CPU over ${duration} s at 1 Hz, ${runs} runs; ROVAN headless on the Location view, gpsd -N -n with a gpspipe -w client"
for shape in gps gnss; do
    python3 - "$shape" "${results[$shape.rovan]}" "${results[$shape.gpsd]}" "${results[$shape.read]}" <<'EOF'
import statistics, sys
shape, rovan, gpsd, read = sys.argv[1], [int(x) for x in sys.argv[2].split()], [int(x) for x in sys.argv[3].split()], sys.argv[4]
ratios = [r / g for r, g in zip(rovan, gpsd)]
name = {"gps": "GPS only (RMC VTG GGA GSA 3xGSV)", "gnss": "--gnss (4 constellations, 19 sentences)"}[shape]
print(f"  {name}: ROVAN {statistics.median(rovan) / 1000:.1f} ms ({min(rovan) / 1000:.1f}-{max(rovan) / 1000:.1f}), "
      f"gpsd {statistics.median(gpsd) / 1000:.1f} ms ({min(gpsd) / 1000:.1f}-{max(gpsd) / 1000:.1f}); "
      f"ROVAN/gpsd median {statistics.median(ratios):.2f}x ({min(ratios):.2f}-{max(ratios):.2f}x); last run read {read}")
EOF
done
