#!/bin/sh
# The volumes of the geometry tests, made by the sample disk maker (mkntfs and
# libntfs-3g): every cluster size, 4096-byte sectors, a fragmented MFT, a
# volume of 64 MiB, and a volume large enough in records that the probes of a scan without a boot
# sector reach its MFT, and a volume of the hard cases (files in several MFT
# records, compressed, overwritten files, a reused folder record), and a volume
# with Recycle Bins as Windows leaves them, and a volume of names in many
# scripts and names Windows cannot hold, and a volume of a picture, a text and
# a program to preview, and volumes of deleted files written over by files
# deleted after them.
#   make_geometry_volumes.sh MAKE-SAMPLE-DISK FOLDER
set -eu
PATH=$PATH:/usr/sbin:/sbin  # mkntfs and ntfsinfo, for a user other than root too
maker=$1
out=$2
mkdir -p "$out"
make() {
  name=$1
  shift
  "$maker" --out "$out/$name.img" --quiet "$@"
}
make c512 --files 150 --deleted 50 --cluster 512 --seed 11
make c2048 --files 150 --deleted 50 --cluster 2048 --seed 12
make c8192 --files 150 --deleted 50 --cluster 8192 --seed 13
make c65536 --files 150 --deleted 50 --cluster 65536 --seed 14
make c131072 --files 100 --deleted 40 --cluster 131072 --seed 15 --keep-partition
make c2097152 --files 40 --deleted 20 --cluster 2097152 --seed 16 --keep-partition
make s4096 --files 150 --deleted 50 --sector 4096 --seed 17
make fragmented --files 600 --deleted 100 --fragment-mft --seed 18 --small-files
make small --files 60 --deleted 20 --size-mib 64 --seed 20
make probed --files 3000 --deleted 200 --cluster 65536 --seed 19 --tiny-files --check-probe
make hard --files 100 --deleted 10 --size-mib 64 --hard-cases --seed 21
make recycled --files 60 --deleted 10 --size-mib 64 --recycle-bin --seed 22
make scripts --files 60 --deleted 10 --size-mib 64 --unicode-names --seed 23
make preview --files 40 --deleted 10 --size-mib 64 --preview-files --seed 28
# Deleted files whose clusters files written (and deleted) after them took; a
# volume quick-formatted and given a file, then deleted, over the old files.
make rewritten --files 100 --deleted 10 --size-mib 64 --rewritten-files --seed 29
make format-rewritten --files 200 --deleted 20 --size-mib 64 --format-again --seed 30
# Files with no record left, of every kind the carving checks (made by the
# tools make_carve_inputs.py names, and by their formats' rules), with
# clusters of 512 bytes, 4 KiB and 64 KiB. The volume of 512-byte clusters is
# larger: on 64 MiB the driver wraps a file's last clusters round to the
# volume's start, a file split by a gap no cluster in use explains.
inputs=$out/carve-inputs
rm -rf "$inputs"
python3 "$(dirname "$0")/make_carve_inputs.py" "$inputs"
make carve --files 60 --deleted 10 --size-mib 64 --carve-files "$inputs" --seed 32
make carve-c512 --files 60 --deleted 10 --size-mib 96 --carve-files "$inputs" --seed 33 --cluster 512
make carve-c65536 --files 60 --deleted 10 --size-mib 64 --carve-files "$inputs" --seed 34 --cluster 65536

# Volumes of the deep scan, each judged by the manifest made before its damage:
# quick-formatted with the same cluster size, and with another (small, and of
# 4 GiB); a stale copy
# of some MFT records left near the volume's end; the MFT's first records and
# its mirror zeroed.
start=2048
quick_format() {
  name=$1
  cluster=$2
  mkntfs -Q -F -q -c "$cluster" "$out/$name.img.partition" >/dev/null 2>&1
  dd if="$out/$name.img.partition" of="$out/$name.img" bs=512 seek=$start conv=notrunc,sparse status=none
  rm -f "$out/$name.img.partition"
}
make formatted --files 300 --deleted 30 --size-mib 64 --seed 24 --keep-partition
quick_format formatted 4096
make reformatted --files 300 --deleted 30 --size-mib 64 --seed 25 --keep-partition
quick_format reformatted 16384
# A volume of 4 GiB with its files across it, quick-formatted with 16 KiB
# clusters: the new bitmap keeps bits that none of the new records claims.
make large-reformatted --files 1500 --deleted 150 --size-gib 4 --large-mib 600 --seed 31 --keep-partition
quick_format large-reformatted 16384
make stale --files 300 --deleted 30 --size-mib 64 --seed 26
mft=$((start * 512 + 4 * 4096))  # the sample volumes' MFT lies at cluster 4
dd if="$out/stale.img" of="$out/stale.img" bs=1024 skip=$((mft / 1024 + 300)) seek=$(((start * 512 + 60 * 1048576) / 1024)) count=40 conv=notrunc status=none
make zeroed --files 300 --deleted 30 --size-mib 64 --seed 27 --keep-partition
mirror=$(ntfsinfo -m "$out/zeroed.img.partition" 2>/dev/null | sed -n 's/.*LCN of Data Attribute for File_MFTMirr: *//p')
rm -f "$out/zeroed.img.partition"
dd if=/dev/zero of="$out/zeroed.img" bs=1024 seek=$((mft / 1024)) count=16 conv=notrunc status=none
dd if=/dev/zero of="$out/zeroed.img" bs=4096 seek=$((start / 8 + mirror)) count=1 conv=notrunc status=none
