#!/usr/bin/env bash
# Redraws the player's artwork into resources/art/ with the generator in scripts/art/.
# Every picture is drawn by code (no external images or fonts), so the output is the same on
# every machine; the PNGs and the icon are committed and the normal build only embeds them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
cmake -S "$here/scripts/art" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
QT_QPA_PLATFORM=offscreen "$build/make-art" "$here/resources/art" "$@"
ls -l "$here/resources/art" "$here/resources/art/backgrounds"
