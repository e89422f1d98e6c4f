# The benchmark's volume, sourced by the benchmark scripts: a 40 GiB image of
# 150,000 files, 30,000 of them deleted, made once in build/bench-data and
# reused. Sets image and partition.
data=build/bench-data
image=$data/bench.img
partition=$image.partition
if [ ! -f "$image" ] || [ ! -f "$partition" ]; then
  mkdir -p "$data"
  echo "Making the benchmark image (150,000 files; a few minutes) ..."
  build/bin/make-sample-disk --out "$image" --size-gib 40 --files 150000 --deleted 30000 --small-files \
    --large-mib 300 --keep-partition --seed 11 --quiet
fi
