# The same filtering as korvena-report --filter, the way it is done in
# Python: python3-soundfile reads the WAV, scipy.signal.oaconvolve filters
# each channel, cut to the input's length, and the result is written as
# 16-bit PCM.
# Usage: python3 filter_scipy.py TAPS.txt IN.wav OUT.wav
import sys

import numpy as np
import scipy.signal
import soundfile

taps = np.loadtxt(sys.argv[1])
x, rate = soundfile.read(sys.argv[2])
y = np.stack(
    [scipy.signal.oaconvolve(x[:, c], taps)[: len(x)] for c in range(x.shape[1])], axis=1
)
soundfile.write(sys.argv[3], y, rate, subtype="PCM_16")
