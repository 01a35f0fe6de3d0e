#!/usr/bin/env bash
# Runs a drawing test where there may be no display: under Xvfb when it is installed, else
# with SDL's offscreen driver; Mesa's software renderer either way, so pictures are the same
# on every machine. Exit 77 (skipped) only when neither can give a GL context.
set -u
export LIBGL_ALWAYS_SOFTWARE=1
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  code=$?
  [ "$code" -ne 77 ] && exit "$code"
  echo "with-display: Xvfb gave no GL context; trying SDL's offscreen driver" >&2
fi
SDL_VIDEODRIVER=offscreen "$@"
code=$?
[ "$code" -eq 77 ] && echo "with-display: skipped: neither Xvfb nor SDL's offscreen driver gave an OpenGL 3.3 context" >&2
exit "$code"
