#!/usr/bin/env bash
# Installs what is missing, builds Korvena and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVENA_BUILD_TESTS=OFF -DKORVENA_BUILD_BENCHMARKS=OFF
cmake --build build
exec build/cli/korvena-report --kind lp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 50
