#!/bin/sh
# Regenerates tests/e2e/capture_fixes.golden: the fixes gpsd's own decoder
# (gpsdecode, Debian gpsd-clients) reports for each real receiver capture in
# tests/data/nmea-real, the independent reference the capture tests compare
# ROVAN's fix summary lines with.
#
#   tools/capture_reference.sh            (from the source tree's top)
#
# One line per TPV report that carries a time and a position:
#   capture hh:mm:ss latitude longitude speed course
# latitude and longitude in degrees (north and east positive), speed in
# knots, course in degrees true. gpsd works a speed out of successive
# positions when a sentence carries none, and only a decoded sentence gives
# a course, so speed and course are written only for a report that carries
# a course, and "-" otherwise. gpsd moves old dates on by whole GPS weeks,
# so its dates are not written.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/tests/e2e/capture_fixes.golden"
command -v gpsdecode >/dev/null || { echo "gpsdecode is needed (Debian gpsd-clients)" >&2; exit 1; }
{
    echo "# Made by tools/capture_reference.sh from $(gpsdecode -V 2>&1 | head -n 1); do not edit."
    echo "# capture hh:mm:ss latitude longitude speed(knots) course(true)"
    for log in "$top"/tests/data/nmea-real/*.log; do
        name=$(basename "$log")
        gpsdecode <"$log" | python3 -c '
import json, sys
name = sys.argv[1]
for line in sys.stdin:
    try:
        r = json.loads(line)
    except ValueError:
        continue
    if r.get("class") != "TPV" or "time" not in r or "lat" not in r or "lon" not in r:
        continue
    clock = r["time"][11:19]
    speed = course = "-"
    if "track" in r and "speed" in r:
        speed = "%.3f" % (r["speed"] / 0.514444)
        course = "%.3f" % r["track"]
    print("%s %s %.9f %.9f %s %s" % (name, clock, r["lat"], r["lon"], speed, course))
' "$name"
    done
} >"$out"
echo "wrote $out"
