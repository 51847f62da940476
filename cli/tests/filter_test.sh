#!/usr/bin/env bash
# korvena-report --filter as numpy, scipy and python3-soundfile see it:
# - doubles: scipy's lfilter(h, 1, x), for text, float and PCM audio, by the
#   direct sum and by FFT; PCM out is round(y * 2^(b-1)), halves to even,
#   saturated, and standard error counts what was clipped in each channel;
# - --align: numpy's convolve(x, h, "same"), refused for an even N;
# - --bits: the FPGA core's arithmetic, summed here in Python's integers;
# - the output keeps the input's sample type where it can, else the nearest;
# - text keeps its header and columns, 17 digits, the decimal separator;
# - bad input exits 1 and writes nothing; Ctrl+C leaves no file.
# Usage: filter_test.sh KORVENA_REPORT
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Debian's Python, which numpy, scipy and soundfile are installed for.
python=/usr/bin/python3

fail() {
  echo "$*" >&2
  exit 1
}

short="--kind lp --fs 8000 --f1 1500 --df 500 --att 50"  # Hamming, 53 taps: summed directly
long="--kind bp --fs 8000 --f1 1000 --f2 2000 --df 60 --att 60"  # Blackman, 735: by FFT
"$tool" $short --format csv | tail -n +2 | cut -d, -f2 >short.taps
"$tool" $long --format csv | tail -n +2 | cut -d, -f2 >long.taps
"$tool" $short --format coe --bits 16 >short.coe
"$tool" --kind lp --fs 8000 --f1 1500 --df 400 --att 30 --keep-even --format csv |
  tail -n +2 | cut -d, -f2 >even.taps

