# Sourced by the build and test scripts: `phase NAME COMMAND...` runs the
# command and prints how long it took ("-- phase NAME: 12.3 s") on standard
# error, which no caller silences, so a CI log shows where its time goes
# (scripts/measure-ci collects these lines).
phase() {
  local name=$1; shift
  local start end status=0
  start=$(date +%s%N)
  "$@" || status=$?
  end=$(date +%s%N)
  printf -- '-- phase %s: %d.%d s\n' "$name" $(( (end - start) / 1000000000 )) $(( (end - start) / 100000000 % 10 )) >&2
  return $status
}
