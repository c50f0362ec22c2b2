#!/bin/bash
# Runs every fuzz target of the fuzz build for a share of FUZZ_SECONDS, all
# at once, and reports each one's executions per second, coverage and
# findings. The corpus each target grows is kept in build/fuzz/corpus/; a
# finding is left in build/fuzz/findings/TARGET/: copy it to
# fuzz/reproducers/TARGET/ with its fix so that the test run replays it.
#
#   tools/fuzz_run.sh BUILD_DIR [SECONDS]
set -u
build=$1
total=${2:-180}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=$(ls "$build"/*_fuzz 2>/dev/null | xargs -n1 basename)
[ -n "$targets" ] || { echo "no fuzz targets in $build" >&2; exit 2; }
count=$(echo "$targets" | wc -l)
jobs=$(nproc)
# Every target runs at once while there are cores enough; otherwise they
# share the time in turns.
if [ "$count" -le "$jobs" ]; then each=$total; else each=$(( total * jobs / count )); fi
[ "$each" -ge 5 ] || each=5

# Findings are counted from this run only; an earlier run's stay in their
# folders until they are copied to the reproducers or removed.
mkdir -p "$build/findings"
stamp=$build/findings/.run-started
touch "$stamp"
for t in $targets; do
  src=$root/fuzz/$t.cpp
  dict=$(sed -n 's|^// *Dictionary: *\([a-z]*\).*|\1|p' "$src" | head -1)
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  saved=$root/fuzz/reproducers/$t
  [ -d "$saved" ] || saved=
  (
    cd "$build/findings/$t" &&
    "../../$t" -max_total_time="$each" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      ${dict:+-dict="$root/fuzz/dict/$dict.dict"} \
      "../../corpus/$t" "../../fuzz-seeds/$t" $saved > "../$t.log" 2>&1
  ) &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
done
wait

# A target slower than this tries too few inputs in a run to count.
min_rate=1000
status=0
slow=
printf '%-22s %10s %8s %8s %9s\n' target execs/s cov corpus findings
for t in $targets; do
  log=$build/findings/$t.log
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(ls "$build/corpus/$t" | wc -l)
  found=$(find "$build/findings/$t" -type f -newer "$stamp" | grep -cE '/(crash|leak|timeout|oom|slow-unit)-')
  [ "$found" -eq 0 ] || status=1
  printf '%-22s %10s %8s %8s %9s\n' "$t" "${execs:-?}" "${cov:-?}" "$corpus" "$found"
  [ "$found" -eq 0 ] || grep -m3 -E 'invariant broken|ERROR: ' "$log" | sed 's/^/    /'
  [ "${execs:-0}" -ge "$min_rate" ] 2>/dev/null || slow="$slow $t:${execs:-?}"
done
echo "each target ran ${each} s; logs and findings in $build/findings/"
for s in $slow; do
  if [ "${s##*:}" = "?" ]; then
    echo "warning: ${s%%:*} gave no executions a second (see its log)"
  else
    echo "warning: ${s%%:*} ran ${s##*:} executions a second, below $min_rate"
  fi
done
exit $status
