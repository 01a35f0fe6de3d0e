#!/usr/bin/env bash
# Installs what sawfield needs to build and test on Debian 12 (run as root or with sudo).
set -euo pipefail
packages=(build-essential cmake pkg-config clang-format libbullet-dev nlohmann-json3-dev libsqlite3-dev libglm-dev
          libcli11-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev librsvg2-bin tesseract-ocr
          python3 libsdl2-dev libepoxy-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri libegl-mesa0
          clang libclang-rt-14-dev) # clang and its libFuzzer for scripts/fuzz.sh
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
