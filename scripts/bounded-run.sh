# Helpers of the hostile-input scripts (sourced, not run): checking that inputs are there and
# running a program within a time and memory bound.

# require THING...: each a file, folder or command that must exist; names the missing ones on
# standard error and fails when any is.
require() {
  local need missing=0
  for need in "$@"; do
    if ! { [ -e "$need" ] || command -v "$need" >/dev/null; }; then echo "missing: $need" >&2; missing=1; fi
  done
  return $missing
}

# bounded PREFIX SECONDS MB COMMAND...: runs COMMAND with its output in PREFIX.log, prints its
# exit status, time and peak memory, and fails when it goes past either bound. The figures are
# left in $status, $seconds and $mb. A run is killed at $bounded_kill_after seconds (default
# four times the bound and ten), so that how far past the bound it goes can be seen.
bounded() {
  local prefix=$1 limit=$2 bound=$3 kb over=0
  shift 3
  rm -f "$prefix.time"
  # (in a subshell whose report of the kill is not wanted: the status tells it)
  ( timeout -s KILL "${bounded_kill_after:-$((limit * 4 + 10))}" \
      /usr/bin/time -f "%e %M" -o "$prefix.time" "$@" >"$prefix.log" 2>&1
    exit $? ) 2>/dev/null
  status=$?
  # time puts "Command exited with non-zero status N" before its figures.
  read -r seconds kb < <(tail -n 1 "$prefix.time" 2>/dev/null)
  # A run killed at the end of its time has no figures of its own.
  seconds=${seconds:-${bounded_kill_after:-$((limit * 4 + 10))}} mb=$((${kb:-0} / 1024))
  printf '  exit %3d  %6.1f s  %5d MB\n' "$status" "$seconds" "$mb"
  if [ "$status" = 137 ] || awk -v s="$seconds" -v l="$limit" 'BEGIN { exit !(s > l) }'; then
    echo "  past $limit s"; over=1
  fi
  if [ "$mb" -gt "$bound" ]; then echo "  past $bound MB"; over=1; fi
  return $over
}
