#!/bin/sh
# Side-by-side loading as whole processes: vesiq (bench_load --once: results loading, which
# reads, concatenates and sorts by "dataset") and pandas (pandas_load.py: read_csv of each file,
# concat, sort_values), alternating runs on the same folder so that both see the same machine
# load. Prints every round's wall and CPU seconds (/usr/bin/time), then the medians, their
# ratios and the machine's load.
#
#   bench/compare.sh <build-dir> <results-folder> [rounds=5]
set -eu
build=$1
folder=$2
rounds=${3:-5}
here=$(dirname "$0")
times=$(mktemp)
trap 'rm -f "$times" "$times.one"' EXIT
echo "load before: $(uptime | sed 's/.*load/load/')"
i=0
while [ "$i" -lt "$rounds" ]; do
  /usr/bin/time -o "$times.one" -f "%e %U %S %M" "$build/bench/bench_load" --once "$folder" >/dev/null
  echo "vesiq $(cat "$times.one")" | tee -a "$times"
  /usr/bin/time -o "$times.one" -f "%e %U %S %M" /usr/bin/python3 "$here/pandas_load.py" "$folder" 1 >/dev/null
  echo "pandas $(cat "$times.one")" | tee -a "$times"
  i=$((i + 1))
done
echo "load after: $(uptime | sed 's/.*load/load/')"
# median of field $2 (wall) and of $3 + $4 (CPU) per tool
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
vw=$(awk '$1 == "vesiq" {print $2}' "$times" | median)
pw=$(awk '$1 == "pandas" {print $2}' "$times" | median)
vc=$(awk '$1 == "vesiq" {print $3 + $4}' "$times" | median)
pc=$(awk '$1 == "pandas" {print $3 + $4}' "$times" | median)
vm=$(awk '$1 == "vesiq" {print $5}' "$times" | median)
pm=$(awk '$1 == "pandas" {print $5}' "$times" | median)
# spread: the smallest and largest wall time of each tool, and the ratio of each round
vlo=$(awk '$1 == "vesiq" {print $2}' "$times" | sort -g | head -1)
vhi=$(awk '$1 == "vesiq" {print $2}' "$times" | sort -g | tail -1)
plo=$(awk '$1 == "pandas" {print $2}' "$times" | sort -g | head -1)
phi=$(awk '$1 == "pandas" {print $2}' "$times" | sort -g | tail -1)
rounds_ratio=$(awk '$1 == "vesiq" {v = $2} $1 == "pandas" {printf "%s%.1f", sep, $2 / v; sep = " "}' "$times")
awk -v vw="$vw" -v pw="$pw" -v vc="$vc" -v pc="$pc" -v vm="$vm" -v pm="$pm" \
    -v vlo="$vlo" -v vhi="$vhi" -v plo="$plo" -v phi="$phi" -v rr="$rounds_ratio" 'BEGIN {
  printf "median wall: vesiq %.2f s, pandas %.2f s: %.1fx\n", vw, pw, pw / vw
  printf "wall spread: vesiq %.2f .. %.2f s, pandas %.2f .. %.2f s; ratio per round: %s\n", vlo, vhi, plo, phi, rr
  printf "median CPU:  vesiq %.2f s, pandas %.2f s: %.1fx\n", vc, pc, pc / vc
  printf "median peak RSS: vesiq %.0f MiB, pandas %.0f MiB\n", vm / 1024, pm / 1024 }'
