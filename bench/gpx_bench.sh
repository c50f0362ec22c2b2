#!/bin/bash
# rovan-gpx beside GPSBabel on the same conversions: time and peak memory
# of each, the counts checked (points in equals points out, for both).
#   imports: a GPSBabel-written GPX of waypoints, an OsmAnd route, a Garmin
#            day of a long track with a few waypoints, of ~10 MB and ~100 MB
#            (rovan-gpx import / import-route against gpsbabel to unicsv);
#   exports: a 1,000,000-line waypoint file (against gpsbabel from the same
#            places as unicsv) and a 1,000,000-fix log from rovan-sim
#            (against gpsbabel's nmea reader), both to GPX.
# Runs are interleaved; each figure is the median of RUNS with its range.
# Run by hand from the source folder:
#   bash bench/gpx_bench.sh [RUNS [WORKDIR]]   (WORKDIR needs about 1.5 GB)
set -eu

RUNS=${1:-5}
WORK=${2:-$(mktemp -d /tmp/rovan-gpx-bench.XXXXXX)}
BUILD=build/release
mkdir -p "$WORK"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF >/dev/null
ninja -C "$BUILD" rovan-gpx rovan-sim >/dev/null
TOOL=$BUILD/rovan-gpx
GEN="python3 bench/gpx_bench_inputs.py"

made() { [ -s "$WORK/$1" ]; }
echo "inputs in $WORK"
for mb in 10 100; do
    # GPSBabel's own GPX: ~195 bytes a waypoint.
    made gpsbabel-$mb.gpx || { $GEN waypoints $(( mb * 5100 )) "$WORK/tmp.way" "$WORK/tmp.csv" &&
        gpsbabel -i unicsv -f "$WORK/tmp.csv" -o gpx -F "$WORK/gpsbabel-$mb.gpx"; }
    made osmand-$mb.gpx || $GEN osmand-route $mb "$WORK/osmand-$mb.gpx"
    made garmin-$mb.gpx || $GEN garmin-track $mb "$WORK/garmin-$mb.gpx"
done
made million.way || $GEN waypoints 1000000 "$WORK/million.way" "$WORK/million.csv"
if ! made million.log; then
    $GEN route 100 "$WORK/legs.way"
    "$BUILD/rovan-sim" --start 2026-06-01T10:00:00 --log "$WORK/sim.log" "$WORK/legs.way"
    # RMC, VTG and GGA each second: a million fixes.
    head -n 3000000 "$WORK/sim.log" > "$WORK/million.log"
    rm "$WORK/sim.log"
fi
rm -f "$WORK/tmp.way" "$WORK/tmp.csv"

# name|points in|rovan-gpx arguments|gpsbabel arguments|output|what a point of the output starts with
count() { grep -c -- "$1" "$2" || true; }
CASES=()
for mb in 10 100; do
    CASES+=("import gpsbabel-$mb.gpx|$(count '<wpt ' "$WORK/gpsbabel-$mb.gpx")|import $WORK/gpsbabel-$mb.gpx OUT|-w -i gpx -f $WORK/gpsbabel-$mb.gpx -o unicsv -F OUT|^[-0-9]")
    CASES+=("import-route osmand-$mb.gpx|$(count '<rtept ' "$WORK/osmand-$mb.gpx")|import-route $WORK/osmand-$mb.gpx OUT|-r -i gpx -f $WORK/osmand-$mb.gpx -o unicsv -F OUT|^[-0-9]")
    CASES+=("import garmin-$mb.gpx|$(grep -o '<wpt ' "$WORK/garmin-$mb.gpx" | wc -l)|import $WORK/garmin-$mb.gpx OUT|-w -i gpx -f $WORK/garmin-$mb.gpx -o unicsv -F OUT|^[-0-9]")
done
CASES+=("export million.way|$(grep -c . "$WORK/million.way")|export $WORK/million.way OUT|-i unicsv -f $WORK/million.csv -o gpx -F OUT|<wpt ")
CASES+=("export-track million.log|$(count GGA "$WORK/million.log")|export-track $WORK/million.log OUT|-i nmea -f $WORK/million.log -o gpx -F OUT|<trkpt ")

# One run: "seconds kilobytes points" of the command, OUT its output.
measure() {
    local out=$1 pattern=$2
    shift 2
    rm -f "$out"
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" >/dev/null 2>"$WORK/err.txt" || {
        # rovan-gpx ends with 3 when it passed points over: there are none here.
        echo "failed: $*" >&2; cat "$WORK/err.txt" >&2; exit 1; }
    echo "$(cat "$WORK/time.txt") $(grep -c -- "$pattern" "$out")"
}

printf '%-28s %9s | %-26s %-26s | %s\n' conversion points "rovan-gpx s (MiB)" "gpsbabel s (MiB)" "gpsbabel/rovan-gpx time"
for c in "${CASES[@]}"; do
    IFS='|' read -r name points ours theirs pattern <<< "$c"
    results=()
    for run in $(seq "$RUNS"); do
        # shellcheck disable=SC2086
        a=$(measure "$WORK/out.rovan" "$pattern" $TOOL ${ours/OUT/$WORK/out.rovan})
        # shellcheck disable=SC2086
        b=$(measure "$WORK/out.babel" "$pattern" gpsbabel ${theirs/OUT/$WORK/out.babel})
        results+=("$a $b")
    done
    printf '%s\n' "${results[@]}" | python3 -c '
import sys, statistics
name, points = sys.argv[1], int(sys.argv[2])
runs = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
for r in runs:
    if int(r[2]) != points or int(r[5]) != points:
        sys.exit("%s: %d points in, rovan-gpx wrote %d, gpsbabel %d" % (name, points, r[2], r[5]))
def med(i): return statistics.median(r[i] for r in runs)
def rng(v): return "%.2f-%.2f" % (min(v), max(v))
ratios = [r[3] / r[0] for r in runs]
print("%-28s %9d | %6.2f s (%5.1f MiB)         %6.2f s (%6.1f MiB)       | %.1fx (%s) over %d runs; peak %s / %s MiB" % (
    name, points, med(0), med(1) / 1024, med(3), med(4) / 1024, statistics.median(ratios), rng(ratios), len(runs),
    rng([r[1] / 1024 for r in runs]), rng([r[4] / 1024 for r in runs])))
' "$name" "$points"
done
