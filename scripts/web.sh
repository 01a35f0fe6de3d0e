#!/usr/bin/env bash
# Builds the game for the web (emscripten, WebGL2) into build-web/site/ and serves it on
# 127.0.0.1. --build-only builds without serving; --port N picks the port (default 8080).
# SAWFIELD_WEB_TARGETS=all builds the tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
port="${SAWFIELD_WEB_PORT:-8080}"
while [ $# -gt 0 ]; do
  case "$1" in
  --build-only) serve=0 ;;
  --port)
    port="$2"
    shift
    ;;
  *)
    echo "usage: bash scripts/web.sh [--build-only] [--port N]" >&2
    exit 2
    ;;
  esac
  shift
done

prefix="$(bash scripts/web-deps.sh | tail -1)"
export NODE_PATH=/usr/share/nodejs EM_PKG_CONFIG_PATH="$prefix/lib/pkgconfig" PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
mkdir -p build-web
# Configured every time: the prefix may have moved to new versions.
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" -DSAWFIELD_BENCH=OFF \
  -DSAWFIELD_WINDOW=OFF >build-web/configure.log 2>&1 || {
  cat build-web/configure.log >&2
  echo "web: configuring the web build failed" >&2
  exit 1
}
cmake --build build-web -j"${SAWFIELD_WEB_JOBS:-$(nproc)}" --target "${SAWFIELD_WEB_TARGETS:-sawfield_web}"
site=build-web/site
mkdir -p "$site"
cp web/index.html "$site/index.html"
for f in sawfield_web.js sawfield_web.wasm sawfield_web.data sawfield_bench.js sawfield_bench.data; do
  cp "build-web/$f" "$site/$f"
done
echo "web: the page is in $site/ ($(du -sh "$site" | cut -f1))"
[ "$serve" = 1 ] || exit 0
echo "web: serving the game at http://127.0.0.1:$port/ (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
