#!/bin/sh
# The volumes of the geometry tests, made by the sample disk maker (mkntfs and
# libntfs-3g): every cluster size, 4096-byte sectors, a fragmented MFT, a
# volume of 64 MiB, and a volume large enough in records that the probes of a scan without a boot
# sector reach its MFT, and a volume of the hard cases (files in several MFT
# records, compressed, overwritten files, a reused folder record), and a volume
# with Recycle Bins as Windows leaves them, and a volume of names in many
# scripts and names Windows cannot hold.
#   make_geometry_volumes.sh MAKE-SAMPLE-DISK FOLDER
set -eu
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
