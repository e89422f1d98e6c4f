#!/usr/bin/env bash
# A million found files: the desktop program against the command line on the
# same volume, in the same run. A volume of 1,000,000 small files (100,000 of
# them deleted), made once by the sample maker in build/bench-data and reused,
# is scanned with every file shown:
#   - vantrel-cli scan --all-files: wall time and peak memory;
#   - the desktop program (build/bin/results-window-bench): Start until the
#     results window is up, a sort of "All found files" by name (on a thread
#     of its own: the window answers meanwhile), a search, a scroll to the
#     end, and its peak memory.
# Targets: Start -> results window at most 1.5 x the CLI's scan; memory at
# most 64 MiB + 400 bytes per listed file. Medians of RUNS runs (default 3);
# the page cache is dropped before each run where the machine allows it.
#   bench/million-files-benchmark.sh            (RUNS=5 bench/million-files-benchmark.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build gui test bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk results-window-bench >/dev/null

runs=${RUNS:-3}
image=build/bench-data/million.img
if [ ! -f "$image" ]; then
  mkdir -p build/bench-data
  echo "Making the million-file image (1,000,000 files; about a minute) ..."
  build/bin/make-sample-disk --out "$image" --size-gib 8 --files 1000000 --deleted 100000 --tiny-files \
    --seed 31 --quiet
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
source bench/measuring.sh

cli_wall=() cli_rss=() gui_start=() gui_sort=() gui_search=() gui_scroll=() gui_rss=()
files=0
for ((r = 0; r < runs; r++)); do
  drop
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time" build/bin/vantrel-cli --drive "0=$image" scan 1 --all-files --quiet >/dev/null 2>"$work/cli.err"
  end=$(date +%s%N)
  cli_wall+=("$(echo "scale=3; ($end - $start) / 1000000000" | bc)")
  cli_rss+=("$(cat "$work/time")")
  drop
  QT_QPA_PLATFORM=offscreen build/bin/results-window-bench "$image" >"$work/gui" 2>/dev/null
  value() { sed -n "s/^$1 //p" "$work/gui"; }
  gui_start+=("$(value start_to_results)") gui_sort+=("$(value sort_by_name)") gui_search+=("$(value search)")
  gui_scroll+=("$(value scroll_to_end)") gui_rss+=("$(value peak_kib)")
  files=$(value files)
done

cli=$(median "${cli_wall[@]}") start=$(median "${gui_start[@]}")
budget_kib=$(( 64 * 1024 + files * 400 / 1024 ))
mib() { echo "$(( $1 / 1024 ))"; }
echo "Million-file benchmark, $(date +%F), $(nproc) cores; page cache $cache; medians of $runs"
echo "$files files listed (every file shown); memory budget 64 MiB + 400 B x files = $(mib $budget_kib) MiB"
echo
echo "| | s | peak MiB |"
echo "|---|---:|---:|"
echo "| \`vantrel-cli scan 1 --all-files\` | $cli | $(mib "$(median "${cli_rss[@]}")") |"
echo "| desktop program: Start -> results window | $start | $(mib "$(median "${gui_rss[@]}")") |"
echo "| desktop program: sort of All found files by name (own thread) | $(median "${gui_sort[@]}") | |"
echo "| desktop program: search *7.txt | $(median "${gui_search[@]}") | |"
echo "| desktop program: scroll to the end | $(median "${gui_scroll[@]}") | |"
echo
echo "Start -> results window / CLI scan: $(echo "scale=2; $start / $cli" | bc) (target at most 1.5)"
for name in cli gui; do
  rss=$(median $([ $name = cli ] && echo "${cli_rss[@]}" || echo "${gui_rss[@]}"))
  verdict=within; [ "$rss" -le "$budget_kib" ] || verdict=OVER
  echo "$name peak memory $(mib "$rss") MiB: $verdict the budget of $(mib $budget_kib) MiB"
done
