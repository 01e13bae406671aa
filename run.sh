#!/usr/bin/env bash
# Installs what is missing, builds the optimised flavour in build/ and starts
# vesiq on the bundled example results folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVESIQ_TESTS=OFF -DVESIQ_BENCH=OFF >/dev/null
cmake --build "$here/build"
if [[ -z "${DISPLAY:-}" ]]; then
  echo "vesiq: no display (DISPLAY is not set); run it on a desktop or under xvfb-run" >&2
  exit 1
fi
cd "$here/examples"
exec "$here/build/vesiq" "$@"
