#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer flavour in build-asan/ and runs
# every test under a virtual X display. Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps"
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DVESIQ_SANITIZE=ON -DVESIQ_BENCH=OFF >/dev/null
cmake --build "$here/build-asan"
cd "$here/build-asan"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j2 "$@"
