#!/usr/bin/env bash
# The whole standard run, vesiq-batch against the same run written with pandas + matplotlib /
# seaborn + xlsxwriter (bench/standard_run.py), as whole processes alternating on the same
# folders, so that both see the same machine load. Three channels, 300 dpi.
#
#   bench/standard_run.sh BUILD_DIR [WORK_DIR] [ROUNDS=3]     # BUILD_DIR: a Release build
#
# Folders (made once with make_results, kept in WORK_DIR):
#   small  21,000 clusters, 8 lanes x 5 fields of view, 4 samples
#   large  1,000,000 clusters in ten files, 100 lanes x 20 fields of view (2,000), 50 samples
# Prints per folder every round's wall times, the median of each, their ratio, and vesiq's peak
# resident memory (/usr/bin/time -v) beside the bytes of its loaded table (bench_load --once).
# Needs python3-xlsxwriter (bench only: apt-get install python3-xlsxwriter).
set -euo pipefail
build=${1:?usage: standard_run.sh BUILD_DIR [WORK_DIR] [ROUNDS]}
work=${2:-${TMPDIR:-/tmp}/vesiq_standard_run}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target vesiq-batch make_results bench_load >/dev/null
mkdir -p "$work"

# make_folder NAME CLUSTERS FILES LANES FOVS: a results folder and its sample_name.csv (two
# lanes a sample, chip as make_results names it).
make_folder() {
  local folder=$work/$1
  if [[ ! -d $folder ]]; then
    "$build/bench/make_results" "$folder" "$2" "$3" "$4" "$5" 1 --varied 2 >/dev/null
    {
      echo ",Lane,Sample Name,Chip #"
      local rows=ABCDEFGH l
      for ((l = 0; l < $4; l++)); do
        local chip=$((1 + l / 8))
        local lane="Chip${chip}_Lane${rows:l%8:1}${chip}_"
        echo "$lane,$lane,Sample $((l / 2 + 1)),$chip"
      done
    } >"$folder/sample_name.csv"
  fi
}

median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

run_folder() {
  local name=$1 folder=$work/$1
  local vesiq_times=() python_times=() peak_kib=0
  echo "== $name: $(uptime | sed 's/.*load/load/')"
  for ((i = 0; i < rounds; i++)); do
    rm -f "$folder"/*.png "$folder"/Summary\ Statistics\ *.xlsx
    local t
    /usr/bin/time -o "$work/time.txt" -f "%e %M" "$build/vesiq-batch" "$folder" --channel0 CD81 \
      --channel1 CD63 --channel2 CD9 --dpi 300 >/dev/null 2>&1
    t=$(tail -1 "$work/time.txt")
    vesiq_times+=("${t% *}")
    if ((${t#* } > peak_kib)); then peak_kib=${t#* }; fi
    /usr/bin/time -o "$work/time.txt" -f "%e" /usr/bin/python3 "$here/standard_run.py" "$folder" CD81 CD63 CD9 \
      --dpi 300 >/dev/null 2>&1
    t=$(tail -1 "$work/time.txt")
    python_times+=("$t")
    echo "round $((i + 1)): vesiq ${vesiq_times[-1]} s, python $t s"
  done
  local v p
  v=$(printf '%s\n' "${vesiq_times[@]}" | median)
  p=$(printf '%s\n' "${python_times[@]}" | median)
  local table_mib
  table_mib=$("$build/bench/bench_load" --once "$folder" | sed -n 's/^loaded columns *\([0-9.]*\) MiB/\1/p')
  awk -v v="$v" -v p="$p" -v k="$peak_kib" -v t="$table_mib" -v n="$name" 'BEGIN {
    printf "%s: median vesiq %.2f s, python %.2f s: %.1fx; vesiq peak RSS %.0f MiB = %.2fx the loaded table (%.0f MiB)\n",
           n, v, p, p / v, k / 1024, k / 1024 / t, t }'
}

make_folder small 21000 4 8 5
make_folder large 1000000 10 100 20
for name in small large; do run_folder "$name"; done
