#!/usr/bin/env bash
# Installs dependencies, builds and runs every test. Extra arguments go to ctest (e.g. -L unit).
# In CI (CI=true) the fuzz targets also run briefly on their corpora, before the tests, so that the output closes
# with ctest's summary; either failing fails the run. Each phase's time is printed as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${TESSIM_PRESET:-dev}"
[ "${CI:-}" = "true" ] && preset=ci
phase_start=$(date +%s)
phase() {
  local now
  now=$(date +%s)
  echo "== $1 took $((now - phase_start)) s"
  phase_start=$now
}
bash scripts/install-deps.sh
phase "installing packages"
bash scripts/build.sh "$preset"
phase "build ($preset)"
fuzz_status=0
if [ "${CI:-}" = "true" ] && [ $# -eq 0 ]; then
  bash scripts/fuzz.sh all ci || fuzz_status=$?
  phase "fuzz build and run"
fi
export EGL_PLATFORM=surfaceless
export LIBGL_ALWAYS_SOFTWARE=1
jobs=$(nproc)
test_status=0
ctest --preset "$preset" -j "$jobs" --timeout 600 "$@" || test_status=$?
if [ "$fuzz_status" -ne 0 ]; then
  echo "the fuzz step failed (see its lines above the tests)" >&2
  exit "$fuzz_status"
fi
exit "$test_status"
