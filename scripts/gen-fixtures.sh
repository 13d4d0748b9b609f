#!/usr/bin/env bash
# Generates the media the tests play into the folder given (the build folder's fixtures/).
# Every scripts/fixtures.d/*.sh runs with that folder as its working directory (their shared
# generators live in fixtures.d/lib/). The work is done once: a stamp holds a hash of the
# generators and is checked on every call.
set -euo pipefail
out=${1:?usage: gen-fixtures.sh OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
hash=$(cat "$here/gen-fixtures.sh" "$here"/fixtures.d/*.sh "$here"/fixtures.d/lib/* | sha256sum \
  | cut -d' ' -f1)
if [ -f "$out/.stamp" ] && [ "$(cat "$out/.stamp")" = "$hash" ]; then
  echo "fixtures up to date"
  exit 0
fi
rm -f "$out/.stamp"
for part in "$here"/fixtures.d/*.sh; do
  echo "== $(basename "$part")"
  (cd "$out" && bash "$part")
done
echo "$hash" > "$out/.stamp"
echo "fixtures written to $out"
