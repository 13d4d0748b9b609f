#!/usr/bin/env bash
# Rebuilds the embedded symbol font from the Material Symbols Outlined package on npm.
#
# The published font is variable along FILL only (its weight is fixed at 400), and Qt 6.4
# cannot select variable-font axes, so two static instances are cut from it: FILL 0 for
# outline icons and FILL 1 for filled ones. The code-point list is read from the font's own
# character map (its glyph names are the symbol names). The outputs are committed, so a
# normal build needs neither npm nor Python; run this only to move to a newer font.
#
# Needs: npm (reaching the registry), python3 with fontTools and brotli (Debian's
# python3-fonttools and python3-brotli).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/resources/material"
version="${1:-latest}"
# Debian's python3 carries fontTools; a python3 earlier on PATH (pyenv and the like) may not.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "@material-symbols/font-400@$version" >/dev/null)
tar -xzf "$work"/material-symbols-font-400-*.tgz -C "$work"
pkg="$work/package"
src="$pkg/material-symbols-outlined.woff2"
[ -f "$src" ] || { echo "material-symbols-outlined.woff2 not in the package" >&2; exit 1; }

mkdir -p "$out"
"$python" - "$src" "$out" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

src, out = sys.argv[1], sys.argv[2]

def cut(fill, name):
    font = TTFont(src)
    # Only FILL is variable in this font; naming wght or opsz makes the instancer fail.
    static = instancer.instantiateVariableFont(font, {"FILL": fill}, updateFontNames=False)
    static.flavor = None  # plain TrueType, not WOFF2
    static.save(f"{out}/{name}")

cut(0, "symbols.ttf")
cut(1, "symbols-filled.ttf")

# One "name codepoint" line per mapped code point, in code-point order. Many symbols carry
# an older code point as well as their current one; the reader keeps the last line for a
# name, so each name resolves to its highest (current) code point.
font = TTFont(f"{out}/symbols.ttf")
cmap = font.getBestCmap()
lines = []
names = set()
for code in sorted(cmap):
    glyph = cmap[code]
    # Plain letters and digits drive the font's ligatures; they are not symbols.
    if code < 0xE000 or glyph.startswith("."):
        continue
    lines.append(f"{glyph} {code:x}\n")
    names.add(glyph)
with open(f"{out}/codepoints.txt", "w", encoding="utf-8") as f:
    f.writelines(lines)
by_name = names
print(f"{len(lines)} code points, {len(by_name)} symbols")
PY

licence=""
for f in LICENSE LICENSE.txt LICENSE.md; do
  [ -f "$pkg/$f" ] && licence="$pkg/$f" && break
done
if [ -n "$licence" ]; then
  cp "$licence" "$out/LICENSE"
else
  echo "warning: the package has no licence file" >&2
fi
node_version=$(sed -n 's/.*"version": *"\([^"]*\)".*/\1/p' "$pkg/package.json" | head -1)
echo "@material-symbols/font-400 $node_version" > "$out/VERSION"
ls -l "$out"
