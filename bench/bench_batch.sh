#!/usr/bin/env bash
# Whole headless analysis runs on generated folders: time and peak memory of
# every step (vesiq-batch --timings), for 250,000, 500,000 and 1,000,000
# clusters over 200 datasets (8 lanes x 25 fields of view, three channels,
# four samples of two lanes each), so that growth with the number of clusters
# shows.
#
#   bench/bench_batch.sh BUILD_DIR [WORK_DIR]     # BUILD_DIR: a Release build
set -euo pipefail
build=${1:?usage: bench_batch.sh BUILD_DIR [WORK_DIR]}
work=${2:-${TMPDIR:-/tmp}/vesiq_bench_batch}
cmake --build "$build" --target vesiq-batch make_results >/dev/null
mkdir -p "$work"
for clusters in 250000 500000 1000000; do
  folder="$work/clusters_$clusters"
  if [[ ! -d "$folder" ]]; then
    "$build/bench/make_results" "$folder" "$clusters" 10 8 25 1 --varied 2 >/dev/null
    {
      echo ",Lane,Sample Name,Chip #"
      i=0
      for lane in A B C D E F G H; do
        echo "Chip1_Lane${lane}1_,Chip1_Lane${lane}1_,Sample $((i / 2 + 1)),1"
        i=$((i + 1))
      done
    } >"$folder/sample_name.csv"
  fi
  rm -f "$folder"/*.png "$folder"/Summary\ Statistics\ *.xlsx
  echo "== $clusters clusters, 200 datasets"
  # (The peak of the whole run is the largest step peak: --timings resets
  # the kernel's high-water mark before each step, which getrusage shares.)
  /usr/bin/time -f "whole run: %e s wall" \
    "$build/vesiq-batch" "$folder" --channel0 CD81 --channel1 CD63 --channel2 CD9 --timings
done
