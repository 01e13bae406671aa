#!/usr/bin/env bash
# The custom figures beside the Python stack on one generated folder of
# 1,000,000 clusters, 50 samples (one lane each) and 2,000 fields of view:
# scatter (joint plot per sample), heatmap ("None - Heatmap" per sample),
# violin and hist, each drawn by bench_custom_figures (through the figures'
# request structs, the folder loaded and classified once, not counted) and by
# custom_figures.py (pandas + seaborn, the folder loaded once, not counted),
# alternating, ROUNDS times; prints the medians and the ratio per figure.
#
#   bench/custom_figures.sh BUILD_DIR [WORK_DIR] [ROUNDS] [PY_SAMPLES]
#
# BUILD_DIR: a Release build with the benchmarks. PY_SAMPLES (default 5)
# limits the Python scatter and heatmap to that many samples, their time
# scaled to all 50 (the Python heatmap of all samples takes many minutes);
# 0 draws all.
set -euo pipefail
build=${1:?usage: custom_figures.sh BUILD_DIR [WORK_DIR] [ROUNDS] [PY_SAMPLES]}
work=${2:-${TMPDIR:-/tmp}/vesiq_custom_figures}
rounds=${3:-1}
py_samples=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target bench_custom_figures make_results >/dev/null
folder="$work/clusters_1000000_samples_50"
if [[ ! -d "$folder" ]]; then
  "$build/bench/make_results" "$folder" 1000000 10 50 40 1 --varied 1 >/dev/null
fi
echo "load: $(uptime)"
declare -A ours theirs
for ((r = 0; r < rounds; r++)); do
  rm -f "$folder"/*.png
  while read -r name ms; do ours[$name]+="$ms "; done < <("$build/bench/bench_custom_figures" "$folder" 1 2>/dev/null)
  while read -r name ms _; do theirs[$name]+="$ms "; done < <(/usr/bin/python3 "$here/custom_figures.py" "$folder" \
    "$work/seaborn" --samples "$py_samples" 2>/dev/null)
done
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-8s %10s %11s %7s\n' figure "vesiq ms" "seaborn ms" ratio
for name in scatter heatmap violin hist; do
  o=$(echo "${ours[$name]:-}" | median)
  t=$(echo "${theirs[$name]:-}" | median)
  printf '%-8s %10.0f %11.0f %6.1fx\n' "$name" "$o" "$t" "$(echo "$t / $o" | bc -l)"
done
if [[ "$py_samples" != 0 ]]; then echo "(seaborn scatter and heatmap: $py_samples samples drawn, time scaled to 50)"; fi
echo "load: $(uptime)"
