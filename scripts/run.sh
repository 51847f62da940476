#!/usr/bin/env bash
# Installs what is missing, builds Korvena and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVENA_BUILD_UI=ON \
  -DKORVENA_BUILD_TESTS=OFF -DKORVENA_BUILD_BENCHMARKS=OFF -DKORVENA_BUILD_FUZZERS=OFF
cmake --build build
exec build/ui/korvena
