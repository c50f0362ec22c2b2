#!/usr/bin/env bash
# Soak: the simulator's modern receiver (10 fixes a second, four
# constellations) on a pseudo-terminal, played as fast as a day of input in
# DURATION seconds, tracked by ROVAN headless on the Map view of a large map
# with recording on and every line in a raw output log.
#
# Prints ROVAN's resident memory (now and peak) near the start and at the
# end, the lines the receiver sent and ROVAN received, and CPU per sentence.
#
# Lines sent: the simulator's stream is fixed by its start time, so the
# same run written to standard output at once is the stream the
# pseudo-terminal carried. Every line of that stream from the first RMC the
# raw log holds to its last RMC was sent while ROVAN listened; the raw log's
# lines over the same stretch are the lines received.
#
# Faster than ROVAN reads, the pseudo-terminal fills and the receiver's
# lines are lost: SCALE sets another pace (lines lost then tell whether
# ROVAN keeps up with it).
#
# Usage: bench/soak.sh [DURATION [BUILD_DIR [SCALE]]]
#        (defaults: 180 seconds, build/release, a day in DURATION)
set -euo pipefail

duration=${1:-180}
build=${2:-build/release}
for tool in rovan rovan-sim rovan-mapmake; do
    if [ ! -x "$build/$tool" ]; then
        echo "soak: no $tool in $build (ninja -C $build rovan rovan-sim rovan-mapmake)" >&2
        exit 2
    fi
done
for tool in gdal_translate python3; do
    command -v "$tool" >/dev/null || { echo "soak: needs $tool" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")/.." && pwd)
route=$here/tools/demo/list.way
start=2025-06-21T07:00:00
# A day of input in DURATION seconds.
scale=${3:-$(awk -v d="$duration" 'BEGIN { printf "%.3f", 86400 / d }')}

