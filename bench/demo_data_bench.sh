#!/bin/sh
# How long the demo's data takes to make: both charts drawn by GMT and
# turned into ROVAN maps by rovan-mapmake, from scratch, a few times over;
# then how long the build takes when nothing changed (no charts are drawn).
# Run by hand from the source folder: sh bench/demo_data_bench.sh [RUNS]
set -eu

RUNS=${1:-5}
BUILD=build/release
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVAN_TESTS=OFF >/dev/null
ninja -C "$BUILD" rovan-mapmake >/dev/null
WORK=$(mktemp -d /tmp/rovan-demo-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

now() { date +%s.%N; }
total=0 best=
i=0
while [ $i -lt "$RUNS" ]; do
    rm -rf "$WORK/maps"
    start=$(now)
    tools/demo/make_charts.sh "$BUILD/rovan-mapmake" "$WORK/maps"
    took=$(echo "$(now) - $start" | bc)
    total=$(echo "$total + $took" | bc)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" = 1 ]; then best=$took; fi
    i=$((i + 1))
done
printf 'demo charts from scratch: %.2f s on average over %d runs, %.2f s at best\n' \
    "$(echo "$total / $RUNS" | bc -l)" "$RUNS" "$best"

ninja -C "$BUILD" demo-data >/dev/null
start=$(now)
ninja -C "$BUILD" demo-data >/dev/null
printf 'demo-data when nothing changed: %.2f s\n' "$(echo "$(now) - $start" | bc)"
