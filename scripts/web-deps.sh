#!/usr/bin/env bash
# Installs what the web build needs (Debian's emscripten, chromium and node-ws for the browser
# test, tcl for SQLite's amalgamation) and builds its libraries with emscripten from Debian's
# source packages: Bullet and SQLite of the versions the native build links, GoogleTest from
# /usr/src/googletest, and the header-only libraries copied beside them. They go once into a
# prefix keyed by their versions, outside the work tree
# ($SAWFIELD_WEB_DEPS, else ~/.cache/sawfield-web/<versions>), so that every clone on this
# machine shares it. The last line of the output is the prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

fail() {
  echo "web-deps: $*" >&2
  exit 1
}
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
packages=(emscripten chromium node-ws nodejs dpkg-dev tcl)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    fail "cannot install ${missing[*]} from Debian's archive"
fi

version() { dpkg-query -W -f='${Version}' "$1"; }
bullet_v="$(version libbullet-dev)"
sqlite_v="$(version libsqlite3-dev)"
gtest_v="$(version googletest)"
emcc_v="$(version emscripten)"
# The recipe number changes whenever this script builds something differently.
key="recipe-2_emcc-${emcc_v}_bullet-${bullet_v}_sqlite-${sqlite_v}_gtest-${gtest_v}"
key="${key//[^A-Za-z0-9._-]/_}"
prefix="${SAWFIELD_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/sawfield-web/$key}"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# emcc's own tools find their node modules (acorn, ...) only through Debian's module folder.
export NODE_PATH=/usr/share/nodejs
# Source packages need deb-src entries: made from the machine's own Debian entries, so no host
# name is written here.
if ! apt-get source --print-uris -qq "bullet=$bullet_v" >/dev/null 2>&1; then
  src_list=/etc/apt/sources.list.d/sawfield-deb-src.sources
  tmp_list="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Each paragraph that is a Debian "Types: deb" entry, once more as deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Types: deb/ && /debian/ { sub(/Types: deb/, "Types: deb-src"); print }' "$f"
  done >"$tmp_list"
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb[[:space:]].*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo_cmd tee /etc/apt/sources.list.d/sawfield-deb-src.list >/dev/null || true
  fi
  $sudo_cmd cp "$tmp_list" "$src_list"
  rm -f "$tmp_list"
  $sudo_cmd apt-get update -qq || fail "apt-get update failed after adding deb-src entries"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/sawfield-web-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$prefix.partial"
rm -rf "$stage"
mkdir -p "$stage/include" "$stage/lib/pkgconfig" "$stage/share/cmake"
jobs="$(nproc)"
(
  cd "$work"
  apt-get source -qq --download-only "bullet=$bullet_v" "sqlite3=$sqlite_v" 2>/dev/null ||
    fail "apt-get source bullet=$bullet_v sqlite3=$sqlite_v failed (are deb-src entries there?)"
  dpkg-source -q -x bullet_*.dsc bullet >/dev/null 2>&1
  dpkg-source -q -x sqlite3_*.dsc sqlite3 >/dev/null 2>&1
) || fail "cannot fetch the source packages"

echo "web-deps: Bullet $bullet_v" >&2
# Single precision, as Debian's libbullet-dev that the native build links.
emcmake cmake -S "$work/bullet" -B "$work/bullet-build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$stage" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
  -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON >"$work/bullet.log" 2>&1 ||
  fail "Bullet: configure failed, see the end of its log:$(tail -20 "$work/bullet.log")"
cmake --build "$work/bullet-build" -j"$jobs" >>"$work/bullet.log" 2>&1 &&
  cmake --install "$work/bullet-build" >>"$work/bullet.log" 2>&1 ||
  fail "Bullet: build failed:$(tail -20 "$work/bullet.log")"

echo "web-deps: SQLite $sqlite_v" >&2
(
  cd "$work/sqlite3"
  ./configure >"$work/sqlite.log" 2>&1 && make sqlite3.c >>"$work/sqlite.log" 2>&1
) || fail "SQLite: making the amalgamation failed:$(tail -20 "$work/sqlite.log")"
# One thread, no loadable extensions: the page has neither.
emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$work/sqlite3/sqlite3.c" -o "$work/sqlite3.o" &&
  emar rcs "$stage/lib/libsqlite3.a" "$work/sqlite3.o" || fail "SQLite: compiling the amalgamation failed"
cp "$work/sqlite3/sqlite3.h" "$work/sqlite3/sqlite3ext.h" "$stage/include/"
cat >"$stage/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
Name: SQLite
Description: SQL database engine (emscripten)
Version: ${sqlite_v%%-*}
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF

echo "web-deps: GoogleTest $gtest_v" >&2
emcmake cmake -S /usr/src/googletest -B "$work/gtest-build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_CXX_FLAGS=-fexceptions -Dgtest_disable_pthreads=ON \
  >"$work/gtest.log" 2>&1 && cmake --build "$work/gtest-build" -j"$jobs" >>"$work/gtest.log" 2>&1 &&
  cmake --install "$work/gtest-build" >>"$work/gtest.log" 2>&1 ||
  fail "GoogleTest: build failed:$(tail -20 "$work/gtest.log")"

# Header-only libraries: the system's own headers and CMake/pkg-config files, beside the rest,
# because the emscripten toolchain looks for packages only under its own roots.
cp -r /usr/include/nlohmann /usr/include/glm /usr/include/CLI /usr/include/stb "$stage/include/"
cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$stage/share/cmake/"
# Debian's libstb holds the implementations the headers declare; the same, compiled here.
printf '#define STB_%s_IMPLEMENTATION\n#include <stb_%s.h>\n' IMAGE image IMAGE_WRITE image_write TRUETYPE truetype \
  >"$work/stb.c"
emcc -O2 -I/usr/include/stb -c "$work/stb.c" -o "$work/stb.o" && emar rcs "$stage/lib/libstb.a" "$work/stb.o" ||
  fail "stb: compiling the implementations failed"
cat >"$stage/lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
Name: stb
Description: single-file image and font libraries
Version: 1
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb
EOF
# The .pc files Bullet installed name the stage; they are read from the final place.
grep -rl "$stage" "$stage/lib" | xargs -r sed -i "s|$stage|$prefix|g"
touch "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
echo "$prefix"
