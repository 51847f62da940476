"""Korvena: linear-phase FIR filters by the window method, from Python.

The same engine as the Korvena window and ``korvena-report``, on the same
road: a design is the one the command line gives for the same request and
options, its report, exports and design files are byte for byte what
``korvena-report`` writes, and ``filter`` is ``korvena-report --filter``.

>>> import korvena
>>> d = korvena.design("lp", 8000, 1500, 500, 50)
>>> d.count, d.window
(53, 'hamming')
>>> d = korvena.design("lp", 8000, 1500, 500, 53, shortest=True)
>>> d.count, d.window, round(d.attained_db, 1)
(53, 'kaiser', 54.0)

Frequencies are whole hertz and the attenuation whole decibels, as the
window takes them. A request the checks refuse raises ValueError with the
checks' messages, one a line; so does a bad keyword value, naming it.
Long work (the shortest design at large N, filtering a long signal) lets
other threads run and stops at Ctrl+C with KeyboardInterrupt.
"""

import numbers as _numbers
import operator as _operator

import numpy as _np

from . import _korvena

__all__ = ["Design", "design", "load", "measure", "filter", "KINDS", "WINDOWS", "FORMATS"]

#: The filter kinds: low-pass, high-pass, band-pass, band-stop.
KINDS = ("lp", "hp", "bp", "bs")
#: The windows: "auto" is the table's choice for the attenuation.
WINDOWS = ("auto", "rectangular", "hanning", "hamming", "blackman", "kaiser")
#: How an even number of coefficients from the formula is taken.
LENGTHS = ("odd", "keep-even")
#: How the integers' shift is chosen.
SCALES = ("none", "pow2")
#: The export formats, as ``korvena-report --format`` names them.
FORMATS = ("c", "q15", "q31", "csv", "json", "octave", "coe", "mif", "vhdl", "memh",
           "vhdl-fir", "verilog-fir", "vhdl-fir-bench", "verilog-fir-bench", "korvena",
           "html", "pdf")
_INTEGER_FORMATS = ("q15", "q31", "coe", "mif", "vhdl", "memh", "vhdl-fir", "verilog-fir",
                    "vhdl-fir-bench", "verilog-fir-bench")
_CORE_FORMATS = ("vhdl-fir", "verilog-fir", "vhdl-fir-bench", "verilog-fir-bench")
_NAMED_FORMATS = ("c", "q15", "q31", "coe", "mif", "vhdl", "memh") + _CORE_FORMATS

_INT32 = (-2**31, 2**31 - 1)


def _whole(name, value, low=_INT32[0], high=_INT32[1], unit=""):
    """value as a whole number from low to high, or the error naming it."""
    if isinstance(value, bool) or not isinstance(value, _numbers.Integral):
        raise TypeError(f"{name} must be a whole number, not {type(value).__name__}")
    value = _operator.index(value)
    if not low <= value <= high:
        raise ValueError(f"{name}: {value} is not from {low} to {high}{unit}")
    return value


def _one_of(name, value, choices):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a string, one of {', '.join(choices)}")
    if value not in choices:
        raise ValueError(f"{name}: {value!r} is not one of {', '.join(choices)}")
    return value


def _flag(name, value):
    if not isinstance(value, bool):
        raise TypeError(f"{name} must be True or False, not {type(value).__name__}")
    return value


def _word(bits, scale):
    """The word of the integers: bits 2 to 32 and the scaling, or none."""
    if bits is None:
        if scale is not None:
            raise ValueError("scale needs bits: it scales the integers of a word")
        return None, None
    bits = _whole("bits", bits, 2, 32)
    if scale is not None:
        _one_of("scale", scale, SCALES)
    return bits, scale


def _request(kind, fs, f1, df, attenuation, f2):
    kind = _one_of("kind", kind, KINDS)
    fs = _whole("fs", fs)
    f1 = _whole("f1", f1)
    df = _whole("df", df)
    attenuation = _whole("attenuation", attenuation, 1, 200, " dB")
    if kind in ("bp", "bs"):
        if f2 is None:
            raise ValueError(f"f2 is needed for the band kinds (kind {kind!r})")
        f2 = _whole("f2", f2)
    elif f2 is not None:
        raise ValueError(f"f2 is for the band kinds only, not kind {kind!r}")
    return kind, fs, f1, 0 if f2 is None else f2, df, attenuation


