#!/usr/bin/env bash
# The deep scan's peak memory on a partition full of stale MFT records: a
# volume made by libntfs-3g with 4,000 files, whose free second gigabyte holds
# copies of its MFT's first 4 MiB, one after the other: about a million valid
# records, either as some 250 earlier MFTs (each copy as it is) or as one
# earlier MFT of a million records (each copy's records numbered on from the
# copy before). Its file mask lists none of them, so that what is measured is
# what the deep scan keeps of the records it finds.
# Target: at most 64 MiB + 64 bytes a record found.
#   bench/deep-scan-memory-benchmark.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk >/dev/null

data=build/bench-data
mkdir -p "$data"
tiles=250

# make_image FILE RENUMBER: the sample volume with the copies of its MFT's
# head; RENUMBER 1 numbers each copy's records on from the copy before.
make_image() {
  local image=$1 renumber=$2
  [ -f "$image" ] && return
  build/bin/make-sample-disk --out "$image.part" --files 4000 --deleted 400 --size-mib 1200 --seed 5 --quiet
  # The MFT lies at cluster 4 of the volume (1 MiB into the disk); 4 MiB of it
  # tiled from 100 MiB to 1,100 MiB into the volume.
  python3 - "$image.part" "$renumber" "$tiles" <<'PYTHON'
import struct, sys
path, renumber, tiles = sys.argv[1], sys.argv[2] == "1", int(sys.argv[3])
head_at, tile_bytes, record = 2048 * 512 + 4 * 4096, 4 << 20, 1024
with open(path, "r+b") as disk:
    disk.seek(head_at)
    head = disk.read(tile_bytes)
    for tile in range(tiles):
        copy = bytearray(head)
        if renumber:
            for i in range(tile_bytes // record):
                if copy[i * record:i * record + 4] == b"FILE":
                    number = tile * (tile_bytes // record) + i
                    struct.pack_into("<HI", copy, i * record + 0x2A, number >> 32, number & 0xFFFFFFFF)
        disk.seek((1 + 100 + tile * 4) << 20)
        disk.write(copy)
PYTHON
  mv "$image.part" "$image"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
measure() {
  local image=$1 what=$2
  /usr/bin/time -f '%M %e' -o "$work/time" build/bin/vantrel-cli --drive "0=$image" scan 1 --deep \
    --mask 'no-file-has-this-name' --quiet > /dev/null 2> "$work/err" || { cat "$work/err"; exit 1; }
  local records=$((tiles * 4096))  # the copies' records (1 KiB each); the volume's own MFT is not counted
  read -r kib seconds < "$work/time"
  awk -v k="$kib" -v r="$records" -v s="$seconds" -v w="$what" 'BEGIN {
    peak = k / 1024; budget = 64 + r * 64 / 1048576
    printf "Deep scan of %d stale records (%s): peak %.0f MiB, %.1f s; budget 64 MiB + 64 B a record = %.0f MiB (%.2f x)\n",
      r, w, peak, s, budget, peak / budget }'
}

make_image "$data/stale-records.img" 0
make_image "$data/one-former-mft.img" 1
measure "$data/stale-records.img" "$tiles earlier MFTs"
measure "$data/one-former-mft.img" "one earlier MFT"
