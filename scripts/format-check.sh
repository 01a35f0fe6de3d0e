#!/usr/bin/env bash
# The formatter is the law: fails when a C++ file differs from what clang-format (Debian's, the
# version .clang-format is written for) makes of it. `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "format-check: every C++ file is formatted"
