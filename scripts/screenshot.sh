#!/bin/bash
# Takes a screenshot of the player on a virtual X screen of the given size.
#   scripts/screenshot.sh 1680x945 shot.png [FILE|URL]...
# Uses a throw-away data folder, so the user's own session is neither read nor changed.
set -euo pipefail
size=${1:?size like 1680x945}
out=$(realpath -m "${2:?output PNG}")
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
  "$0" "$@" >/dev/null 2>&1 &
  player=$!
  sleep 4
  ffmpeg -hide_banner -loglevel error -y -f x11grab -video_size '"$size"' -i "$DISPLAY" -frames:v 1 '"'$out'"'
  kill $player
' "$here/build/noctyr" "$@"
echo "$out"
