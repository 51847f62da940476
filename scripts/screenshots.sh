#!/usr/bin/env bash
# Renders the five steps of the wizard and one refused step 3 to PNG files
# in docs/screenshots/, on the offscreen platform (no display needed).
# Usage: scripts/screenshots.sh   (KORVENA_BUILD_DIR picks the build folder, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KORVENA_BUILD_DIR:-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target korvena_screenshots
mkdir -p docs/screenshots
# The C locale's decimal separator is ".".
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$build/ui/korvena_screenshots" docs/screenshots
