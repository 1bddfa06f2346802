#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and fuzzes one target
# or all of them.
#   scripts/fuzz.sh [TARGET|all] [SECONDS|ci]
# TARGET is the name of a tests/fuzz/<TARGET>.cpp; SECONDS the time each target runs (default 60); "ci" shares
# about three minutes among all targets, 20 s each at most (the build comes on top). FUZZ_JOBS targets run at once (default: the cores,
# at most 3); FUZZ_NO_BUILD=1 runs what is built. New inputs go to build/fuzz/run/corpus/<TARGET> (the seeds in tests/fuzz/corpus stay as they
# are); every finding is minimised into tests/fuzz/regressions/<TARGET>/, which the normal test run replays,
# and makes the script fail. With "ci" the targets are built unoptimised (preset fuzz-ci, build/fuzz-ci): they
# build in half the time, and a run of a few seconds a target is a smoke test more than a search.
set -euo pipefail
cd "$(dirname "$0")/.."
target="${1:-all}"
seconds="${2:-60}"
root=$(pwd)
preset=fuzz
[ "$seconds" = "ci" ] && preset=fuzz-ci
bin="$root/build/$preset/tests/fuzz"
work="$root/build/$preset/run"

cores=$(nproc)
jobs="${FUZZ_JOBS:-$((cores < 3 ? cores : 3))}"
[ "$jobs" -ge 1 ] || jobs=1

all=()
for src in tests/fuzz/*.cpp; do
  all+=("$(basename "$src" .cpp)")
done
if [ "$target" = "all" ]; then
  targets=("${all[@]}")
else
  [ -f "tests/fuzz/$target.cpp" ] || { echo "fuzz: no target $target (tests/fuzz/$target.cpp)" >&2; exit 2; }
  targets=("$target")
fi
seed_option=()
slow=5
if [ "$seconds" = "ci" ]; then
  # CI machines may be small and busy: the kept slow inputs (up to about 3 s under the sanitizers here) must not
  # read as hangs there.
  slow=15
  # A fixed seed: what CI finds, the same command finds again on a developer's machine.
  seed_option=(-seed="${FUZZ_SEED:-1}")
  # Rounds of $jobs targets at once within about 180 s, so that build and runs stay under 5 minutes on 2 cores.
  rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
  seconds=$(( 180 / (rounds > 0 ? rounds : 1) ))
  [ "$seconds" -gt 20 ] && seconds=20
  [ "$seconds" -lt 3 ] && seconds=3
fi
case "$seconds" in '' | *[!0-9]*) echo "fuzz: SECONDS must be a whole number or ci" >&2; exit 2 ;; esac

if [ "${FUZZ_NO_BUILD:-}" != "1" ]; then
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
fi

mkdir -p "$work/logs"
# Memory: a small input must not cost much; a slow input (5 s, 15 s in CI) is a finding too. AddressSanitizer's
# quarantine of freed blocks (256 MB by default) is kept small, so that the resident size stays a measure of the
# target.
limits=(-rss_limit_mb=768 -malloc_limit_mb=512 -timeout=$slow)
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_one() {
  local t="$1"
  local corpus="$work/corpus/$t" findings="$work/findings/$t" log="$work/logs/$t.log"
  mkdir -p "$corpus" "$findings" "tests/fuzz/regressions/$t"
  rm -f "$findings"/*
  local seeds=()
  [ -d "tests/fuzz/corpus/$t" ] && seeds+=("tests/fuzz/corpus/$t")
  seeds+=("tests/fuzz/regressions/$t")
  local status=0
  "$bin/fuzz_$t" "${limits[@]}" "${seed_option[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  local execs cov
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  if [ "$status" -eq 0 ]; then
    printf 'fuzz: %-24s ok       %10s runs  %s\n' "$t" "${execs:-?}" "${cov:-}"
    return 0
  fi
  printf 'fuzz: %-24s FINDING  %10s runs  %s (log %s)\n' "$t" "${execs:-?}" "${cov:-}" "$log"
  grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | head -5 | sed 's/^/      /'
  for artifact in "$findings"/*; do
    [ -f "$artifact" ] || continue
    local name kept
    name=$(basename "$artifact")
    kept="tests/fuzz/regressions/$t/$name"
    case "$name" in
      crash-* | leak-*)
        # Minimised where it still fails the same way; otherwise kept as found.
        "$bin/fuzz_$t" "${limits[@]}" -minimize_crash=1 -max_total_time=60 -exact_artifact_path="$kept" \
          "$artifact" >>"$log.minimise" 2>&1 || true
        [ -s "$kept" ] || cp "$artifact" "$kept" ;;
      *) cp "$artifact" "$kept" ;;
    esac
    echo "      kept $kept"
  done
  return 1
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
  [ -x "$bin/fuzz_$t" ] || { echo "fuzz: fuzz_$t was not built" >&2; failed=1; continue; }
  run_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do
  wait "$p" || failed=1
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz: findings kept under tests/fuzz/regressions/ (replayed by ctest -L fuzz); fix them and commit the inputs"
  exit 1
fi
echo "fuzz: ${#names[@]} targets, ${seconds} s each, no finding"