class Design:
    """A filter designed by Korvena: its taps, what it attains, its outputs.

    Made by :func:`design` or :func:`load`. The attributes are read-only:

    - ``taps``: the coefficients h[0..N-1], a read-only float64 array, bit for
      bit the values of ``export("csv")``;
    - ``count``: N; ``window`` ("rectangular", "hanning", "hamming",
      "blackman", "kaiser") and ``beta`` (the Kaiser window's shape, else None);
    - ``kind``, ``fs``, ``f1``, ``f2`` (None for lp and hp), ``df``,
      ``attenuation``: the request;
    - ``attained_db``, ``ripple_db``: the measured stop-band attenuation and
      pass-band ripple in dB (None past 2,097,152 coefficients, or where the
      request leaves nothing to measure); ``delay_samples``: (N-1)/2;
    - ``bits``, ``shift``: the word of the integers, when made with ``bits``
      (else None); ``integers``: those integers, a read-only int64 array.
    """

    def __init__(self, made):
        self._made = made
        self._taps = None
        self._summary = made.summary()
        kind, fs, f1, f2, df, attenuation = made.request
        self.kind, self.fs, self.f1, self.df, self.attenuation = kind, fs, f1, df, attenuation
        self.f2 = f2 if kind in ("bp", "bs") else None
        word = made.word
        self.bits, self.shift = (word if word is not None else (None, None))

    @property
    def taps(self):
        if self._taps is None:
            taps = self._made.taps()
            taps.setflags(write=False)
            self._taps = taps
        return self._taps

    @property
    def integers(self):
        integers = self._made.integers()
        if integers is not None:
            integers.setflags(write=False)
        return integers

    @property
    def count(self):
        return self._made.count

    @property
    def window(self):
        return self._made.window

    @property
    def beta(self):
        return self._made.beta

    @property
    def attained_db(self):
        return self._summary["attained_db"]

    @property
    def ripple_db(self):
        return self._summary["ripple_db"]

    @property
    def delay_samples(self):
        return self._summary["delay_samples"]

    def summary(self):
        """What the design attains, as :func:`measure` says it: a dictionary
        with "attained_db", "ripple_db", "delay_samples", and for a design
        made with ``bits`` also "integers_attained_db" and "smallest_bits"
        (the fewest bits, 2 to 32, whose integers attain the request; None
        where none do)."""
        return dict(self._summary)

    def report(self, decimal_separator=".", crlf=False):
        """The design report, byte for byte what ``korvena-report`` prints
        for it with ``--decimal-separator`` and ``--crlf``."""
        if not isinstance(decimal_separator, str) or len(decimal_separator) != 1 or \
                decimal_separator in "0123456789+-\r\n":
            raise ValueError(f"decimal_separator: {decimal_separator!r} is not one character "
                             "other than a digit, a sign or a line end")
        return self._made.report(decimal_separator, _flag("crlf", crlf))

    def export(self, format, *, bits=None, scale=None, float=False, input_bits=None,
               output_bits=None, name=None, crlf=False, decimal_separator="."):
        """The design in a format of ``korvena-report --format`` (see
        ``korvena.FORMATS``), as a string byte for byte what it prints with
        the same options (bytes for "pdf"). The options are named as the
        flags: ``bits`` and ``scale`` for the formats of integers (by default
        the design's own word, else the format's), ``float`` for "c",
        ``input_bits``, ``output_bits`` for the FPGA core and its bench,
        ``name`` for the formats that name the design, ``crlf``, and
        ``decimal_separator`` for the lab report ("html", "pdf").

        >>> import korvena
        >>> korvena.design("lp", 8000, 1500, 500, 50).export("coe", bits=12)[:1]
        ';'
        """
        format = _one_of("format", format, FORMATS)
        if bits is not None:
            bits = _whole("bits", bits, 2, 32)
        if scale is not None:
            _one_of("scale", scale, SCALES)
        if (bits is not None or scale is not None) and format not in _INTEGER_FORMATS + ("korvena",):
            raise ValueError(f"bits and scale are for the formats of integers, not {format!r}")
        if _flag("float", float) and format != "c":
            raise ValueError(f"float is for format 'c', not {format!r}")
        if (input_bits is not None or output_bits is not None) and format not in _CORE_FORMATS:
            raise ValueError(f"input_bits and output_bits are for the FPGA core, not {format!r}")
        if input_bits is not None:
            input_bits = _whole("input_bits", input_bits, 2, 32)
        if output_bits is not None:
            output_bits = _whole("output_bits", output_bits, 2, 64)
        if name is not None:
            if format not in _NAMED_FORMATS:
                raise ValueError(f"name is for the formats that name the design, not {format!r}")
            if not isinstance(name, str):
                raise TypeError("name must be a string")
            problem = _korvena.name_problem(name)
            if problem:
                raise ValueError(f"name: {name!r} {problem}")
        if _flag("crlf", crlf) and format == "pdf":
            raise ValueError("crlf: format 'pdf' is a binary file, not lines")
        if decimal_separator != "." and format not in ("html", "pdf"):
            raise ValueError("decimal_separator is for the lab report ('html', 'pdf')")
        return self._made.export(format, bits, scale, float, input_bits, output_bits, name, crlf,
                                 decimal_separator)

    def save(self, path):
        """Writes the design file (.korvena) that :func:`load` and
        ``korvena-report --design`` read back, through Korvena's safe writer:
        the file is replaced only once all of it is on disk."""
        import os
        self._made.save(os.fsdecode(os.fspath(path)))

    def __repr__(self):
        f2 = f", f2={self.f2}" if self.f2 is not None else ""
        return (f"<korvena.Design {self.kind} fs={self.fs} f1={self.f1}{f2} df={self.df} "
                f"attenuation={self.attenuation}: {self.window}, {self.count} taps>")


