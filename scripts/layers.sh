#!/usr/bin/env bash
# The layers are the law too: fails when an #include runs against the arrows drawn in
# docs/architecture.md, between the top folders and between the engine layer's rooms.
# An argument checks another tree than this checkout.
set -euo pipefail
exec python3 "$(dirname "$0")/layers.py" "$@"
