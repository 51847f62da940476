#!/usr/bin/env bash
# The FPGA files korvena-report writes, as the tools that take them read
# them: for a table of designs, word lengths and scalings
# - the integers of the .coe file are the CSV's values times 2^(B-1+k),
#   rounded halves away from zero, one a line after radix=10; and coefdata=,
#   a comma after each but the last, which ends with ";";
# - srec_cat reads the .mif back to the same integers, B bits each;
# - ghdl analyses the VHDL package with its warnings on and gives none, and
#   a design unit using it elaborates and prints the same integers;
# - Icarus Verilog loads the $readmemh file into B-bit words and prints the
#   same integers.
# Usage: fpga_files_test.sh KORVENA_REPORT
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$*" >&2
  exit 1
}

# design | bits | scale
cases=(
  "--kind bs --fs 8000 --f1 1500 --f2 2500 --df 500 --att 80|16|pow2"
  "--kind lp --fs 8000 --f1 1500 --df 500 --att 50|12|pow2"
  "--kind lp --fs 8000 --f1 1500 --df 500 --att 50|12|none"
  "--kind hp --fs 8000 --f1 1500 --df 500 --att 30|2|pow2"
  "--kind bp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 60|32|pow2"
  "--kind lp --fs 8000 --f1 1750 --df 500 --att 20|7|pow2"
  "--kind lp --fs 1000 --f1 100 --df 100 --att 20|24|none"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r design bits scale <<<"$entry"
  what="$design --bits $bits --scale $scale"
  for format in coe mif vhdl memh; do
    # shellcheck disable=SC2086
    "$tool" $design --format $format --bits "$bits" --scale "$scale" --output "$work/taps.$format"
  done
  # shellcheck disable=SC2086
  "$tool" $design --format csv | tail -n +2 | cut -d, -f2 >"$work/values"
  count=$(wc -l <"$work/values")
  shift_k=$(sed -n 's/.*pomak k = \([0-9]*\):.*/\1/p' "$work/taps.coe")
  [[ -n $shift_k ]] || fail "$what: the .coe file does not state the shift"
  grep -q "^  constant KORVENA_FIR_SHIFT : natural := $shift_k;$" "$work/taps.vhdl" ||
    fail "$what: the VHDL package does not state the shift $shift_k"

  # The CSV's values in the word, rounded halves away from zero and
  # saturated: exact in awk's doubles, as the scale is a power of two.
  awk -v bits="$bits" -v k="$shift_k" '{
    scaled = $1 * 2 ^ (bits - 1 + k)
    r = scaled < 0 ? -int(-scaled + 0.5) : int(scaled + 0.5)
    top = 2 ^ (bits - 1)
    if (r > top - 1) r = top - 1
    if (r < -top) r = -top
    printf "%d\n", r
  }' "$work/values" >"$work/expected"

  # .coe: no comment or blank line between the header and the values.
  grep -v '^;' "$work/taps.coe" >"$work/coe"
  [[ $(sed -n 1p "$work/coe") == "radix=10;" && $(sed -n 2p "$work/coe") == "coefdata=" ]] ||
    fail "$what: the .coe file does not start with radix=10; coefdata="
  tail -n +3 "$work/coe" | head -n -1 | grep -qv '^-\?[0-9]*,$' &&
    fail "$what: a .coe value but the last does not end with a comma"
  tail -n 1 "$work/coe" | grep -q '^-\?[0-9]*;$' || fail "$what: the last .coe value does not end with ;"
  tail -n +3 "$work/coe" | tr -d ',;' >"$work/coe.values"
  cmp -s "$work/expected" "$work/coe.values" || {
    diff "$work/expected" "$work/coe.values" | head >&2
    fail "$what: the .coe integers are not the CSV's values in the word"
  }

  # .mif read by srec_cat: each word little-endian in ceil(B/8) bytes, sign
  # extended here from B bits.
  bytes=$(((bits + 7) / 8))
  srec_cat "$work/taps.mif" -Memory_Initialization_File -o "$work/taps.bin" -binary ||
    fail "$what: srec_cat does not read the .mif file"
  od -An -v -tu1 -w"$bytes" "$work/taps.bin" |
    awk -v bits="$bits" '{
      v = 0
      for (i = NF; i >= 1; --i) v = v * 256 + $i
      if (v >= 2 ^ (bits - 1)) v -= 2 ^ bits
      printf "%d\n", v
    }' >"$work/mif.values"
  cmp -s "$work/expected" "$work/mif.values" || {
    diff "$work/expected" "$work/mif.values" | head >&2
    fail "$what: srec_cat reads other integers from the .mif file"
  }

  # VHDL: analysed with the warnings on, and used by a test bench.
  mkdir -p "$work/ghdl"
  rm -f "$work/ghdl"/*
  ghdl -a --std=08 -Wunused -Wbody -Wspecs -Wdelayed-checks --workdir="$work/ghdl" "$work/taps.vhdl" 2>"$work/ghdl.log" ||
    fail "$what: ghdl does not analyse the VHDL package: $(cat "$work/ghdl.log")"
  [[ ! -s $work/ghdl.log ]] || fail "$what: ghdl warns: $(cat "$work/ghdl.log")"
  cat >"$work/bench.vhdl" <<'VHDL'
use std.textio.all;
use work.korvena_fir.all;
entity bench is
end entity bench;
architecture print of bench is
begin
  process
    variable text : line;
  begin
    for k in 0 to KORVENA_FIR_COUNT - 1 loop
      write(text, KORVENA_FIR_COEFFICIENTS(k));
      writeline(output, text);
    end loop;
    wait;
  end process;
end architecture print;
VHDL
  ghdl -a --std=08 --workdir="$work/ghdl" "$work/bench.vhdl"
  ghdl -e --std=08 --workdir="$work/ghdl" -o "$work/bench" bench
  (cd "$work" && ghdl -r --std=08 --workdir="$work/ghdl" bench) >"$work/vhdl.values" ||
    (cd "$work" && ./bench) >"$work/vhdl.values"
  cmp -s "$work/expected" "$work/vhdl.values" || {
    diff "$work/expected" "$work/vhdl.values" | head >&2
    fail "$what: the VHDL package holds other integers"
  }

  # $readmemh read by Icarus Verilog into B-bit words.
  cat >"$work/bench.v" <<VERILOG
module bench;
  reg [$bits - 1:0] taps [0:$count - 1];
  integer k;
  initial begin
    \$readmemh("$work/taps.memh", taps);
    for (k = 0; k < $count; k = k + 1) \$display("%0d", \$signed(taps[k]));
    \$finish;
  end
endmodule
VERILOG
  iverilog -o "$work/bench.vvp" "$work/bench.v"
  vvp -n "$work/bench.vvp" | grep -v '^VCD\|\$finish' >"$work/memh.values"
  cmp -s "$work/expected" "$work/memh.values" || {
    diff "$work/expected" "$work/memh.values" | head >&2
    fail "$what: Icarus Verilog reads other integers from the \$readmemh file"
  }
done
echo "FPGA files: ${#cases[@]} designs, words and scalings: .coe, .mif (srec_cat), VHDL (ghdl) and \$readmemh (Icarus Verilog) hold the CSV's values in the word"
