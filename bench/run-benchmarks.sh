#!/usr/bin/env bash
# Scan and restore of Vantrel against the tools a user would otherwise pick,
# on the same NTFS partition in the same run, with the floor of each (reading
# the same bytes and nothing else). Prints wall time, CPU time and peak memory
# (medians of RUNS runs, default 3) and the ratios.
#   bench/run-benchmarks.sh            (RUNS=5 bench/run-benchmarks.sh)
# The image (150,000 files, 30,000 of them deleted) is made once, in
# build/bench-data, and reused.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build test bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk read-extents scan-steps >/dev/null

runs=${RUNS:-3}
source bench/benchmark-image.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

source bench/measuring.sh

# measure NAME COMMAND...: one run, its wall time, user+sys CPU, system CPU
# and peak RSS added to NAME's samples. The tools compared are measured in
# turn, round after round, so that each round's conditions (on a virtual
# machine, memory the host took back) fall on all of them alike.
declare -A samples_wall samples_cpu samples_sys samples_rss
measure() {
  local name=$1; shift
  rm -rf "$work/out"; mkdir -p "$work/out"
  [ -n "${warm:-}" ] || drop
  [ -z "${before:-}" ] || "$before"
  # Wall time to the millisecond (time's own is in hundredths, too coarse
  # for scans of a tenth of a second); CPU time and peak memory from time.
  local start end u s k
  start=$(date +%s%N)
  /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" > "$work/stdout" 2> "$work/stderr" || true
  end=$(date +%s%N)
  read -r u s k < "$work/time"
  samples_wall[$name]+=" $(printf '%d.%03d' $(( (end - start) / 1000000000 )) $(( (end - start) / 1000000 % 1000 )))"
  samples_cpu[$name]+=" $(echo "$u + $s" | bc)"
  samples_sys[$name]+=" $s"
  samples_rss[$name]+=" $k"
}
# The medians of each name's samples.
declare -A wall cpu sys rss
take_medians() {
  local name
  for name in "${!samples_wall[@]}"; do
    wall[$name]=$(median "${samples_wall[$name]}")
    cpu[$name]=$(median "${samples_cpu[$name]}")
    sys[$name]=$(median "${samples_sys[$name]}")
    rss[$name]=$(median "${samples_rss[$name]}")
  done
}

awk -F'\t' 'NR > 1 && $1 == 1 && $4 != "dir" { print $2 }' "$image.manifest.tsv" > "$work/deleted-records"
awk -F'\t' 'NR > 1 && $1 == 0 { print $0 }' "$image.extents" > "$work/mft-extents"
# mft_dd [FILE [FIRST_BYTE]]: reads the MFT's clusters of the partition (by
# default the partition's own file) and nothing else.
mft_dd() {
  local file=${1:-$partition} first=${2:-0}
  while read -r _ lcn clusters; do
    dd if="$file" of=/dev/null bs=1M iflag=skip_bytes,count_bytes skip=$((first + lcn * 4096)) \
      count=$((clusters * 4096)) status=none
  done < "$work/mft-extents"
}
# Vantrel reads the whole disk's image, whose pages in the cache are not the
# partition file's, and reads the MFT around the cache: its warm runs find the
# MFT in the cache because this reads it there first.
partition_first_byte=$(( $(sfdisk -d "$image" | sed -n 's/.*start= *\([0-9]*\).*/\1/p' | head -1) * 512 ))
warm_image_mft() { mft_dd "$image" "$partition_first_byte"; }

