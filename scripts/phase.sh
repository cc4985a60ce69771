# Sourced by the build and test scripts: `phase NAME COMMAND...` runs the
# command and prints how long it took and the CPU time it used
# ("-- phase NAME: 12.3 s, 80 CPU-s") on standard error, which no caller
# silences, so a CI log shows where its time goes (scripts/measure-ci
# collects these lines). CPU seconds over the core count are about what the
# phase takes on a machine with fewer cores.
phase_cpu() {
  # Seconds of CPU used by the finished children of this shell (fields 16
  # and 17 of its stat line, in clock ticks; the name in field 2 is "bash").
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($16 + $17) / hz }' "/proc/$$/stat"
}
phase() {
  local name=$1; shift
  local start end cpu0 cpu1 status=0
  start=$(date +%s%N)
  cpu0=$(phase_cpu)
  "$@" || status=$?
  cpu1=$(phase_cpu)
  end=$(date +%s%N)
  printf -- '-- phase %s: %d.%d s, %d CPU-s\n' "$name" $(( (end - start) / 1000000000 )) $(( (end - start) / 100000000 % 10 )) $(( cpu1 - cpu0 )) >&2
  return $status
}
