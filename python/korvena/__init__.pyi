from os import PathLike
from typing import Literal, Optional, Sequence, Union, overload

import numpy as np
import numpy.typing as npt

Kind = Literal["lp", "hp", "bp", "bs"]
Window = Literal["auto", "rectangular", "hanning", "hamming", "blackman", "kaiser"]
Length = Literal["odd", "keep-even"]
Scale = Literal["none", "pow2"]
Format = Literal["c", "q15", "q31", "csv", "json", "octave", "coe", "mif", "vhdl", "memh",
                 "vhdl-fir", "verilog-fir", "vhdl-fir-bench", "verilog-fir-bench", "korvena",
                 "html", "pdf"]
Path = Union[str, bytes, PathLike[str], PathLike[bytes]]

KINDS: tuple[str, ...]
WINDOWS: tuple[str, ...]
LENGTHS: tuple[str, ...]
SCALES: tuple[str, ...]
FORMATS: tuple[str, ...]

class Design:
    kind: str
    fs: int
    f1: int
    f2: Optional[int]
    df: int
    attenuation: int
    bits: Optional[int]
    shift: Optional[int]
    @property
    def taps(self) -> npt.NDArray[np.float64]: ...
    @property
    def integers(self) -> Optional[npt.NDArray[np.int64]]: ...
    @property
    def count(self) -> int: ...
    @property
    def window(self) -> str: ...
    @property
    def beta(self) -> Optional[float]: ...
    @property
    def attained_db(self) -> Optional[float]: ...
    @property
    def ripple_db(self) -> Optional[float]: ...
    @property
    def delay_samples(self) -> float: ...
    def summary(self) -> dict[str, Optional[float]]: ...
    def report(self, decimal_separator: str = ".", crlf: bool = False) -> str: ...
    @overload
    def export(self, format: Literal["pdf"], *, decimal_separator: str = ...) -> bytes: ...
    @overload
    def export(self, format: Format, *, bits: Optional[int] = ..., scale: Optional[Scale] = ...,
               float: bool = ..., input_bits: Optional[int] = ..., output_bits: Optional[int] = ...,
               name: Optional[str] = ..., crlf: bool = ..., decimal_separator: str = ...) -> str: ...
    def save(self, path: Path) -> None: ...

def design(kind: Kind, fs: int, f1: int, df: int, attenuation: int, f2: Optional[int] = None, *,
           window: Window = "auto", beta: Optional[float] = None, length: Length = "odd",
           shortest: bool = False, bits: Optional[int] = None,
           scale: Optional[Scale] = None) -> Design: ...
def load(path: Path) -> Design: ...
def measure(taps: npt.ArrayLike, kind: Kind, fs: int, f1: int, df: int, attenuation: int,
            f2: Optional[int] = None, *, bits: Optional[int] = None,
            scale: Optional[Scale] = None) -> dict[str, Optional[float]]: ...
def filter(design_or_taps: Union[Design, npt.ArrayLike], x: npt.ArrayLike, *,
           align: bool = False, bits: Optional[int] = None, scale: Optional[Scale] = None,
           input_bits: int = 16, output_bits: Optional[int] = None) -> np.ndarray: ...
