#!/usr/bin/env bash
# The deep scan's peak memory on a partition full of stale MFT records: a
# volume made by libntfs-3g with 4,000 files, whose free second gigabyte holds
# copies of its MFT's first 4 MiB, one after the other (about a million valid
# records in some 250 earlier MFTs). Its file mask lists none of them, so
# that what is measured is what the deep scan keeps of the records it finds.
# Target: at most 64 MiB + 64 bytes a record found.
#   bench/deep-scan-memory-benchmark.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk >/dev/null

data=build/bench-data
mkdir -p "$data"
image=$data/stale-records.img
if [ ! -f "$image" ]; then
  build/bin/make-sample-disk --out "$image.part" --files 4000 --deleted 400 --size-mib 1200 --seed 5 --quiet
  # The MFT lies at cluster 4 of the volume (1 MiB into the disk); 4 MiB of it
  # tiled from 100 MiB to 1,100 MiB into the volume.
  mft=$((2048 * 512 + 4 * 4096))
  dd if="$image.part" of="$data/mft-head" bs=1M iflag=skip_bytes,count_bytes skip=$mft count=$((4 << 20)) status=none
  for tile in $(seq 0 249); do
    dd if="$data/mft-head" of="$image.part" bs=1M seek=$((1 + 100 + tile * 4)) conv=notrunc status=none
  done
  rm "$data/mft-head"
  mv "$image.part" "$image"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
/usr/bin/time -f '%M %e' -o "$work/time" build/bin/vantrel-cli --drive "0=$image" scan 1 --deep \
  --mask 'no-file-has-this-name' --quiet > /dev/null 2> "$work/err" || { cat "$work/err"; exit 1; }
records=$((250 * 4096))  # the tiles' records (1 KiB each); the volume's own MFT is not counted
read -r kib seconds < "$work/time"
awk -v k="$kib" -v r="$records" -v s="$seconds" 'BEGIN {
  peak = k / 1024; budget = 64 + r * 64 / 1048576
  printf "Deep scan of %d stale records: peak %.0f MiB, %.1f s; budget 64 MiB + 64 B a record = %.0f MiB (%.2f x)\n",
    r, peak, s, budget, peak / budget }'
