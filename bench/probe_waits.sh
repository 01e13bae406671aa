#!/usr/bin/env bash
# How long vesiq keeps a request waiting while the analysis run and a
# density-heatmap Plot work (bench/probe_waits.tcl does the probing).
#
#   bench/probe_waits.sh BUILD_DIR [CLUSTERS=200000] [SAMPLES=20] [SHOW_GRAPHS=1] [WORK_DIR]   # BUILD_DIR: a Release build
#
# Folder (made once with make_results, kept in WORK_DIR): CLUSTERS clusters
# in ten files, two lanes per sample, 20 fields of view per lane, three
# channels; the samples named in sample_name.csv. Runs vesiq and the probe on
# one virtual display and prints the worst and median waits of each phase
# with the machine's load.
set -euo pipefail
build=${1:?usage: probe_waits.sh BUILD_DIR [CLUSTERS] [SAMPLES] [SHOW_GRAPHS] [WORK_DIR]}
clusters=${2:-200000}
samples=${3:-20}
show_graphs=${4:-1}
work=${5:-${TMPDIR:-/tmp}/vesiq_probe}
here=$(cd "$(dirname "$0")" && pwd)
lanes=$((2 * samples))
folder=$work/c${clusters}_s${samples}
mkdir -p "$work"
if [[ ! -d $folder ]]; then
  "$build/bench/make_results" "$folder" "$clusters" 10 "$lanes" 20 1 --varied 2 >/dev/null
  {
    echo ",Lane,Sample Name,Chip #"
    rows=ABCDEFGH
    for ((l = 0; l < lanes; l++)); do
      chip=$((1 + l / 8))
      lane="Chip${chip}_Lane${rows:l%8:1}${chip}_"
      echo "$lane,$lane,Sample $((l / 2 + 1)),$chip"
    done
  } >"$folder/sample_name.csv"
fi
rm -f "$folder"/*.png "$folder"/*_data.csv "$folder"/Summary\ Statistics\ *.xlsx "$folder"/Run\ Manifest\ *.json
echo "load before: $(uptime | sed 's/.*load/load/')"
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  "$1/vesiq" >/dev/null 2>&1 &
  app=$!
  wish "$2/probe_waits.tcl" "$3" "$4"
  status=$?
  kill $app 2>/dev/null
  wait $app 2>/dev/null
  exit $status' probe "$build" "$here" "$folder" "$show_graphs"
echo "load after: $(uptime | sed 's/.*load/load/')"
