#!/usr/bin/env bash
# Builds Vantrel with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build gui test
cmake -S . -B build -G Ninja -DVANTREL_BUILD_TESTS=ON >/dev/null
cmake --build build
cd build
ctest --output-on-failure -j"$(nproc)"
