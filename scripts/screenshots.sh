#!/usr/bin/env bash
# Renders the five steps of the wizard, its other views and the first page
# of a lab report to PNG files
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

# The first page of the default design's lab report (pdftoppm: poppler-utils).
cmake --build "$build" --target korvena-report
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/cli/korvena-report" --kind lp --fs 8000 --f1 1500 --df 500 --att 50 \
  --decimal-separator , --format pdf --output "$work/lab.pdf"
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$work/lab.pdf" docs/screenshots/lab_report