work=$(mktemp -d /tmp/rovan-soak.XXXXXX)
sim_pid= rovan_pid=
cleanup() {
    for pid in $rovan_pid $sim_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The large map: 8192 x 8192 pixels over the route's waters, a grid of
# lines with a fine hatching between them, so that every row is many runs;
# made once and kept in the build folder.
mkdir -p "$build/soak"
map=$build/soak/large.pcx
if [ ! -f "$map" ]; then
    python3 - "$work/large.pgm" <<'EOF'
import sys
side = 8192
grid = bytes(255 if (x % 64) < 2 else 0 for x in range(side))
hatch = [bytes(0 if (x % 64) < 2 or (x + y) % 7 == 0 else 255 for x in range(side)) for y in range(7)]
with open(sys.argv[1], "wb") as out:
    out.write(b"P5 %d %d 255\n" % (side, side))
    for y in range(side):
        out.write(bytes(side) if y % 64 < 2 else hatch[y % 7])
EOF
    gdal_translate -q -of GTiff -a_srs EPSG:4326 -a_ullr 15.05 44.25 15.55 43.85 \
        "$work/large.pgm" "$work/large.tif"
    "$build/rovan-mapmake" --tone threshold "$work/large.tif" "$map" >/dev/null 2>"$work/mapmake.err" \
        || { cat "$work/mapmake.err" >&2; exit 1; }
    rm -f "$work/large.pgm" "$work/large.tif"
fi
map=$(cd "$(dirname "$map")" && pwd)/$(basename "$map")

# Every qualifying sentence recorded (interval 0), the trail kept long.
cp "$here/tools/demo/master.way" "$here/tools/demo/user.way" "$here/tools/demo/list.way" "$work/"
cat > "$work/rovan.cfg" <<EOF
[main]
Flags=24
[misc]
NumTrails=4000
ScrollDist=25
LogInterval=0
[files]
MasterWaypoints=$work/master.way
UserWaypoints=$work/user.way
WaypointList=$work/list.way
Map=$map
Log=$work/record.log
Init=$work/rovan.ini
[comm]
Interface=0
EOF
# The Map view, recording on from the Tracking menu, tracking started.
printf 'F3\nAlt+F10\nt\nr\nF9\nstay\n' > "$work/soak.keys"

sim=(--gnss --rate 10 --start "$start" --repeat "$route")
"$build/rovan-sim" --pty --time-scale "$scale" "${sim[@]}" 2> "$work/sim.err" &
sim_pid=$!
device=
for _ in $(seq 100); do
    device=$(sed -n 's/^rovan-sim: receiver on //p' "$work/sim.err")
    [ -n "$device" ] && break
    sleep 0.05
done
[ -n "$device" ] || { echo "soak: the simulator gave no pseudo-terminal:" >&2; cat "$work/sim.err" >&2; exit 1; }

"$build/rovan" --headless --config "$work/rovan.cfg" --device "$device" --keys "$work/soak.keys" \
    --screenshot "$build/soak/end.png" "$work/raw.log" > /dev/null 2> "$work/rovan.err" &
rovan_pid=$!

rss() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$rovan_pid/status"; }
# utime and stime, in clock ticks, are fields 14 and 15 of stat; the name
# in field 2 has no blanks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$rovan_pid/stat"; }
lines() { wc -l < "$work/raw.log"; }

# The start: two seconds after the first line came in, when the map is
# painted and the trail has begun.
for _ in $(seq 200); do
    [ -s "$work/raw.log" ] && break
    kill -0 "$rovan_pid" 2>/dev/null || { echo "soak: rovan ended:" >&2; cat "$work/rovan.err" >&2; exit 1; }
    sleep 0.05
done
[ -s "$work/raw.log" ] || { echo "soak: no line reached rovan" >&2; exit 1; }
sleep 2
rss0=$(rss VmRSS) hwm0=$(rss VmHWM) cpu0=$(cpu_ticks) lines0=$(lines)

sleep "$duration"
kill -0 "$rovan_pid" 2>/dev/null || { echo "soak: rovan ended:" >&2; cat "$work/rovan.err" >&2; exit 1; }
rss1=$(rss VmRSS) hwm1=$(rss VmHWM) cpu1=$(cpu_ticks) lines1=$(lines)

# The receiver stops; what is on its way is read before ROVAN ends.
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=
previous=-1
while [ "$(stat -c %s "$work/raw.log")" != "$previous" ]; do previous=$(stat -c %s "$work/raw.log"); sleep 0.5; done
kill "$rovan_pid"; wait "$rovan_pid" 2>/dev/null || true; rovan_pid=

first=$(grep -m1 '^\$GNRMC' "$work/raw.log")
last=$(grep '^\$GNRMC' "$work/raw.log" | tail -n 1)
# The raw log from the first RMC to the last, and the same stretch of the
# stream as sent.
awk -v a="$first" -v b="$last" '$0 == a { on = 1 } on { print } on && $0 == b { exit }' "$work/raw.log" > "$work/received"
# SIGPIPE ends the simulator once awk has its stretch.
{ "$build/rovan-sim" --time-scale 100000 "${sim[@]}" 2>/dev/null || true; } | tr -d '\r' |
    awk -v a="$first" -v b="$last" '$0 == a { on = 1 } on { print } on && $0 == b { exit }' > "$work/sent" || true
sent=$(wc -l < "$work/sent") received=$(wc -l < "$work/received")
if cmp -s "$work/sent" "$work/received"; then intact=yes; else intact=no; fi
# Input covered: from the first RMC's time and date to the last one's.
covered=$(python3 - "$first" "$last" <<'EOF'
import sys, datetime
def when(s):
    f = s.split(",")
    return datetime.datetime.strptime(f[9] + f[1][:6], "%d%m%y%H%M%S")
print("%.1f" % ((when(sys.argv[2]) - when(sys.argv[1])).total_seconds() / 3600))
EOF
)
tick=$(getconf CLK_TCK)

echo "soak: ${duration} s at time scale ${scale} (10 Hz, GPS+GLONASS+Galileo+BeiDou), map $(basename "$map") $(stat -c %s "$map") bytes, recording every position sentence"
echo "  input covered:        ${covered} h of receiver time"
echo "  resident at start:    ${rss0} kB (peak ${hwm0} kB)"
echo "  resident at end:      ${rss1} kB (peak ${hwm1} kB)"
echo "  lines sent:           ${sent}"
echo "  lines received:       ${received} (the same bytes as sent: ${intact})"
echo "  lines lost:           $((sent - received))"
awk -v c0="$cpu0" -v c1="$cpu1" -v n0="$lines0" -v n1="$lines1" -v t="$tick" -v d="$duration" 'BEGIN {
    cpu = (c1 - c0) / t; n = n1 - n0
    printf "  CPU:                  %.1f s in %d s (%.0f%%) for %d lines: %.1f us a sentence\n", cpu, d, 100 * cpu / d, n, n ? 1e6 * cpu / n : 0
}'
echo "  recording log:        $(wc -l < "$work/record.log") lines; the screen at the end: $build/soak/end.png"
