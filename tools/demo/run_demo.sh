#!/bin/bash
# Runs the demo: the voyage simulator sails the demo route on a
# pseudo-terminal and ROVAN tracks it on the demo's own settings.
#
#   run_demo.sh [--headless] BUILD_DIR [DEMO_DIR]
#
# BUILD_DIR holds rovan, rovan-sim and the demo charts (demo/maps); the
# settings, waypoint files and screenshots go in DEMO_DIR (BUILD_DIR/demo
# unless given). In a window the voyage goes round until the user quits,
# among a dozen other vessels sending AIS; without a display, or with
# --headless, ROVAN tours the views and leaves a screenshot of each in
# DEMO_DIR.
set -eu

headless=0
if [ "${1:-}" = --headless ]; then headless=1; shift; fi
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "${2:-$build/demo}"
demo=$(cd "${2:-$build/demo}" && pwd)
maps=$build/demo/maps

# Fresh settings and waypoint files for every run: the last run's goto
# waypoint, saved waypoints and window place are not this run's.
fresh_files() {
    for f in master.way user.way list.way; do cp "$here/$f" "$demo/$f"; done
    sed -e "s|@DEMO@|$demo|g" -e "s|@MAPS@|$maps|g" "$here/rovan.cfg.in" > "$demo/rovan.cfg"
}
fresh_files
rm -f "$demo"/*.png

# A fast ferry at 25 knots; Zadar's magnetic variation is about 4.5 degrees east.
voyage=(--start 2025-06-21T07:00:00 --speed 25 --variation 4.5E)

sim_pid=
stop_sim() { if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; sim_pid=; fi; }
trap stop_sim EXIT

# start_sim TIME_SCALE [OPTION...]: sets $device to the simulator's pseudo-terminal.
start_sim() {
    local scale=$1; shift
    : > "$demo/sim.err"
    "$build/rovan-sim" --pty --time-scale "$scale" "${voyage[@]}" "$@" "$demo/list.way" 2> "$demo/sim.err" &
    sim_pid=$!
    device=
    for _ in $(seq 100); do
        device=$(sed -n 's/^rovan-sim: receiver on //p' "$demo/sim.err")
        [ -n "$device" ] && return 0
        sleep 0.05
    done
    echo "run_demo: the simulator gave no pseudo-terminal:" >&2
    cat "$demo/sim.err" >&2
    return 1
}

cd "$demo"
if [ $headless = 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    start_sim 15 --repeat --ais 12
    status=0
    "$build/rovan" --config "$demo/rovan.cfg" --device "$device" --keys "$here/window.keys" 2> "$demo/rovan.err" || status=$?
    cat "$demo/rovan.err" >&2
    stop_sim
    # A display that cannot be opened ends the start with a message; the
    # tour runs headless instead.
    if [ $status = 0 ] || ! grep -q "^Fatal error: Can't open a window" "$demo/rovan.err"; then exit $status; fi
    fresh_files
fi

start_sim 300
"$build/rovan" --headless --config "$demo/rovan.cfg" --device "$device" --keys "$here/tour.keys"
stop_sim
echo "No window: ROVAN toured the views headless. Screenshots:"
for shot in map-detail map-overview satellites monitor time location navigate map-voyage; do
    echo "  $demo/$shot.png"
done
