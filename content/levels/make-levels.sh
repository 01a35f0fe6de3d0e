#!/usr/bin/env bash
# Regenerates the shipped level scenes from the pictures beside this script: the pictures
# and the options below are the source of the levels; the scene files are made from them.
#   content/levels/make-levels.sh [path/to/sawfield]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
sawfield="${1:-$here/../../build/sawfield}"
scenes="$here/../scenes"
build="$here/../build.json"

level() { # number, picture, options...
  local n="$1" picture="$2"
  shift 2
  "$sawfield" make-level "$here/pictures/$picture" --name "Level$n" --seed "$((10#$n))" --out "$scenes/level-$n.json" "$@"
  "$sawfield" bake "$scenes/level-$n.json" --build "$build" >/dev/null
}

level 01 01-heart.txt    --capacity 12 --tolerance 2 --first-money 20
level 02 02-mushroom.txt --capacity 14 --tolerance 2 --diamond-bubbles 2
level 03 03-smiley.txt   --capacity 15 --tolerance 2 --bubbles 2
level 04 04-fish.txt     --capacity 16 --tolerance 3 --diamond-bubbles 2 --door Orange
level 05 05-flower.txt   --capacity 18 --tolerance 3 --finish
level 06 06-rainbow.txt  --capacity 20 --tolerance 3 --diamond-bubbles 4 --moving-diamonds
level 07 07-frog.txt     --capacity 24 --tolerance 4 --door Green --bubbles 2
level 08 08-planet.txt   --capacity 30 --tolerance 4 --diamond-bubbles 4 --moving-diamonds --finish
level 09 09-chick.txt    --capacity 36 --tolerance 5 --door Yellow --diamond-bubbles 2
level 10 10-castle.txt   --capacity 45 --tolerance 6 --door Purple --diamond-bubbles 4 --moving-diamonds --finish
