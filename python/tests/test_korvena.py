"""The korvena package against SciPy, NumPy and korvena-report itself."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import numpy as np
import pytest
import scipy.signal

import korvena

TOOL = os.environ.get("KORVENA_REPORT", "korvena-report")


def tool(*args, text=True):
    """What korvena-report prints for args; its refusals fail the test."""
    run = subprocess.run([TOOL, *map(str, args)], capture_output=True, text=text, check=False)
    assert run.returncode == 0, run.stderr
    return run.stdout


def request_args(kind, fs, f1, df, attenuation, f2=None):
    args = ["--kind", kind, "--fs", fs, "--f1", f1, "--df", df, "--att", attenuation]
    return args + (["--f2", f2] if f2 is not None else [])


# kind, fs, f1, df, attenuation, f2, window
REQUESTS = [
    ("lp", 8000, 1500, 500, 20, None, "rectangular"),
    ("lp", 8000, 1500, 500, 40, None, "hanning"),
    ("hp", 8000, 1500, 500, 50, None, "hamming"),
    ("bp", 8000, 1500, 500, 60, 2500, "blackman"),
    ("bs", 48000, 6000, 1000, 80, 12000, "kaiser"),
    ("hp", 44100, 3000, 700, 30, None, "rectangular"),
]


def textbook_window(name, n):
    """The window-method table's Hanning and Hamming windows, divided by N."""
    d = np.abs(np.arange(n) - (n - 1) / 2)
    a = 0.5 if name == "hanning" else 0.54
    return a + (1 - a) * np.cos(2 * np.pi * d / n)


@pytest.mark.parametrize("kind, fs, f1, df, att, f2, window", REQUESTS)
def test_taps_are_firwins(kind, fs, f1, df, att, f2, window):
    """The ideal response is firwin's; the windows are SciPy's (Blackman and
    Kaiser, over N - 1) or the table's (Hanning and Hamming, over N)."""
    d = korvena.design(kind, fs, f1, df, att, f2, window=window)
    assert d.window == window
    n = d.count
    cutoffs = [f1 + df / 2] if f2 is None else [f1 - df / 2, f2 + df / 2]
    pass_zero = {"lp": "lowpass", "hp": "highpass", "bp": "bandpass", "bs": "bandstop"}[kind]

    def firwin(scipy_window):
        return scipy.signal.firwin(n, cutoffs, window=scipy_window, pass_zero=pass_zero,
                                   scale=False, fs=fs)

    if window in ("hanning", "hamming"):
        want = firwin("boxcar") * textbook_window(window, n)
    elif window == "kaiser":
        want = firwin(("kaiser", d.beta))
    else:
        want = firwin({"rectangular": "boxcar", "blackman": "blackman"}[window])
    np.testing.assert_allclose(d.taps, want, rtol=0, atol=2e-15)
    assert not d.taps.flags.writeable


def cli_args(kind, fs, f1, df, att, f2, window, shortest=False, bits=None):
    args = request_args(kind, fs, f1, df, att, f2) + ["--window", window]
    if shortest:
        args.append("--meet")
    return args + (["--bits", bits] if bits is not None else [])


@pytest.mark.parametrize("kind, fs, f1, df, att, f2, window", REQUESTS)
def test_report_csv_and_summary_are_the_command_lines(kind, fs, f1, df, att, f2, window):
    d = korvena.design(kind, fs, f1, df, att, f2, window=window)
    args = cli_args(kind, fs, f1, df, att, f2, window)
    assert d.report() == tool(*args, "--decimal-separator", ".")
    assert d.report(",", crlf=True) == tool(*args, "--decimal-separator", ",", "--crlf",
                                            text=False).decode()
    csv = tool(*args, "--format", "csv")
    assert d.export("csv") == csv
    # The taps bit for bit as the CSV writes them.
    values = np.array([float(line.split(",")[1]) for line in csv.splitlines()[1:]])
    assert np.array_equal(values, d.taps)
    summary = tool(*args, "--summary")
    assert f"Broj koeficijenata: {d.count}" in summary
    assert f"Postignuto slabljenje: {d.attained_db:.1f} dB" in summary


@pytest.mark.parametrize("bits", [None, 12])
def test_shortest_and_its_integers_are_the_command_lines(bits):
    request = ("lp", 8000, 1500, 500, 53, None, "auto")
    d = korvena.design(*request[:6], shortest=True, bits=bits)
    args = cli_args(*request, shortest=True, bits=bits)
    fmt = "coe" if bits else "report"
    assert (d.export("coe") if bits else d.report()) == tool(*args, "--format", fmt)
    if bits:
        assert d.bits == 12 and d.integers.dtype == np.int64
        coe = tool(*args, "--format", "coe")
        values = [int(v.strip(",;")) for v in coe.split("coefdata=\n")[1].split()]
        assert list(d.integers) == values
        assert d.shift == int(coe.split("pomak k = ")[1].split(":")[0])
        summary = d.summary()
        cli = tool(*args, "--format", "coe", "--summary")
        assert f"Najmanja dužina riječi: {summary['smallest_bits']} bita" in cli
    else:
        assert d.bits is None and d.integers is None


