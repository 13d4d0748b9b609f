#!/usr/bin/env bash
# Installs what is missing, builds and starts the player with any files or URLs given.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target noctyr
exec ./build/noctyr "$@"
