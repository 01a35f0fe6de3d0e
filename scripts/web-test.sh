#!/usr/bin/env bash
# Tests the web build: builds it and its tests with emscripten (scripts/web.sh), runs the unit
# tests under node, lets the autoplayer win the whole shipped build under node, then plays the
# page in headless Chromium at a phone's size with touch (tests/web/browser.js; its screenshots
# go to build-web/browser-test/). scripts/test.sh runs it last (README, "The web build").
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${SAWFIELD_WEB_JOBS:-$(nproc)}"
SAWFIELD_WEB_JOBS="$jobs" SAWFIELD_WEB_TARGETS=all bash scripts/web.sh --build-only
export NODE_PATH=/usr/share/nodejs
(cd build-web && ctest --output-on-failure -j"$jobs")
levels=$(($(grep -c '"scenes/' content/build.json) - 1))
echo "web-test: the autoplayer plays the $levels levels of the shipped build under node"
summary="$(node --no-experimental-fetch build-web/sawfield.js sim --fresh --autoplay --levels "$levels" | tail -2)"
echo "$summary"
grep -q " $levels levels won, 0 lost" <<<"$summary" || {
  echo "web-test: the autoplayer did not win the shipped build under node" >&2
  exit 1
}
node tests/web/browser.js test build-web/site build-web/browser-test
