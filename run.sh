#!/usr/bin/env bash
# Installs what is missing, builds the optimised flavour in build/ and starts
# vesiq on the bundled example results folder. Without a display it runs the
# same analysis headless (build/vesiq-batch) on the example folder instead and
# says where the outputs are.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVESIQ_TESTS=OFF -DVESIQ_BENCH=OFF >/dev/null
cmake --build "$here/build"
if [[ -z "${DISPLAY:-}" ]]; then
  echo "vesiq: no display (DISPLAY is not set); running the analysis headless on examples/"
  # Every file the run writes or rewrites is newer than this mark: the figures,
  # their _data.csv files, the workbook, the run manifest and sample_name.csv.
  mark=$(mktemp)
  trap 'rm -f "$mark"' EXIT
  "$here/build/vesiq-batch" "$here/examples" --channel0 CD81 --channel1 CD63 --channel2 CD9 "$@"
  echo "Written into $here/examples:"
  find "$here/examples" -maxdepth 1 -type f -newer "$mark" -printf '  %f\n' | LC_ALL=C sort
  exit 0
fi
cd "$here/examples"
exec "$here/build/vesiq" "$@"
