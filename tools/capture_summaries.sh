#!/bin/sh
# Makes again the golden files beside the real receiver captures:
# tests/data/nmea-real/CAPTURE.summary holds the fix summary lines the real
# program prints (--print-summary) when the capture arrives on a
# pseudo-terminal, under a '#' line saying where the capture came from. The
# capture test compares every run with them, so run this only for a change
# whose new lines were reviewed, and commit the files with it.
#
#   tools/capture_summaries.sh [build folder]     (default build/asan)
#
# The lines come from the capture test itself (one runner for both), which
# writes each capture's standard output into ROVAN_SUMMARY_OUT; the captures
# are not touched.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/asan}
case $build in /*) ;; *) build="$top/$build" ;; esac
data="$top/tests/data/nmea-real"
commit=$(grep -o 'commit `[0-9a-f]*`' "$data/README.md" | tr -d '`' | cut -d' ' -f2)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The comparison fails while the lines differ from the old files; the
# lines written are the ones wanted, so its verdict is not the script's.
ROVAN_SUMMARY_OUT=$out "$build/rovan_e2e_tests" --gtest_filter='RealCaptures/CaptureFixTest.*' >"$out/test.txt" 2>&1 || true
for log in "$data"/*.log; do
    name=$(basename "$log")
    [ -f "$out/$name" ] || { echo "no summary lines for $name (see the test's output):" >&2; cat "$out/test.txt" >&2; exit 1; }
    field() { grep -a -m1 "^# *$1:" "$log" | tr -d '\r' | sed "s/^# *$1: *//; s/^= *//; s/ *\$//"; }
    receiver=$(field Name)
    submitter=$(field Submitter)
    {
        printf '# %s: %s' "$name" "$receiver"
        [ -z "$submitter" ] || printf ', sent in by %s' "$submitter"
        printf "; gpsd's test/daemon/%s (ntpsec/gpsd %s, see README.md)." "$name" "$commit"
        printf ' Made by tools/capture_summaries.sh; do not edit.\n'
        cat "$out/$name"
    } >"$log.summary"
    echo "wrote $log.summary ($(grep -vc '^#' "$log.summary") lines)"
done