FORMAT_OPTIONS = [
    ("c", {}), ("c", {"float": True}), ("q15", {}), ("q31", {}), ("csv", {}), ("json", {}),
    ("octave", {}), ("coe", {"bits": 14, "scale": "none"}), ("mif", {"bits": 10}),
    ("vhdl", {"name": "hum"}), ("memh", {}),
    ("vhdl-fir", {"bits": 12, "input_bits": 12, "output_bits": 14, "name": "hum"}),
    ("verilog-fir", {}), ("vhdl-fir-bench", {"bits": 10}), ("verilog-fir-bench", {"name": "f2"}),
    ("korvena", {}), ("korvena", {"bits": 12}), ("html", {"decimal_separator": ","}),
    ("pdf", {}), ("c", {"crlf": True}),
]


def flags(options):
    args = []
    for key, value in options.items():
        flag = "--" + key.replace("_", "-")
        if key == "decimal_separator":
            flag = "--decimal-separator"
        args += [flag] if value is True else [flag, value]
    return args


@pytest.mark.parametrize("fmt, options", FORMAT_OPTIONS)
def test_every_format_is_the_command_lines(fmt, options):
    request = ("bp", 8000, 1500, 500, 60, 2500)
    d = korvena.design(*request)
    got = d.export(fmt, **options)
    want = tool(*request_args(*request[:5], request[5]), "--format", fmt, *flags(options),
                text=False)
    if fmt == "pdf":
        assert isinstance(got, bytes)
        # The PDF's creation date is its moment's; the rest is the same.
        assert got[:8] == want[:8] == b"%PDF-1.5" or got[:5] == want[:5] == b"%PDF-"
        assert len(got) == len(want)
    else:
        assert got == want.decode()


def core_model(x, c, s, w):
    """The FPGA core's arithmetic in Python's integers."""
    y = []
    for n in range(len(x)):
        acc = sum(c[j] * x[n - j] for j in range(len(c)) if n - j >= 0)
        y.append(max(-(1 << (w - 1)), min((1 << (w - 1)) - 1, (acc + (1 << (s - 1))) >> s)))
    return np.array(y, dtype=np.int64)


def test_filter_is_lfilter_convolve_and_the_core():
    rng = np.random.default_rng(3)
    d = korvena.design("bp", 8000, 1000, 60, 60, 2000)  # by FFT
    x = rng.standard_normal((30000, 2)) * 0.3
    y = korvena.filter(d, x)
    assert y.shape == x.shape and y.dtype == np.float64
    for c in range(2):
        np.testing.assert_allclose(y[:, c], scipy.signal.lfilter(d.taps, 1, x[:, c]), atol=1e-13)
    aligned = korvena.filter(d.taps, x[:, 0], align=True)
    np.testing.assert_allclose(aligned, np.convolve(x[:, 0], d.taps, "same"), atol=1e-13)

    short = korvena.design("lp", 8000, 1500, 500, 50, bits=16)
    ints = (rng.standard_normal(3000) * 9000).astype(np.int16)
    got = korvena.filter(short, ints, bits=16)
    assert got.dtype == np.int64
    want = core_model([int(v) for v in ints], [int(v) for v in short.integers], 15 + short.shift, 16)
    assert np.array_equal(got, want)
    # Floats are quantised to X bits, halves away from zero, and come back
    # at the input's scale.
    xs = rng.uniform(-1, 1, 2000)
    got = korvena.filter(short, xs, bits=16, input_bits=12, output_bits=10)
    xi = [int(np.sign(v) * np.floor(abs(v) * 2048 + 0.5)) for v in xs]
    xi = [max(-2048, min(2047, v)) for v in xi]
    want = core_model(xi, [int(v) for v in short.integers], 15 + short.shift, 10)
    assert np.array_equal(got, want / 2048)


def test_filter_is_the_command_lines_filter(tmp_path):
    rng = np.random.default_rng(4)
    x = rng.standard_normal((500, 3)) * 0.4
    path = tmp_path / "in.csv"
    np.savetxt(path, x, delimiter=",")
    request = ("lp", 8000, 1500, 500, 50)
    d = korvena.design(*request)
    for extra in ([], ["--bits", "10", "--input-bits", "14"], ["--align"]):
        out = tmp_path / "out.csv"
        tool(*request_args(*request), "--filter", path, "--output", out, *extra)
        cli = np.loadtxt(out, delimiter=",")
        got = korvena.filter(d, x, align="--align" in extra,
                             bits=10 if extra[:1] == ["--bits"] else None,
                             input_bits=14 if extra[:1] == ["--bits"] else 16)
        assert np.array_equal(got, cli)


