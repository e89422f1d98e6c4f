#!/usr/bin/env bash
# The search for lost partitions against TestDisk's search, in the same run,
# on sparse disk images whose tables no longer list their NTFS volumes:
#   - a 3 TiB disk whose MBR is zeroed, with 64 MiB volumes near its start,
#     near 1 TiB and near its end;
#   - a 2 GiB disk of three partitions whose middle one sfdisk deleted.
# Prints wall time and the volumes each tool found (medians of RUNS runs,
# default 3) and the ratios (target: Vantrel <= 0.5 x TestDisk). TestDisk is
# given LIMIT seconds (default 900) per run; a run cut there counts as LIMIT.
#   bench/search-benchmark.sh            (RUNS=1 LIMIT=300 bench/search-benchmark.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli >/dev/null

runs=${RUNS:-3}
source bench/measuring.sh
limit=${LIMIT:-900}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
PATH=$PATH:/usr/sbin:/sbin

volume=$work/volume.img
truncate -s 64M "$volume"
mkntfs -Q -F "$volume" >/dev/null 2>&1
place() {  # place IMAGE SECTOR: the volume's data at that sector, its holes left alone
  dd if="$volume" of="$1" bs=512 seek="$2" conv=notrunc,sparse status=none
}

big=$work/big.img
truncate -s 3T "$big"
for sector in 2048 $(( (1 << 31) + 2048 )) $(( (3 << 31) - (1 << 21) )); do place "$big" "$sector"; done

small=$work/small.img
truncate -s 2G "$small"
printf 'label: dos\nstart=2048, size=131072, type=7\nstart=133120, size=131072, type=7\nstart=264192, size=131072, type=7\n' |
  sfdisk -q "$small" >/dev/null
for sector in 2048 133120 264192; do place "$small" "$sector"; done
sfdisk -q --delete "$small" 2 >/dev/null

declare -A samples found
measure() {  # measure NAME COMMAND...
  local name=$1 start end; shift
  start=$(date +%s%N)
  (cd "$work" && "$@" > "$work/out" 2>&1) || true
  end=$(date +%s%N)
  samples[$name]+=" $(( (end - start) / 1000000 ))"
}

for image in "$big" "$small"; do
  name=$(basename "$image" .img)
  for _ in $(seq "$runs"); do
    measure "vantrel $name" "$PWD/build/bin/vantrel-cli" --drive "0=$image" --search drives
    found[vantrel $name]=$(grep -c "NTFS found" "$work/out" || true)
    rm -f "$work/testdisk.log"
    measure "testdisk $name" timeout "$limit" testdisk /log /cmd "$image" analyze,search
    found[testdisk $name]=$(grep -c "HPFS - NTFS" "$work/testdisk.log" || true)
  done
done

echo
echo "Search for lost partitions, $(date -u +%Y-%m-%d), $(nproc) cores; median of $runs runs (ms; TestDisk cut at ${limit} s)"
for image in big small; do
  v=$(median "${samples[vantrel $image]}")
  t=$(median "${samples[testdisk $image]}")
  printf '%-8s vantrel %8d ms (%s found)   testdisk %8d ms (%s lines of NTFS found)   ratio %s (target <= 0.5)\n' \
    "$image" "$v" "${found[vantrel $image]}" "$t" "${found[testdisk $image]}" \
    "$(awk -v a="$v" -v b="$t" 'BEGIN { printf "%.2f", (a + 0.5) / (b + 0.5) }')"
done
