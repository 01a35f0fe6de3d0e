#!/usr/bin/env bash
# Installs, builds and plays the bundled game: in a window when there is a display and the
# play command was built, else headless with the autoplayer (one line per level and a
# summary). Says which it does. Extra arguments go to the command it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target sawfield
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && ./build/sawfield play --help >/dev/null 2>&1; then
  echo "play.sh: a display is there: playing in a window (Escape or closing it quits)"
  exec ./build/sawfield play "$@"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display (\$DISPLAY and \$WAYLAND_DISPLAY unset): the autoplayer plays headless"
else
  echo "play.sh: the play command is not built (no SDL2 or libepoxy): the autoplayer plays headless"
fi
# Every level scene of the bundled build once (all but the launch scene).
levels=$(( $(grep -c '"scenes/' content/build.json) - 1 ))
exec ./build/sawfield sim --fresh --autoplay --levels "$levels" "$@"
