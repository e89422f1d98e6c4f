#!/usr/bin/env bash
# Builds Vantrel, makes the sample disk (sample/disk.img) if it is not there
# yet, and runs the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build gui
cmake -S . -B build -G Ninja -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ ! -f sample/disk.img ]; then
  mkdir -p sample
  echo "Making the sample disk sample/disk.img (a sparse 6 GiB image) ..."
  build/bin/make-sample-disk --out sample/disk.img
fi
exec build/bin/vantrel-cli --drive 0=sample/disk.img drives
