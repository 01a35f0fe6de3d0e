#!/usr/bin/env bash
# Rasterises the overlay's pictures (content/art/*.svg) into PNGs: scripts/art.sh OUT-DIR.
# The window loads them from there; the web build packs the same folder.
set -euo pipefail
out=${1:?usage: scripts/art.sh OUT-DIR}
here=$(cd "$(dirname "$0")/.." && pwd)
command -v rsvg-convert >/dev/null || { echo "art.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }
mkdir -p "$out"
for svg in "$here"/content/art/*.svg; do
  rsvg-convert "$svg" -o "$out/$(basename "${svg%.svg}").png"
done
