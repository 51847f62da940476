#!/usr/bin/env bash
# How long korvena-report --filter takes beside the same work in Python
# (filter_scipy.py), whole process each, with hyperfine: 10 minutes of
# 48 kHz stereo 16-bit WAV through a 4,001-tap low-pass (Blackman's window).
# Not a test: the figures depend on the machine. Needs python3-numpy,
# python3-scipy, python3-soundfile and hyperfine (scripts/install-deps.sh
# --test installs them).
# Usage: filter_benchmark.sh KORVENA_REPORT [RUNS]
set -euo pipefail
tool=$(realpath "$1")
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python=/usr/bin/python3

design=(--kind lp --fs 48000 --f1 4000 --df 66 --att 60)
"$tool" "${design[@]}" --summary | head -2
"$tool" "${design[@]}" --format csv | tail -n +2 | cut -d, -f2 >taps.txt
"$python" -c "
import numpy as np, soundfile
noise = np.random.default_rng(1).standard_normal((48000 * 600, 2)) * 3000
soundfile.write('ten_minutes.wav', np.clip(noise, -32768, 32767).astype(np.int16), 48000,
                subtype='PCM_16')"
echo "input: $(du -h ten_minutes.wav | cut -f1), $(nproc) processors"
hyperfine --warmup 1 --runs "$runs" --export-markdown results.md \
  -n korvena-report "$tool ${design[*]} --filter ten_minutes.wav --output korvena.wav" \
  -n "soundfile + scipy oaconvolve" "$python $here/filter_scipy.py taps.txt ten_minutes.wav scipy.wav"
cat results.md
