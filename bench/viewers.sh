#!/usr/bin/env bash
# The viewers of a large run: the headless standard run (vesiq-batch) for its
# time and peak, then the same run through the windows under Xvfb
# (bench_viewers: start window Go, Experiment Details Go, the three viewers,
# zoom steps), for the time from the last figure written to each viewer, the
# zoom steps, and the windowed run's peak beside the headless one's.
#
#   bench/viewers.sh BUILD_DIR [WORK_DIR] [ROUNDS=1]     # BUILD_DIR: a Release build
#
# Folder (made once with make_results, kept in WORK_DIR): 1,000,000 clusters in
# ten files, 100 lanes x 20 fields of view (2,000), 50 samples of two lanes,
# three channels; figures at 300 dpi.
set -euo pipefail
build=${1:?usage: viewers.sh BUILD_DIR [WORK_DIR] [ROUNDS]}
work=${2:-${TMPDIR:-/tmp}/vesiq_viewers}
rounds=${3:-1}
cmake --build "$build" --target vesiq-batch make_results bench_viewers >/dev/null
mkdir -p "$work"
folder=$work/large
if [[ ! -d $folder ]]; then
  "$build/bench/make_results" "$folder" 1000000 10 100 20 1 --varied 2 >/dev/null
  {
    echo ",Lane,Sample Name,Chip #"
    rows=ABCDEFGH
    for ((l = 0; l < 100; l++)); do
      chip=$((1 + l / 8))
      lane="Chip${chip}_Lane${rows:l%8:1}${chip}_"
      echo "$lane,$lane,Sample $((l / 2 + 1)),$chip"
    done
  } >"$folder/sample_name.csv"
fi

clean() { rm -f "$folder"/*.png "$folder"/*.csv.tmp "$folder"/Summary\ Statistics\ *.xlsx "$folder"/Run\ Manifest\ *.json "$folder"/*_data.csv; }

for ((i = 1; i <= rounds; i++)); do
  echo "== round $i: $(uptime | sed 's/.*load/load/')"
  clean
  /usr/bin/time -o "$work/time.txt" -f "%e %M" "$build/vesiq-batch" "$folder" --channel0 CD81 --channel1 CD63 \
    --channel2 CD9 --dpi 300 >/dev/null 2>&1
  read -r headless_s headless_kib <"$work/time.txt"
  echo "headless run: $headless_s s, peak RSS $((headless_kib / 1024)) MiB"
  clean
  /usr/bin/time -o "$work/time.txt" -f "%e %M" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$build/bench/bench_viewers" "$folder" a,s,s,a 2>&1 | grep -v '^deleting lane'
  read -r gui_s gui_kib <"$work/time.txt"
  # xvfb-run's own peak is the X server's or the shell's, not ours: the
  # program reports its own (VmHWM) above; this is the largest of the three.
  awk -v h="$headless_kib" -v g="$gui_kib" -v s="$gui_s" 'BEGIN {
    printf "windowed run: %.2f s in all (with Xvfb start), largest process peak %.0f MiB = %.2fx the headless peak\n",
           s, g / 1024, g / h }'
done
echo "after: $(uptime | sed 's/.*load/load/')"
