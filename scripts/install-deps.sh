#!/usr/bin/env bash
# Installs the Debian packages Korvena needs to build, run and test.
# Usage: scripts/install-deps.sh [--test]   (--test adds what only the tests need)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  libfftw3-dev nlohmann-json3-dev fonts-liberation qt6-translations-l10n
  libcairo2-dev fonts-dejavu-core libsndfile1-dev qt6-multimedia-dev
  pybind11-dev python3-dev python3-numpy
)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(
    googletest libgtest-dev libbenchmark-dev
    clang libclang-rt-dev clang-format clang-tidy
    xvfb xauth xdotool xclip x11-utils openbox
    dpkg-dev file desktop-file-utils appstream groff-base locales
    srecord ghdl iverilog yosys verilator shared-mime-info
    python3 chromium poppler-utils
    python3-scipy python3-soundfile python3-pytest hyperfine
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root=()
[[ $(id -u) -ne 0 ]] && as_root=(sudo)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

# The tests read numbers under a Croatian locale, whose decimal separator is ",".
if [[ "${1:-}" == "--test" ]] && ! locale -a | grep -qix 'hr_HR.utf8'; then
  echo "Generating the locale hr_HR.UTF-8"
  "${as_root[@]}" localedef -i hr_HR -f UTF-8 hr_HR.UTF-8
fi
