#!/bin/sh
# Side-by-side loading times: vesiq (bench_load --once) and pandas (pandas_load.py), alternating
# runs on the same folder so that both see the same machine load.
#
#   bench/compare.sh <build-dir> <results-folder> [rounds=5]
set -eu
build=$1
folder=$2
rounds=${3:-5}
here=$(dirname "$0")
i=0
while [ "$i" -lt "$rounds" ]; do
  "$build/bench/bench_load" --once "$folder" | sed -n 's/^load time *//p' | sed 's/^/vesiq  /'
  /usr/bin/python3 "$here/pandas_load.py" "$folder" 1 | sed 's/^/pandas /'
  i=$((i + 1))
done