REFUSALS = [
    # call, exception, words in its message
    (lambda: korvena.design("lp", 8000, 3800, 500, 50), ValueError, None),
    (lambda: korvena.design("bp", 8000, 2500, 500, 50, 1500), ValueError, None),
    (lambda: korvena.design("xp", 8000, 1500, 500, 50), ValueError, "kind"),
    (lambda: korvena.design("lp", 8000.0, 1500, 500, 50), TypeError, "fs"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 201), ValueError, "attenuation"),
    (lambda: korvena.design("bp", 8000, 1500, 500, 50), ValueError, "f2"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50, 2500), ValueError, "f2"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50, window="kaizer"), ValueError, "window"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50, beta=5), ValueError, "beta"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50, length="even"), ValueError, "length"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50, shortest=1), TypeError, "shortest"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50, bits=33), ValueError, "bits"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50, scale="pow2"), ValueError, "scale"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50).export("docx"), ValueError, "format"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50).export("csv", bits=12), ValueError, "bits"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50).export("c", name="2nd"), ValueError, "name"),
    (lambda: korvena.design("lp", 8000, 1500, 500, 50).export("vhdl-fir", name="clk"), ValueError,
     "clk"),
    (lambda: korvena.filter([0.5, 0.5], [1.0, 2.0], align=True), ValueError, "paran"),
    (lambda: korvena.filter([0.5], np.zeros((2, 2, 2))), ValueError, "x"),
    (lambda: korvena.measure([1.0, 2.0, 3.0], "lp", 8000, 1500, 500, 50), ValueError,
     "linearne faze"),
    (lambda: korvena.load("/nonexistent.korvena"), ValueError, "No such file"),
]


@pytest.mark.parametrize("call, exception, words", REFUSALS)
def test_refusals_name_what_is_wrong(call, exception, words):
    with pytest.raises(exception) as raised:
        call()
    if words is not None:
        assert words in str(raised.value)


def test_refused_requests_say_the_checks_messages():
    for args in [("lp", 8000, 3800, 500, 50, None), ("bp", 8000, 2500, 500, 50, 1500)]:
        run = subprocess.run([TOOL, *map(str, request_args(*args[:5], args[5]))],
                             capture_output=True, text=True, check=False)
        assert run.returncode == 1
        with pytest.raises(ValueError) as raised:
            korvena.design(*args)
        assert str(raised.value) + "\n" == run.stderr


def test_design_file_round_trip(tmp_path):
    d = korvena.design("bs", 8000, 1500, 500, 80, 2500, shortest=True, bits=16)
    path = tmp_path / "notch.korvena"
    d.save(path)
    again = korvena.load(path)
    assert np.array_equal(again.taps, d.taps)
    assert (again.count, again.window, again.beta, again.bits) == (d.count, d.window, d.beta, 16)
    assert tool("--design", path, "--format", "csv") == d.export("csv")
    assert path.read_text() == tool(*cli_args("bs", 8000, 1500, 500, 80, 2500, "auto",
                                              shortest=True, bits=16), "--format", "korvena")


def test_measure_is_the_command_lines_summary(tmp_path):
    taps = scipy.signal.firwin(61, 1750, fs=8000)
    path = tmp_path / "taps.txt"
    np.savetxt(path, taps)
    got = korvena.measure(taps, "lp", 8000, 1500, 500, 50, bits=12)
    cli = tool("--taps", path, *request_args("lp", 8000, 1500, 500, 50), "--summary",
               "--format", "coe", "--bits", "12")
    assert f"Postignuto slabljenje: {got['attained_db']:.1f} dB" in cli
    assert f"(12 bita, k = " in cli and f"{got['integers_attained_db']:.1f} dB)" in cli
    assert got["delay_samples"] == 30


def test_help_explains_every_argument():
    text = korvena.design.__doc__
    for name in ("kind", "fs", "f1", "df", "attenuation", "f2", "window", "beta", "length",
                 "shortest", "bits", "scale", ">>>"):
        assert name in text


def test_ctrl_c_stops_a_long_search_and_the_gil_is_free():
    script = textwrap.dedent("""
        import threading, time, korvena
        ticks = 0
        def tick():
            global ticks
            while True:
                ticks += 1
                time.sleep(0.01)
        threading.Thread(target=tick, daemon=True).start()
        print("searching", flush=True)
        try:
            korvena.design("lp", 100000000, 1500000, 600, 80, shortest=True)
        except KeyboardInterrupt:
            print("stopped", ticks > 20, flush=True)
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    assert child.stdout.readline() == "searching\n"
    time.sleep(1)
    started = time.monotonic()
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=30)
    assert out == "stopped True\n"
    assert time.monotonic() - started < 5
