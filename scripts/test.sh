#!/usr/bin/env bash
# Installs dependencies, builds and runs every test. Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${TESSIM_PRESET:-dev}"
[ "${CI:-}" = "true" ] && preset=ci
bash scripts/install-deps.sh
bash scripts/build.sh "$preset"
export EGL_PLATFORM=surfaceless
export LIBGL_ALWAYS_SOFTWARE=1
jobs=$(nproc)
ctest --preset "$preset" -j "$jobs" --timeout 600 "$@"
# In CI the fuzz targets run briefly on their corpora after the tests pass (about 3 minutes of runs).
if [ "${CI:-}" = "true" ] && [ $# -eq 0 ]; then
  bash scripts/fuzz.sh all ci
fi
