#!/usr/bin/env bash
# The custom figures beside the Python stack on one generated folder of
# 1,000,000 clusters, 50 samples (one lane each, every lane its own sample)
# and 2,000 fields of view: scatter (joint plot per sample), heatmap
# ("None - Heatmap" per sample), violin and hist. Each is drawn by the real
# command,
#   vesiq-batch FOLDER --keep-lane-names --channel0 CD81 --channel1 CD63 --channel2 CD9
#               --no-standard --timings --scatter "Diameter (nm)" Circularity --auto-scale ...
# and by custom_figures.py (pandas + seaborn), alternating figure by figure,
# ROUNDS times; prints the medians and the ratio per figure.
#
#   bench/custom_figures.sh BUILD_DIR [WORK_DIR] [ROUNDS] [PY_SAMPLES] [VESIQ_BATCH]
#
# BUILD_DIR: a Release build with the benchmarks (-DVESIQ_BENCH=ON).
# PY_SAMPLES (default 0: all 50) limits the Python scatter and heatmap to that
# many samples, their time scaled to all 50 (the Python heatmap of every
# sample takes many minutes). VESIQ_BATCH: another vesiq-batch to time (an
# older build, say) instead of BUILD_DIR's.
#
# "vesiq s" is the figure's own step as the command's --timings reports it
# (loading and classifying the folder not counted, as the Python side does
# not count its loading); "run s" is the whole command for the figure. The
# machine's load is printed before and after, and beside every round.
set -euo pipefail
build=${1:?usage: custom_figures.sh BUILD_DIR [WORK_DIR] [ROUNDS] [PY_SAMPLES] [VESIQ_BATCH]}
work=${2:-${TMPDIR:-/tmp}/vesiq_custom_figures}
rounds=${3:-1}
py_samples=${4:-0}
batch=${5:-$build/vesiq-batch}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
cmake --build "$build" --target vesiq-batch make_results >/dev/null
mkdir -p "$work"
source_folder="$work/clusters_1000000_samples_50"
if [[ ! -d "$source_folder" ]]; then
  "$build/bench/make_results" "$source_folder" 1000000 10 50 40 1 --varied 1 >/dev/null
fi
out="$work/vesiq_out"

# figure name, vesiq-batch PLOT arguments, the step --timings names
names=(scatter heatmap violin hist)
declare -A plot step
plot[scatter]='--scatter|Diameter (nm)|Circularity|--auto-scale'
plot[heatmap]='--scatter|Diameter (nm)|Circularity|--split|None - Heatmap|--auto-scale'
plot[violin]='--violin|Diameter (nm)'
plot[hist]='--hist|Diameter (nm)|--auto-scale'
step[scatter]=scatters
step[heatmap]=scatters
step[violin]=violin
step[hist]=hists

now() { date +%s.%N; }
load() { uptime | sed 's/.*load average: //'; }

# One vesiq-batch run of a figure in a fresh copy of the folder (hard links):
# prints "<step seconds> <run seconds>".
run_vesiq() {
  local name=$1 args
  IFS='|' read -r -a args <<<"${plot[$name]}"
  rm -rf "$out"
  mkdir -p "$out"
  cp -l "$source_folder"/*.csv "$out"/
  local t0 t1 log
  t0=$(now)
  log=$("$batch" "$out" --keep-lane-names --channel0 CD81 --channel1 CD63 --channel2 CD9 --no-standard --timings \
    "${args[@]}" 2>&1 >/dev/null)
  t1=$(now)
  local s
  s=$(awk -v step="${step[$name]}" '$1 == step {print $2}' <<<"$log")
  [[ -n "$s" ]] || { echo "custom_figures.sh: no '${step[$name]}' step in the output of vesiq-batch:" >&2; echo "$log" >&2; exit 1; }
  echo "$s $(echo "$t1 - $t0" | bc -l)"
}

run_python() {
  "$python" "$here/custom_figures.py" "$source_folder" "$work/seaborn" "$1" --samples "$py_samples" 2>/dev/null |
    awk '{print $2}'
}

declare -A ours runs theirs
echo "load before: $(load)"
for ((r = 0; r < rounds; r++)); do
  for name in "${names[@]}"; do
    read -r s whole < <(run_vesiq "$name")
    ours[$name]+="$s "
    runs[$name]+="$whole "
    t=$(run_python "$name")
    theirs[$name]+="$(echo "$t / 1000" | bc -l) "
    printf 'round %d %-8s vesiq %7.2f s (run %7.2f s)  seaborn %8.2f s  load %s\n' "$((r + 1))" "$name" "$s" \
      "$whole" "$(echo "$t / 1000" | bc -l)" "$(load)"
  done
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-8s %9s %9s %11s %7s\n' figure "vesiq s" "run s" "seaborn s" ratio
for name in "${names[@]}"; do
  o=$(echo "${ours[$name]}" | median)
  w=$(echo "${runs[$name]}" | median)
  t=$(echo "${theirs[$name]}" | median)
  printf '%-8s %9.2f %9.2f %11.2f %6.1fx\n' "$name" "$o" "$w" "$t" "$(echo "$t / $o" | bc -l)"
done
if [[ "$py_samples" != 0 ]]; then echo "(seaborn scatter and heatmap: $py_samples samples drawn, time scaled to 50)"; fi
echo "load after: $(load)"
