#!/usr/bin/env bash
# Imaging a drive with vantrel-cli against GNU ddrescue, in the same run:
#   1. a healthy disk: a sample disk written out whole (no holes), imaged by
#      `vantrel-cli image`, by `ddrescue` as it reads by default and by
#      `ddrescue -d`; wall time, medians of RUNS runs (default 3), the page
#      cache dropped before each run where the machine allows it. Target:
#      Vantrel's throughput at least 0.9 x GNU ddrescue's.
#   2. a failing disk: a smaller sample disk served by nbdkit through nbdfuse
#      with bad sectors in its MFT, in its cluster bitmap, in deleted files
#      and at its end; nbdkit's log filter writes down every read each tool
#      asks for. Tells how often each tool read the bad sectors, and how many
#      bytes each had read by the time the MFT and every deleted file's
#      clusters were saved (GNU ddrescue run alone, as it reads by default).
#   bench/imaging-benchmark.sh           (SIZE_GIB=2 RUNS=3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build bench test
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk >/dev/null

runs=${RUNS:-3}
size_gib=${SIZE_GIB:-2}
work=$(mktemp -d "${TMPDIR:-/var/tmp}/vantrel-imaging-XXXXXX")
cleanup() { fusermount3 -u "$work/mnt" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
PATH=$PATH:/usr/sbin:/sbin
cli=build/bin/vantrel-cli

source bench/measuring.sh
echo "(page cache $cache)"
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }

echo "== 1. A healthy disk of $size_gib GiB, written out whole"
build/bin/make-sample-disk --out "$work/sparse.img" --size-gib "$size_gib" --files 2000 --deleted 300 \
  --large-mib $((size_gib * 400)) --seed 3 --quiet
cp --sparse=never "$work/sparse.img" "$work/healthy.img"
bytes=$(stat -c %s "$work/healthy.img")
declare -A times
for tool in vantrel ddrescue ddrescue-d; do times[$tool]=""; done
for ((r = 1; r <= runs; r++)); do
  for tool in vantrel ddrescue ddrescue-d; do
    rm -f "$work/out.img" "$work/out.img.map"
    drop
    case $tool in
      vantrel) t=$(seconds "$cli" --drive "0=$work/healthy.img" image 0 --quiet --trust-image-folder --to "$work/out.img") ;;
      ddrescue) t=$(seconds ddrescue -q "$work/healthy.img" "$work/out.img" "$work/out.img.map") ;;
      ddrescue-d) t=$(seconds ddrescue -q -d "$work/healthy.img" "$work/out.img" "$work/out.img.map") ;;
    esac
    cmp -s "$work/healthy.img" "$work/out.img" || { echo "$tool: the image differs from the disk"; exit 1; }
    times[$tool]+="$t"$'\n'
  done
done
for tool in vantrel ddrescue ddrescue-d; do
  m=$(median "${times[$tool]}")
  printf '%-12s %8.2f s  %7.1f MB/s\n' "$tool" "$m" "$(echo "$bytes / $m / 1000000" | bc -l)"
  eval "median_${tool//-/_}=$m"
done
printf 'throughput: %.2f x ddrescue, %.2f x ddrescue -d\n' "$(echo "$median_ddrescue / $median_vantrel" | bc -l)" \
  "$(echo "$median_ddrescue_d / $median_vantrel" | bc -l)"

echo "== 2. A failing disk"
build/bin/make-sample-disk --out "$work/failing.img" --size-mib 512 --files 600 --deleted 150 --seed 5 --quiet
disk=$work/failing.img
start=$((2048 * 512))
# Bad: records 60 to 61 of the MFT, the bitmap's first sector, a sector in each of five deleted files, the last sector.
PYTHONPATH=bench python3 - "$disk" "$start" > "$work/failing.map" <<'PY'
import os, sys
from sample_layout import data_clusters, deleted_extents
disk, start = sys.argv[1], int(sys.argv[2])
size = os.path.getsize(disk)
mft, bitmap = data_clusters(disk, 0), data_clusters(disk, 6)
bad = [(start + mft[0] * 4096 + 60 * 1024, 2048), (start + bitmap[0] * 4096, 512)]
picked = [e for e in deleted_extents(disk) if e[2] >= 2][:5]
bad += [(start + lcn * 4096 + 4096 + 512, 512) for _, lcn, _ in picked]
bad.append((size - 512, 512))
bad.sort()
print('# made by the benchmark\n0x0 +')
at = 0
for o, l in bad:
    if o > at: print(hex(at), hex(o - at), '+')
    print(hex(o), hex(l), '-')
    at = o + l