echo "Scan ..."
export -f mft_dd; export partition work
# The peers' warm runs read the partition's file, whose pages the first of
# their runs (outside the measures) brings into the cache.
for _ in $(seq "$runs"); do
  measure "vantrel scan" build/bin/vantrel-cli --drive "0=$image" scan 1 --deleted-only --quiet
  vantrel_listed=$(wc -l < "$work/stdout")
  measure "ntfsundelete -s" ntfsundelete -s "$partition"
  undelete_listed=$(grep -cE '^[0-9]+ ' "$work/stdout" || true)
  measure "fls -rd" fls -rd "$partition"
  fls_listed=$(grep -cE '^[-r]/r \*' "$work/stdout" || true)
  measure "dd of the MFT" bash -c mft_dd
  ntfsundelete -s "$partition" >/dev/null 2>&1 || true
  before=warm_image_mft warm=1 measure "vantrel scan (warm)" build/bin/vantrel-cli --drive "0=$image" scan 1 --deleted-only --quiet
  warm=1 measure "ntfsundelete -s (warm)" ntfsundelete -s "$partition"
  warm=1 measure "dd of the MFT (warm)" bash -c mft_dd
done

echo "Restore ..."
for _ in $(seq "$runs"); do
  measure "vantrel restore" build/bin/vantrel-cli --drive "0=$image" restore 1 --deleted-only --quiet --to "$work/out"
  vantrel_restored=$(du -sb "$work/out" | cut -f1)
  measure "tsk_recover" tsk_recover "$partition" "$work/out"
  tsk_restored=$(du -sb "$work/out" | cut -f1)
  measure "dd of the file clusters" build/bin/read-extents "$partition" "$image.extents" "$work/deleted-records"
done
take_medians

steps=$(build/bin/scan-steps "$image")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
fastest_scan=$(printf '%s\n' "${wall[ntfsundelete -s]}" "${wall[fls -rd]}" | sort -g | head -1)
image_mib=$(echo "$steps" | awk '{ printf "%d", $4 / 1048576 }')
echo
echo "Vantrel benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(free -g | awk '/Mem:/ { print $2 }') GiB memory; page cache $cache"
echo "Image: $(awk -F'\t' 'NR > 1 && $4 != "dir"' "$image.manifest.tsv" | wc -l) files, $(wc -l < "$work/deleted-records") deleted; median of $runs runs"
# The system's share of the CPU time shows the cost of memory the program
# touches for the first time (on a virtual machine, memory the host took back).
printf '%-28s %10s %10s %10s %12s   %s\n' "tool" "wall s" "CPU s" "of it sys" "peak MiB" "result"
row() {
  printf '%-28s %10s %10s %10s %12s   %s\n' "$1" "${wall[$1]}" "${cpu[$1]}" "${sys[$1]}" "$(( ${rss[$1]} / 1024 ))" "$2"
}
row "vantrel scan" "$vantrel_listed deleted files listed"
row "ntfsundelete -s" "$undelete_listed deleted files listed"
row "fls -rd" "$fls_listed deleted entries listed"
row "dd of the MFT" "floor"
row "vantrel scan (warm)" "page cache warm"
row "ntfsundelete -s (warm)" "page cache warm"
row "dd of the MFT (warm)" "floor, page cache warm"
row "vantrel restore" "$vantrel_restored bytes written"
row "tsk_recover" "$tsk_restored bytes written"
row "dd of the file clusters" "floor"
echo
echo "scan: Vantrel / fastest peer = $(ratio "${wall[vantrel scan]}" "$fastest_scan") (target <= 0.5); Vantrel / dd floor = $(ratio "${wall[vantrel scan]}" "${wall[dd of the MFT]}") (target <= 1.5)"
echo "scan, warm: Vantrel / ntfsundelete = $(ratio "${wall[vantrel scan (warm)]}" "${wall[ntfsundelete -s (warm)]}") (target <= 0.5); Vantrel / dd floor = $(ratio "${wall[vantrel scan (warm)]}" "${wall[dd of the MFT (warm)]}")"
echo "steps after the reads: $steps (target: under 1 s per 200,000 records)"
echo "restore: Vantrel throughput / dd floor = $(ratio "${wall[dd of the file clusters]}" "${wall[vantrel restore]}") (target >= 0.9); Vantrel / tsk_recover wall = $(ratio "${wall[vantrel restore]}" "${wall[tsk_recover]}")"
echo "scan peak memory: $(( ${rss[vantrel scan]} / 1024 )) MiB for an MFT image of $image_mib MiB (target <= image + 64 MiB)"
