#!/usr/bin/env bash
# The deep scan against dd reading the same partition, in the same run, on the
# benchmark's volume (build/bench-data, made by bench/run-benchmarks.sh or
# here): wall time cold (page cache dropped, when allowed) and warm, CPU time
# per GiB of partition, peak memory. Medians of RUNS runs (default 3). Target:
# the deep scan at most 1.2 x dd's wall time.
#   bench/deep-scan-benchmark.sh            (RUNS=5 bench/deep-scan-benchmark.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build test bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk >/dev/null

runs=${RUNS:-3}
source bench/benchmark-image.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
gib=$(awk -v b="$(stat -c %s "$partition")" 'BEGIN { printf "%.2f", b / 1073741824 }')

source bench/measuring.sh

# The partition as dd reads it (the holes of the sparse image read as zeros),
# and the whole deep scan of it through the disk image.
for _ in $(seq "$runs"); do
  for mode in cold warm; do
    [ "$mode" = warm ] || drop
    timed "dd $mode" dd if="$partition" of=/dev/null bs=8M status=none
    [ "$mode" = warm ] || drop
    timed "deep $mode" build/bin/vantrel-cli --drive "0=$image" scan 1 --deleted-only --deep --quiet
  done
done

echo "Deep scan of a ${gib} GiB partition (150,000 files; page cache $cache); medians of $runs runs"
printf '%-12s %10s %14s %10s\n' "" "wall ms" "CPU ms per GiB" "peak MiB"
for name in "dd cold" "deep cold" "dd warm" "deep warm"; do
  per=$(awk -v c="$(median "${cpu[$name]}")" -v g="$gib" 'BEGIN { printf "%d", c / g }')
  printf '%-12s %10s %14s %10s\n' "$name" "$(median "${wall[$name]}")" "$per" "$(median "${rss[$name]}")"
done
for mode in cold warm; do
  awk -v v="$(median "${wall[deep $mode]}")" -v d="$(median "${wall[dd $mode]}")" -v m="$mode" \
    'BEGIN { printf "deep scan / dd, %s: %.2f (target <= 1.2)\n", m, v / (d > 0 ? d : 1) }'
done