def design(kind, fs, f1, df, attenuation, f2=None, *, window="auto", beta=None, length="odd",
           shortest=False, bits=None, scale=None):
    """Designs a linear-phase FIR filter by the window method.

    kind
        "lp" low-pass, "hp" high-pass, "bp" band-pass, "bs" band-stop.
    fs
        The sampling frequency, whole hertz (1 to 100,000,000).
    f1
        The first edge frequency, Hz: the pass band's edge of a low-pass,
        the stop band's of a high-pass, the lower of a band kind's two.
    df
        The transition width, Hz.
    attenuation
        The stop-band attenuation asked for, whole dB, 1 to 200.
    f2
        The upper edge of a band kind (and only of one), Hz.
    window
        "auto" (the window table's choice for the attenuation), or
        "rectangular", "hanning", "hamming", "blackman" with the table's N,
        or "kaiser": the Kaiser window with its shape and N from Kaiser's
        formulas for the attenuation.
    beta
        With window="kaiser", the shape instead of Kaiser's formula (0 to 50).
    length
        "odd" (an even N from the formula is raised to the next odd one) or
        "keep-even" (kept, the centre value at both middle positions), with
        window="auto" only.
    shortest
        True for the shortest design that attains the attenuation (with
        ``bits``, in those integers): the fewest coefficients, at most
        1,000,000, whose measured attenuation is at least the one asked for,
        as ``korvena-report --meet`` finds it.
    bits, scale
        The integers the design is stored in: a word of 2 to 32 bits, scaled
        by a power of two ("pow2", the default) or not ("none"); then
        ``integers`` holds them and the summary what they attain.

    Returns a :class:`Design`. A request the checks refuse raises ValueError
    with their messages, one a line, in order; so does a shortest design that
    cannot be found.

    >>> import korvena
    >>> d = korvena.design("bp", 8000, 1500, 500, 60, f2=2500)
    >>> d.window, d.count
    ('blackman', 89)
    >>> korvena.design("lp", 8000, 1500, 500, 53, shortest=True, bits=16).bits
    16
    """
    kind, fs, f1, f2, df, attenuation = _request(kind, fs, f1, df, attenuation, f2)
    window = _one_of("window", window, WINDOWS)
    if beta is not None:
        if window != "kaiser":
            raise ValueError("beta needs window='kaiser'")
        if isinstance(beta, bool) or not isinstance(beta, _numbers.Real):
            raise TypeError(f"beta must be a number, not {type(beta).__name__}")
        beta = float(beta)
        if not 0 <= beta <= 50:
            raise ValueError(f"beta: {beta} is not from 0 to 50")
    length = _one_of("length", length, LENGTHS)
    shortest = _flag("shortest", shortest)
    if length == "keep-even" and (shortest or window != "auto"):
        raise ValueError("length='keep-even' is for the table's window (window='auto'), "
                         "not with shortest")
    bits, scale = _word(bits, scale)
    return Design(_korvena.design(kind, fs, f1, f2, df, attenuation, window, beta, length,
                                  shortest, bits, scale))


