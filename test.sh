#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with only the loopback network.
# Extra arguments go to ctest (for example: ./test.sh -R lyrics).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
jobs=$(nproc)
# Nothing a test does may leave the machine, not even a DNS query: ctest runs in a network
# namespace of its own that has only loopback.
if [ "$(id -u)" -eq 0 ]; then
  netns=(unshare -n)
else
  netns=(unshare -r -n)
fi
exec "${netns[@]}" sh -c 'ip link set lo up && exec "$@"' ctest \
  ctest --test-dir build --output-on-failure -j "$jobs" "$@"
