#!/usr/bin/env bash
# Regenerates the shipped level scenes from the pictures beside this script: the pictures
# and the options below are the source of the levels; the scene files are made from them.
#   content/levels/make-levels.sh [path/to/sawfield]
# The campaign's difficulty rises with the level number: the capacities below were tuned with
#   build/sawfield balance --seeds 10
# until the median throws rose from level to level and the median level took 30 to 90 s of game
# time. Every level has floating bubbles, so that the next-level button (a one-tap win) only shows
# once the player has knocked them all out. The upgrade prices are in templates/level-ui.json.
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

level 01 01-heart.txt     --capacity 22 --tolerance 2 --first-money 20 --bubbles 1
level 02 02-star.txt      --capacity 27 --tolerance 2 --bubbles 1
level 03 03-smiley.txt    --capacity 40 --tolerance 2 --bubbles 1 --diamond-bubbles 2
level 04 04-mushroom.txt  --capacity 44 --tolerance 2 --bubbles 1 --diamond-bubbles 2
level 05 05-sun.txt       --capacity 30 --tolerance 2 --bubbles 1 --door Yellow
level 06 06-fish.txt      --capacity 45 --tolerance 3 --bubbles 1 --diamond-bubbles 2
level 07 07-tree.txt      --capacity 40 --tolerance 3 --bubbles 2
level 08 08-apple.txt     --capacity 40 --tolerance 3 --bubbles 2 --door Red
level 09 09-rocket.txt    --capacity 43 --tolerance 2 --bubbles 2
level 10 10-flower.txt    --capacity 51 --tolerance 3 --bubbles 2 --diamond-bubbles 4
level 11 11-ladybird.txt  --capacity 47 --tolerance 3 --bubbles 2 --door Red
level 12 12-moon.txt      --capacity 45 --tolerance 3 --bubbles 2 --door White
level 13 13-lattice.txt   --capacity 45 --tolerance 3 --bubbles 3 --finish
level 14 14-waves.txt     --capacity 40 --tolerance 5 --bubbles 3 --finish
level 15 15-cat.txt       --capacity 75 --tolerance 3 --bubbles 3 --diamond-bubbles 2
level 16 16-robot.txt     --capacity 40 --tolerance 4 --bubbles 3 --door White
level 17 17-pyramid.txt   --capacity 44 --tolerance 4 --bubbles 3 --door Yellow
level 18 18-chequers.txt  --capacity 33 --tolerance 4 --bubbles 3 --finish
level 19 19-stripes.txt   --capacity 43 --tolerance 4 --bubbles 4 --door Green
level 20 20-candy.txt     --capacity 44 --tolerance 5 --bubbles 4 --door Orange
level 21 21-target.txt    --capacity 42 --tolerance 3 --bubbles 4 --diamond-bubbles 2 --moving-diamonds
level 22 22-planet.txt    --capacity 31 --tolerance 5 --bubbles 4 --door Purple --diamond-bubbles 4 --moving-diamonds
level 23 23-chick.txt     --capacity 36 --tolerance 5 --bubbles 4 --door Yellow --diamond-bubbles 2
level 24 24-spiral.txt    --capacity 49 --tolerance 4 --bubbles 4 --diamond-bubbles 4 --moving-diamonds
level 25 25-house.txt     --capacity 62 --tolerance 4 --bubbles 5 --diamond-bubbles 2
level 26 26-frog.txt      --capacity 50 --tolerance 4 --bubbles 5 --diamond-bubbles 4 --moving-diamonds
level 27 27-butterfly.txt --capacity 55 --tolerance 4 --bubbles 5 --diamond-bubbles 4
level 28 28-castle.txt    --capacity 39 --tolerance 6 --bubbles 5 --door Purple --diamond-bubbles 4 --moving-diamonds
level 29 29-mosaic.txt    --capacity 59 --tolerance 7 --bubbles 5 --diamond-bubbles 4
level 30 30-rainbow.txt   --capacity 76 --tolerance 5 --bubbles 5 --diamond-bubbles 4 --moving-diamonds
# The late levels bring the rest of what a level can hold, one new thing at a time: a wall door and
# diamonds that stand still (31), an object door and diamonds held on the field until the first
# cut (32), a blue colour door and diamonds circling (33), the probe over the grinder and the
# fourth upgrade, lasting tolerance (34 on), and then all of them together.
level 31 31-kite.txt       --capacity 55 --tolerance 3 --bubbles 4 --diamond-bubbles 2 --mover Constant --wall-door Wall01
level 32 32-cookie-jar.txt --capacity 28 --tolerance 4 --bubbles 4 --diamond-bubbles 2 --object-door Cookie --held-diamonds 5
level 33 33-sailboat.txt   --capacity 25 --tolerance 4 --bubbles 5 --door Blue --diamond-bubbles 4 --mover Shake
level 34 34-crown.txt      --capacity 32 --tolerance 4 --bubbles 5 --wall-door Wall03 --object-door Coin --probe --upgrades 4
level 35 35-snowman.txt    --capacity 61 --tolerance 3 --bubbles 5 --diamond-bubbles 4 --mover Shake --held-diamonds 6 --upgrades 4
level 36 36-parrot.txt     --capacity 44 --tolerance 3 --bubbles 5 --door Blue --wall-door Wall02 --object-door Rainbow --upgrades 4
level 37 37-beetle.txt     --capacity 78 --tolerance 3 --bubbles 6 --diamond-bubbles 4 --mover Vertical --wall-door Wall04 --object-door Pixel_Frog --held-diamonds 4 --upgrades 4
level 38 38-galaxy.txt     --capacity 14 --tolerance 3 --bubbles 6 --door Purple --diamond-bubbles 4 --mover Shake --wall-door Wall02 --object-door Pixel_World --held-diamonds 6 --probe --upgrades 4
# The last levels pair two object doors in the upper corners, each level with looks not met before,
# over every mover and colour door again: the whole level at its hardest.
level 39 39-tulip.txt      --capacity 11 --tolerance 3 --bubbles 6 --diamond-bubbles 4 --mover Constant --object-door Emoji --object-door Dart --held-diamonds 5 --upgrades 4
level 40 40-rocket.txt     --capacity 10 --tolerance 3 --bubbles 6 --door Orange --diamond-bubbles 4 --mover Horizontal --object-door Rainbo2Color --object-door Pixel_Avakado --upgrades 4
level 41 41-cactus.txt     --capacity 11 --tolerance 3 --bubbles 6 --door Green --diamond-bubbles 4 --mover Vertical --object-door Pixel_Darrt2 --object-door Pixel_Among_Red --held-diamonds 6 --upgrades 4
level 42 42-owl.txt        --capacity 16 --tolerance 3 --bubbles 7 --door White --diamond-bubbles 4 --mover Shake --object-door Pixel_Among_Orange --object-door Pixel_Among_Purple --probe --upgrades 4
level 43 43-lighthouse.txt --capacity 12 --tolerance 3 --bubbles 7 --door Yellow --diamond-bubbles 4 --mover Shake --object-door Pixel_Chick --object-door Pixel_Pokemon --held-diamonds 6 --upgrades 4