def load(path):
    """The design of a design file (.korvena), as ``korvena-report --design``
    reads it; a file the reader refuses raises ValueError with its message."""
    import os
    return Design(_korvena.load(os.fsdecode(os.fspath(path))))


def _taps(taps):
    array = _np.ascontiguousarray(taps, dtype=_np.float64)
    if array.ndim != 1 or array.size == 0:
        raise ValueError("taps must be a non-empty 1-D sequence of numbers")
    if not _np.all(_np.isfinite(array)):
        raise ValueError("taps must be finite numbers")
    return array


def measure(taps, kind, fs, f1, df, attenuation, f2=None, *, bits=None, scale=None):
    """What taps given (from any tool) attain against a request, as
    ``korvena-report --taps FILE --summary`` measures them: a dictionary with
    "attained_db", "ripple_db", "delay_samples", and with ``bits`` also
    "integers_attained_db" and "smallest_bits" (None where no word of 2 to 32
    bits attains the request). The taps must be symmetric or antisymmetric.

    >>> import korvena, scipy.signal
    >>> h = scipy.signal.firwin(53, 1750, fs=8000)
    >>> round(korvena.measure(h, "lp", 8000, 1500, 500, 50)["attained_db"], 1) > 40
    True
    """
    kind, fs, f1, f2, df, attenuation = _request(kind, fs, f1, df, attenuation, f2)
    bits, scale = _word(bits, scale)
    made = _korvena.measure(_taps(taps).tolist(), kind, fs, f1, f2, df, attenuation, bits, scale)
    return made.summary()


def filter(design_or_taps, x, *, align=False, bits=None, scale=None, input_bits=16,
           output_bits=None):
    """Filters x through a :class:`Design` or taps, each channel on its own,
    exactly as ``korvena-report --filter`` does.

    x is 1-D (one channel) or 2-D (frames by channels). In doubles:
    y[n] = sum of h_k x[n-k] from rest, as scipy's ``lfilter(h, 1, x)``; with
    ``align`` the delay (N-1)/2 removed, as numpy's ``convolve(x, h, "same")``
    (odd N only: ValueError otherwise).

    With ``bits``, in the integers of a word of that many bits (``scale`` as
    for "coe", "pow2" by default) exactly as the FPGA core computes: an
    integer x is taken as the ``input_bits``-bit integers themselves
    (saturated) and the result is the int64 output integers of
    ``output_bits`` bits (default ``input_bits``); a float x is quantised as
    the command line does, round(x * 2^(input_bits-1)), and the result is
    float64, y * 2^-(input_bits-1).

    >>> import korvena, numpy as np
    >>> d = korvena.design("lp", 8000, 1500, 500, 50)
    >>> y = korvena.filter(d, np.r_[1.0, np.zeros(60)])
    >>> bool(np.array_equal(y[:53], d.taps))
    True
    """
    align = _flag("align", align)
    bits, scale = _word(bits, scale)
    input_bits = _whole("input_bits", input_bits, 2, 32)
    if output_bits is not None:
        output_bits = _whole("output_bits", output_bits, 2, 64)
    array = _np.asarray(x)
    if array.ndim not in (1, 2):
        raise ValueError("x must be 1-D (one channel) or 2-D (frames by channels)")
    integers = bits is not None and _np.issubdtype(array.dtype, _np.integer)
    if not integers:
        if not _np.issubdtype(array.dtype, _np.number) or _np.issubdtype(array.dtype, _np.complexfloating):
            raise TypeError("x must hold real numbers")
        array = array.astype(_np.float64)
    else:
        array = array.astype(_np.int64)
    if isinstance(design_or_taps, Design):
        spec = design_or_taps._made.filter_spec(align, bits, scale, input_bits, output_bits)
    else:
        spec = _korvena.taps_filter_spec(_taps(design_or_taps).tolist(), align, bits, scale,
                                         input_bits, output_bits)
    return _korvena.filter(spec, array, integers)
