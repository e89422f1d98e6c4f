#!/usr/bin/env bash
# The look for files without a record against PhotoRec, on the same image in
# the same run. The image (build/bench-data/carve-cCLUSTER.img, made once) is
# a volume written by libntfs-3g with VARIANTS sets of the carving tests'
# files (every kind the carving checks, each set of other bytes; every third
# file written in turns with another, so that it lies in pieces), deleted and
# their records given to new small files, beside ordinary deleted files.
# Measured: Vantrel's scan, carve and restore of everything it finds
# (`restore --carve --carve-partial`) against `photorec ... freespace,search`
# with every format on; wall time, CPU time and peak memory (medians of RUNS
# runs, default 3), and of what each wrote: the files byte-exact to one
# written, the files Vantrel called complete that are not, the deleted files
# with a record that were carved again, and how many carved files took their
# name from the disk. Targets: as many byte-exact files as PhotoRec or more,
# no file called complete that is not byte-exact, none of the undeleted files
# carved again, at most PhotoRec's time.
#   bench/carve-benchmark.sh        (RUNS=5 VARIANTS=200 CLUSTER=65536 bench/carve-benchmark.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build test bench
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel-cli make-sample-disk >/dev/null

runs=${RUNS:-3}
variants=${VARIANTS:-100}
cluster=${CLUSTER:-4096}
data=build/bench-data
image=$data/carve-c$cluster-v$variants.img
mkdir -p "$data"
if [ ! -f "$image" ]; then
  echo "== making $image ($variants sets of files, clusters of $cluster bytes)"
  sets=$(mktemp -d)
  python3 tests/volumes/make_carve_inputs.py "$sets/sets" "$variants"
  mkdir -p "$sets/flat"
  for folder in "$sets"/sets/*; do
    for file in "$folder"/*; do cp "$file" "$sets/flat/$(basename "$folder") $(basename "$file")"; done
  done
  size=$(du -sm "$sets/flat" | awk '{ print int($1 * 2.5) + 256 }')
  build/bin/make-sample-disk --out "$image" --files 2000 --deleted 400 --size-mib "$size" --cluster "$cluster" \
    --carve-files "$sets/flat" --seed 38 --quiet
  rm -rf "$sets"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
source bench/measuring.sh
case $cache in NOT*) cat "$image" > /dev/null ;; esac  # then both read from the page cache alike

# measure NAME OUT COMMAND...: one cold run into an empty folder OUT.
measure() {
  local name=$1 out=$2; shift 2
  rm -rf "$out"; mkdir -p "$out"
  drop
  timed "$name" "$@"
}

for _ in $(seq "$runs"); do
  measure vantrel "$work/vantrel" build/bin/vantrel-cli --drive "0=$image" restore 1 --deleted-only --carve \
    --carve-partial --to "$work/vantrel" --quiet
  # PhotoRec writes its log where it runs: in the work folder.
  measure photorec "$work/photorec" env -C "$work" photorec /log /d "$work/photorec/r" /cmd "$PWD/$image" \
    partition_i386,1,options,mode_ext2,fileopt,everything,enable,freespace,search
done

# What Vantrel calls complete: its restore without --carve-partial (not timed).
build/bin/vantrel-cli --drive "0=$image" restore 1 --deleted-only --carve --to "$work/complete" --quiet >/dev/null 2>&1

# What each wrote, against the files written (the maker's manifest, by hash).
python3 - "$image.manifest.tsv" "$work/vantrel" "$work/photorec" "$work/complete" <<'PY'
import os, sys
def fnv(path):
    h = 0xcbf29ce484222325
    with open(path, "rb") as f:
        for b in f.read():
            h = ((h ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h
carved, undeleted, names = set(), set(), {}
for line in open(sys.argv[1]).read().splitlines()[1:]:
    deleted, record, parent, kind, size, hash_, path = line.split("\t")
    if deleted != "1" or kind == "dir":
        continue
    (carved if path.startswith("Carve/") else undeleted).add(hash_)
    names[hash_] = path.rsplit("/", 1)[-1]
def found(root, carved_only):
    for folder, _, files in os.walk(root):
        if carved_only and "Files without a record" not in folder:
            continue
        for name in files:
            if carved_only or name not in ("report.xml", "photorec.log"):
                yield os.path.join(folder, name)
print("%d files written, deleted and their records given to others; %d deleted files with their records"
      % (len(carved), len(undeleted)))
for tool, root in (("vantrel", sys.argv[2]), ("photorec", sys.argv[3])):
    whole, again, named, total = set(), 0, 0, 0
    for path in found(root, tool == "vantrel"):
        total += 1
        h = fnv(path)
        if h in carved:
            whole.add(h)
            named += os.path.basename(path) == names[h]
        again += h in undeleted
    line = "%-8s %5d files carved, %5d of the files written byte-exact, %d deleted files with a record carved again" \
        % (tool, total, len(whole), again)
    if tool == "vantrel":
        wrong = sum(fnv(p) not in carved for p in found(sys.argv[4], True))
        line += ", %d named as the disk named them, %d called complete that are not byte-exact" % (named, wrong)
    print(line)
PY
grep -h "Files without a record" "$work/err.vantrel" || true

echo "Carving a $(du -hL --apparent-size "$image" | cut -f1) image of $cluster-byte clusters (page cache $cache); medians of $runs runs"
printf '%-10s %10s %10s %10s\n' "" "wall ms" "CPU ms" "peak MiB"
for name in vantrel photorec; do
  printf '%-10s %10s %10s %10s\n' "$name" "$(median "${wall[$name]}")" "$(median "${cpu[$name]}")" "$(median "${rss[$name]}")"
done
awk -v v="$(median "${wall[vantrel]}")" -v p="$(median "${wall[photorec]}")" \
  'BEGIN { printf "Vantrel / PhotoRec, wall time: %.2f (target <= 1)\n", v / (p > 0 ? p : 1) }'
