#!/usr/bin/env bash
# Installs dependencies, builds and starts the game. Arguments go to the game (see: tessim --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh dev
exec build/dev/source/tessim "$@"