# Signals: noise and a full-scale square wave, whose ringing clips.
"$python" - <<'PY'
import numpy as np, soundfile as sf
rng = np.random.default_rng(5)
n = 20000
noise = np.clip(rng.standard_normal((n, 2)) * 0.25, -1, 1)
square = np.where((np.arange(n) // 40) % 2 == 0, 0.999, -0.999)
sf.write("pcm16.wav", np.stack([square, noise[:, 0]], 1), 8000, subtype="PCM_16")
sf.write("float.wav", noise, 8000, subtype="FLOAT")
sf.write("pcm24.flac", noise, 8000, subtype="PCM_24")
sf.write("double.aiff", noise[:, :1], 8000, subtype="DOUBLE")
sf.write("mono.ogg", noise[:3000, 0] * 0.5, 8000, subtype="VORBIS")
with open("three.csv", "w") as f:
    f.write("a,b,c\n")
    for row in rng.standard_normal((3000, 3)) * 0.3:
        f.write(",".join(repr(float(v)) for v in row) + "\n")
with open("spaces.txt", "w") as f:
    for v in noise[:2000, 0]:
        f.write(f"  {v!r}\n")
PY

check() { # what [arguments]: the assertions of the Python on standard input
  local what=$1
  shift
  "$python" - "$@" || fail "$what"
}

# Doubles, float WAV in and out, directly and by FFT.
for taps in short long; do
  eval "design=\$$taps"
  # shellcheck disable=SC2086
  "$tool" $design --filter float.wav --output "float_$taps.wav"
  check "float WAV, $taps filter" "$taps" <<'PY'
import sys, numpy as np, soundfile as sf, scipy.signal as ss
taps = sys.argv[1]
h = np.loadtxt(taps + ".taps")
x, fs = sf.read("float.wav")
y, fs2 = sf.read("float_" + taps + ".wav")
assert fs2 == fs and sf.info("float_" + taps + ".wav").subtype == "FLOAT"
want = np.stack([ss.lfilter(h, 1, x[:, c]) for c in range(2)], 1)
assert y.shape == x.shape
err = np.abs(y - want).max()
assert err < 1e-6, err  # float32's rounding
PY
done

# PCM16 in and out: rounding halves to even, saturation, and the count.
"$tool" $short --filter pcm16.wav --output pcm16_out.wav 2>clipped.err
check "PCM16 WAV" <<'PY'
import numpy as np, soundfile as sf, scipy.signal as ss
h = np.loadtxt("short.taps")
x, _ = sf.read("pcm16.wav")
y, _ = sf.read("pcm16_out.wav", dtype="int16")
assert sf.info("pcm16_out.wav").subtype == "PCM_16"
clipped = []
for c in range(2):
    r = np.rint(ss.lfilter(h, 1, x[:, c]) * 32768)
    clipped.append(int(np.count_nonzero((r > 32767) | (r < -32768))))
    want = np.clip(r, -32768, 32767)
    assert np.array_equal(want, y[:, c]), np.abs(want - y[:, c]).max()
assert clipped[0] > 0
said = open("clipped.err").read()
expected = "korvena-report: warning: samples clipped to WAV, 16-bit PCM: channel 1 %d, channel 2 %d\n" % tuple(clipped)
assert said == expected, (said, expected)
PY

# Text: the header and columns kept, 17 digits, lfilter; the decimal comma
# with ";" between columns.
"$tool" $long --filter three.csv --output three_out.csv
"$tool" $short --filter three.csv --output comma.txt --decimal-separator ,
check "text" <<'PY'
import numpy as np, scipy.signal as ss
x = np.loadtxt("three.csv", delimiter=",", skiprows=1)
lines = open("three_out.csv").read().splitlines()
assert lines[0] == "a,b,c", lines[0]
y = np.loadtxt("three_out.csv", delimiter=",", skiprows=1)
h = np.loadtxt("long.taps")
want = np.stack([ss.lfilter(h, 1, x[:, c]) for c in range(3)], 1)
assert np.abs(y - want).max() < 1e-13
for line in lines[1:]:
    for v in line.split(","):
        assert float(v) == float(repr(float(v)))  # 17 digits: read back exactly
comma = open("comma.txt").read().splitlines()
assert comma[0] == "a;b;c"
y2 = np.array([[float(v.replace(",", ".")) for v in l.split(";")] for l in comma[1:]])
want2 = np.stack([ss.lfilter(np.loadtxt("short.taps"), 1, x[:, c]) for c in range(3)], 1)
assert np.abs(y2 - want2).max() < 1e-15
PY

# --align: convolve(x, h, "same"); an even N is refused.
"$tool" $long --filter spaces.txt --output aligned.txt --align
check "align" <<'PY'
import numpy as np
x = np.loadtxt("spaces.txt")
y = np.loadtxt("aligned.txt")
h = np.loadtxt("long.taps")
assert len(y) == len(x)
assert np.abs(y - np.convolve(x, h, "same")).max() < 1e-13
PY
set +e
"$tool" --kind lp --fs 8000 --f1 1500 --df 400 --att 30 --keep-even --filter spaces.txt \
  --output even.txt --align 2>even.err
status=$?
set -e
[[ $status -eq 1 && ! -e even.txt ]] || fail "an even N aligned: status $status"
grep -q "paran broj" even.err || fail "the even N's refusal says: $(cat even.err)"

# --bits: the FPGA core's integers, PCM16 with X = W = 16 sample for sample.
"$tool" $short --filter pcm16.wav --output bits.wav --bits 16
"$tool" $short --filter float.wav --output bits12.csv --bits 10 --input-bits 12 --output-bits 10
check "integers" "$tool" <<'PY'
import re, numpy as np, soundfile as sf
coe = open("short.coe").read()
c = [int(v) for v in re.findall(r"-?\d+", coe.split("coefdata=")[1])]
k = int(re.search(r"pomak k = (\d+)", coe).group(1))
def core(x, c, s, w):
    y = []
    for n in range(len(x)):
        acc = sum(c[j] * x[n - j] for j in range(len(c)) if n - j >= 0)
        y.append(max(-(1 << (w - 1)), min((1 << (w - 1)) - 1, (acc + (1 << (s - 1))) >> s)))
    return y
x, _ = sf.read("pcm16.wav", dtype="int16")
y, _ = sf.read("bits.wav", dtype="int16")
for ch in range(2):
    want = core([int(v) for v in x[:3000, ch]], c, 15 + k, 16)
    assert want == [int(v) for v in y[:3000, ch]], ch
# 10-bit taps, 12-bit samples in, 10 out: the output at the input's scale.
import subprocess
import sys
coe10 = subprocess.run([sys.argv[1]] + "--kind lp --fs 8000 --f1 1500 --df 500 --att 50 --format coe --bits 10".split(),
                       capture_output=True, text=True, check=True).stdout
c10 = [int(v) for v in re.findall(r"-?\d+", coe10.split("coefdata=")[1])]
k10 = int(re.search(r"pomak k = (\d+)", coe10).group(1))
xf, _ = sf.read("float.wav")
y10 = np.loadtxt("bits12.csv", delimiter=",")
for ch in range(2):
    xi = [int(max(-2048, min(2047, np.sign(v) * np.floor(abs(v) * 2048 + 0.5)))) for v in xf[:2000, ch]]
    want = core(xi, c10, 9 + k10, 10)
    assert [int(round(v * 2048)) for v in y10[:2000, ch]] == want, ch
PY

# The output's type: the input's, or the nearest its format takes.
"$tool" $short --filter pcm24.flac --output flac24.flac
"$tool" $short --filter float.wav --output flac_from_float.flac
"$tool" $short --filter double.aiff --output double_out.aiff
"$tool" $short --filter mono.ogg --output mono_out.ogg
"$tool" $short --filter three.csv --output from_text.wav
check "sample types" <<'PY'
import soundfile as sf
for name, want in [("flac24.flac", "PCM_24"), ("flac_from_float.flac", "PCM_24"),
                   ("double_out.aiff", "DOUBLE"), ("mono_out.ogg", "VORBIS"),
                   ("from_text.wav", "DOUBLE")]:
    info = sf.info(name)
    assert info.subtype == want, (name, info.subtype)
assert sf.info("from_text.wav").samplerate == 8000 and sf.info("from_text.wav").channels == 3
assert sf.info("mono_out.ogg").frames == sf.info("mono.ogg").frames
PY

# Taps given filter without a request; --fs gives a text signal's rate.
"$tool" --taps short.taps --filter spaces.txt --output taps_only.csv
"$tool" --taps even.taps --filter spaces.txt --output taps_only.wav --fs 16000
check "taps given" <<'PY'
import numpy as np, soundfile as sf, scipy.signal as ss
x = np.loadtxt("spaces.txt")
assert np.abs(np.loadtxt("taps_only.csv") - ss.lfilter(np.loadtxt("short.taps"), 1, x)).max() < 1e-15
assert sf.info("taps_only.wav").samplerate == 16000
PY

# Bad input: exit 1 with the reason, and no file.
printf '0.5,1\n0.25,x\n' >nan.csv
printf '0.5,1\n0.25\n' >ragged.csv
: >empty.csv
printf 'not audio at all' >noise.wav
bad=(
  "missing.wav|out.wav|cannot read missing.wav: No such file or directory"
  "float.wav|out.mp3|out.mp3: the extension names no signal file"
  "nan.csv|out.csv|Red 2: „x“ nije broj"
  "ragged.csv|out.csv|Red 2 ima 1 kolonu, a prvi red 2"
  "empty.csv|out.csv|Fajl nema nijednog uzorka"
  "noise.wav|out.wav|cannot read noise.wav"
  "spaces.txt|out.wav|spaces.txt states no sampling frequency"
)
for entry in "${bad[@]}"; do
  IFS='|' read -r in out said <<<"$entry"
  rm -f "$out"
  args=($short)
  [[ $in == spaces.txt ]] && args=(--taps short.taps)
  set +e
  "$tool" "${args[@]}" --filter "$in" --output "$out" 2>bad.err
  status=$?
  set -e
  [[ $status -eq 1 ]] || fail "$in into $out: status $status: $(cat bad.err)"
  [[ ! -e $out ]] || fail "$in into $out: a file was written"
  grep -qF "$said" bad.err || fail "$in into $out says: $(cat bad.err)"
done
ls -A | grep -q '^\.korvena-' && fail "a temporary was left"

# Ctrl+C while filtering leaves no file: a signal from a FIFO that is
# still being written.
mkfifo live.csv
(
  printf '0.5,0.25\n0.125,1\n'
  sleep 20
) >live.csv &
writer=$!
# A shell without job control starts it with SIGINT ignored: env gives the
# default action back.
env --default-signal=INT "$tool" $short --filter live.csv --output stopped.wav &
pid=$!
for _ in $(seq 100); do
  ls -A | grep -q '^\.korvena-' && break
  sleep 0.05
done
ls -A | grep -q '^\.korvena-' || fail "the output's temporary never came"
kill -INT $pid
status=0
{ wait "$pid"; } 2>/dev/null || status=$?
kill $writer 2>/dev/null || true
[[ $status -eq 130 ]] || fail "Ctrl+C: status $status"
[[ ! -e stopped.wav ]] || fail "Ctrl+C left the output"
ls -A | grep -q '^\.korvena-' && fail "Ctrl+C left a temporary"
echo "--filter: lfilter, convolve same, the core's integers, sample types, text, bad input and Ctrl+C as numpy, scipy and soundfile say"