if size > at: print(hex(at), hex(size - at), '+')
PY
read_log() {  # read_log TOOL LOG: the tool's run against the failing disk, each read written down
  mkdir -p "$work/mnt"
  nbdfuse "$work/mnt" --command nbdkit -s file "$disk" --filter=log "logfile=$2" \
    --filter=ddrescue "ddrescue-mapfile=$work/failing.map" 2>/dev/null &
  for _ in $(seq 100); do [ -e "$work/mnt/nbd" ] && break; sleep 0.05; done
  rm -f "$work/out.img" "$work/out.img.map"
  case $1 in
    vantrel) "$cli" --drive "0=$work/mnt/nbd" image 0 --quiet --trust-image-folder --to "$work/out.img" >/dev/null 2>&1 || true ;;
    ddrescue) ddrescue -q "$work/mnt/nbd" "$work/out.img" "$work/out.img.map" >/dev/null 2>&1 || true ;;
  esac
  fusermount3 -u "$work/mnt"
  sleep 0.3
}
read_log vantrel "$work/vantrel.log"
read_log ddrescue "$work/ddrescue.log"
PYTHONPATH=bench python3 - "$disk" "$start" "$work/failing.map" "$work/vantrel.log" "$work/ddrescue.log" <<'PY'
import re, sys
from sample_layout import data_clusters, deleted_extents
disk, start, badmap, logs = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
bad = []
for line in open(badmap).read().splitlines()[2:]:
    o, l, s = line.split()
    if s == '-': bad += range(int(o, 16) // 512, (int(o, 16) + int(l, 16)) // 512)
needed = set()
for c in data_clusters(disk, 0):
    needed.update(range((start + c * 4096) // 512, (start + c * 4096 + 4096) // 512))
for _, lcn, n in deleted_extents(disk):
    first = start + lcn * 4096
    needed.update(range(first // 512, (first + n * 4096) // 512))
needed -= set(bad)
for name, log in zip(['vantrel-cli image', 'ddrescue (default)'], logs):
    asked, done = {}, []
    for line in open(log, errors='replace'):
        m = re.search(r'Read id=(\d+) offset=0x([0-9a-f]+) count=0x([0-9a-f]+)', line)
        if m: asked[m.group(1)] = (int(m.group(2), 16), int(m.group(3), 16)); continue
        m = re.search(r'\.\.\.Read id=(\d+) return=(\S+)', line)
        if m and m.group(1) in asked: done.append((asked[m.group(1)], m.group(2) == '0'))
    reads = {s: 0 for s in bad}
    # What the tool saves of the MFT and the deleted files in the end (GNU ddrescue, reading through the
    # page cache, loses the sectors that share a page with a bad one): when it had all of that.
    saved = set()
    for (o, c), ok in done:
        if ok: saved.update(range(o // 512, (o + c) // 512))
    left, total, when = needed & saved, 0, None
    for (o, c), ok in done:
        total += c
        for s in bad:
            if o <= s * 512 < o + c: reads[s] += 1
        if ok and left:
            left.difference_update(range(o // 512, (o + c) // 512))
            if not left: when = total
    print(f'{name}: {total / 1e6:.1f} MB read in all; {len(needed & saved) * 512 / 1e6:.2f} of '
          f'{len(needed) * 512 / 1e6:.2f} MB of the MFT and the deleted files saved, all of it after '
          f'{when / 1e6 if when else float("nan"):.1f} MB; reads of each bad sector: most {max(reads.values())}, '
          f'in all {sum(reads.values())} for {len(bad)} sectors')
PY
