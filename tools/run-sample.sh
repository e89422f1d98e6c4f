#!/usr/bin/env bash
# Builds Vantrel, makes the sample disk (sample/disk.img) if it is not there
# yet, and opens the desktop program on it. Without a display, it lists the
# sample disk's partitions with vantrel-cli and renders the windows to
# sample/screenshots instead.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build gui
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target vantrel vantrel-cli make-sample-disk language_files $(command -v chmcmd >/dev/null && echo help_file)
if [ ! -f sample/disk.img ]; then
  mkdir -p sample
  echo "Making the sample disk sample/disk.img (a sparse 6 GiB image) ..."
  build/bin/make-sample-disk --out sample/disk.img
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/vantrel --drive 0=sample/disk.img
fi
echo "No display: here are the sample disk's partitions, and pictures of every window in sample/screenshots."
build/bin/vantrel-cli --drive 0=sample/disk.img drives
build/bin/vantrel --drive 0=sample/disk.img --screenshots sample/screenshots
ls sample/screenshots
