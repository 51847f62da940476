#!/usr/bin/env bash
# The FPGA core and its benches as the tools read them, for a table of
# designs (the four kinds, taps given, a design file, even N) and words:
# - every file is plain ASCII, and its header states N, B, shift, X, W,
#   the accumulator, L and the multipliers, at most ceil(N/2) of them;
# - ghdl analyses the VHDL core with its warnings on and says nothing, and
#   its bench PASSes, having checked at least N outputs;
# - Icarus Verilog compiles the Verilog core with -Wall and says nothing,
#   and its bench PASSes likewise;
# - Verilator lints the core, saved as IDENT.v, with -Wall and says nothing,
#   and the core holds no lint_off;
# - yosys synthesises it with no latch or loop (check -assert), and counts
#   no more multipliers than the header states, nor does ghdl --synth;
# - with one coefficient of the core changed, both benches FAIL.
# Then two cores and two C headers of two names live in one project, and the
# VHDL package of the integers reads as VHDL-93.
# Usage: fpga_core_test.sh KORVENA_REPORT
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$*" >&2
  exit 1
}

# Every warning ghdl 2 has, and ghdl's analysis that must print nothing.
ghdl_warnings=(-Wbinding -Wreserved -Wlibrary -Wvital-generic -Wdelayed-checks -Wbody -Wspecs
  -Wuniversal -Wport-bounds -Wruntime-error -Wdelta-cycle -Wshared -Whide -Wunused -Wothers
  -Wpure -Wanalyze-assert -Wattribute -Wuseless -Wmissing-xref -Wdefault-binding
  -Wnested-comment -Wdirective -Wparenthesis -Wstatic)
analyse_quietly() { # what workdir file
  local said
  said=$(ghdl -a --std=08 "${ghdl_warnings[@]}" --workdir="$2" "$3" 2>&1) ||
    fail "$1: ghdl does not analyse $3: $said"
  [[ -z $said ]] || fail "$1: ghdl says of $3: $said"
}

# A filter of 31 antisymmetric taps, as another tool would give it.
awk 'BEGIN {
  for (k = 0; k < 31; ++k) {
    d = k - 15
    printf "%.17g\n", d == 0 ? 0 : (d % 2 ? -0.3 : 0.3) / d * (0.54 + 0.46 * cos(2 * 3.141592653589793 * d / 31))
  }
}' >"$work/differentiator.txt"
# A design file of an even low-pass and its word.
"$tool" --kind lp --fs 8000 --f1 1500 --df 900 --att 30 --keep-even --format korvena --bits 14 \
  --output "$work/even.korvena"

# name | design | words
cases=(
  "lp_equal|--kind lp --fs 8000 --f1 1500 --df 1000 --att 40|--bits 12 --input-bits 12 --output-bits 12"
  "hp_below|--kind hp --fs 8000 --f1 2500 --df 1000 --att 50|--bits 8 --input-bits 16 --output-bits 8"
  "bp_above|--kind bp --fs 8000 --f1 1500 --f2 2500 --df 1000 --att 60|--bits 24 --input-bits 16 --output-bits 24"
  "bs_unscaled|--kind bs --fs 8000 --f1 1500 --f2 2500 --df 1000 --att 30|--bits 16 --scale none --input-bits 10 --output-bits 20"
  "kaiser|--kind lp --fs 8000 --f1 1000 --df 1500 --att 70 --window kaiser|--bits 18 --input-bits 14"
  "differentiator|--kind hp --fs 8000 --f1 1500 --df 500 --att 30 --taps $work/differentiator.txt|--bits 10 --output-bits 12"
  "even_design|--design $work/even.korvena|--input-bits 12 --output-bits 16"
  "widest|--kind lp --fs 8000 --f1 2000 --df 2000 --att 20|--bits 32 --scale none --input-bits 32 --output-bits 64"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name design words <<<"$entry"
  what="$name ($design $words)"
  dir="$work/$name"
  mkdir -p "$dir/ghdl"
  for format in vhdl-fir vhdl-fir-bench verilog-fir verilog-fir-bench; do
    case $format in
      vhdl-fir) file=$name.vhd ;;
      vhdl-fir-bench) file=${name}_tb.vhd ;;
      verilog-fir) file=$name.v ;;
      verilog-fir-bench) file=${name}_tb.v ;;
    esac
    # shellcheck disable=SC2086
    "$tool" $design --format $format $words --name "$name" --output "$dir/$file"
    ! LC_ALL=C grep -q '[^ -~]' "$dir/$file" || fail "$what: $file is not plain ASCII"
  done

  # The header's numbers.
  declare -A stated=()
  for key in N B shift X W accumulator L multipliers; do
    stated[$key]=$(sed -n "s/^-- $key = \([0-9]*\)$/\1/p" "$dir/$name.vhd")
    [[ -n ${stated[$key]} ]] || fail "$what: the header does not state $key"
    grep -qx "// $key = ${stated[$key]}" "$dir/$name.v" ||
      fail "$what: the Verilog header does not state $key = ${stated[$key]}"
  done
  n=${stated[N]}
  ((stated[multipliers] <= (n + 1) / 2)) || fail "$what: ${stated[multipliers]} multipliers for $n taps"

  # VHDL: analysed in silence, the bench elaborated and run.
  analyse_quietly "$what" "$dir/ghdl" "$dir/$name.vhd"
  analyse_quietly "$what" "$dir/ghdl" "$dir/${name}_tb.vhd"
  ghdl -e --std=08 --workdir="$dir/ghdl" -o "$dir/bench" "${name}_tb"
  passed=$(cd "$dir" && ghdl -r --std=08 --workdir="$dir/ghdl" "${name}_tb") ||
    fail "$what: the VHDL bench fails: $passed"
  checked=$(sed -n "s/^PASS $name: \([0-9]*\) izlaza provjereno u [0-9]* taktova$/\1/p" <<<"$passed")
  [[ -n $checked ]] && ((checked >= n)) || fail "$what: the VHDL bench says: $passed"
  vhdl_pass=$passed

  # Verilog: the core compiled in silence, the bench compiled and run.
  said=$(iverilog -g2005 -Wall -o "$dir/core.vvp" "$dir/$name.v" 2>&1) ||
    fail "$what: Icarus Verilog does not compile the core: $said"
  [[ -z $said ]] || fail "$what: Icarus Verilog says of the core: $said"
  iverilog -g2005 -o "$dir/bench.vvp" "$dir/${name}_tb.v" "$dir/$name.v"
  passed=$(vvp -n "$dir/bench.vvp") || fail "$what: the Verilog bench fails: $passed"
  grep -qx "PASS $name: $checked izlaza provjereno u [0-9]* taktova" <<<"$passed" ||
    fail "$what: the Verilog bench says: $passed"

  # Verilator's lint, and yosys.
  ! grep -qi 'lint_off' "$dir/$name.v" || fail "$what: the core turns Verilator's lint off"
  said=$(cd "$dir" && verilator --lint-only -Wall "$name.v" 2>&1) ||
    fail "$what: Verilator: $said"
  [[ -z $said ]] || fail "$what: Verilator says: $said"
  yosys -q -p "read_verilog $dir/$name.v; synth -top $name; check -assert" >"$dir/yosys.log" 2>&1 ||
    fail "$what: yosys: $(tail -5 "$dir/yosys.log")"
  multipliers=$(yosys -p "read_verilog $dir/$name.v; hierarchy -top $name; proc; opt; stat" |
    sed -n 's/^ *\$mul *\([0-9]*\)$/\1/p' | tail -1)
  ((${multipliers:-0} <= stated[multipliers])) ||
    fail "$what: yosys counts $multipliers multipliers, the header ${stated[multipliers]}"
  multiplied=$(ghdl --synth --std=08 --workdir="$dir/ghdl" "$name" 2>/dev/null | grep -c ' \* ' || true)
  ((multiplied <= stated[multipliers])) ||
    fail "$what: ghdl --synth makes $multiplied multiplications, the header ${stated[multipliers]}"

  # The largest coefficient negated: both benches must fail, and say where.
  # (A change in its last bit alone may not show: the output is at the
  # input's scale, s = B - 1 + shift bits above the coefficients'.)
  line=$(grep -n -o 'to_signed(-\?[0-9]*, ' "$dir/$name.vhd" | tr -d '(,-' | sed 's/to_signed//; s/ *$//' |
    sort -t: -k2,2n | tail -1 | cut -d: -f1)
  sed -i "${line}s/to_signed(\(-\?[0-9]*\), /to_signed(-(\1), /" "$dir/$name.vhd"
  line=$(grep -n -o "COEFFICIENT_[0-9]* = -\?[0-9]*'sd[0-9]*;" "$dir/$name.v" | sed "s/:.*'sd/:/; s/;//" |
    sort -t: -k2,2n | tail -1 | cut -d: -f1)
  sed -i "${line}s/ = \(-\?[0-9]*'sd[0-9]*\);/ = -(\1);/" "$dir/$name.v"
  grep -q 'to_signed(-(-\?[0-9]*), ' "$dir/$name.vhd" && grep -q "COEFFICIENT_[0-9]* = -(.*);" "$dir/$name.v" ||
    fail "$what: no coefficient to change"
  ghdl -a --std=08 --workdir="$dir/ghdl" "$dir/$name.vhd" "$dir/${name}_tb.vhd"
  ghdl -e --std=08 --workdir="$dir/ghdl" -o "$dir/bench" "${name}_tb"
  if said=$(cd "$dir" && ghdl -r --std=08 --workdir="$dir/ghdl" "${name}_tb" 2>&1); then
    fail "$what: the VHDL bench passes a changed coefficient: $said"
  fi
  grep -q 'FAIL: izlaz [0-9]* (takt [0-9]*): dobijeno -\?[0-9x]*[0-9A-F]*, ocekivano' <<<"$said" ||
    fail "$what: the VHDL bench fails without saying where: $said"
  iverilog -g2005 -o "$dir/bench.vvp" "$dir/${name}_tb.v" "$dir/$name.v"
  if said=$(vvp -n "$dir/bench.vvp" 2>&1); then
    fail "$what: the Verilog bench passes a changed coefficient: $said"
  fi
  grep -q 'FAIL: izlaz [0-9]* (takt [0-9]*): dobijeno -\?[0-9]*, ocekivano' <<<"$said" ||
    fail "$what: the Verilog bench fails without saying where: $said"
  echo "$name: N $n, ${stated[multipliers]} multipliers, A ${stated[accumulator]}: $vhdl_pass"
done

# Two filters of two names in one project: both cores in one library and
# one compilation, both C headers in one file.
both="$work/both"
mkdir -p "$both/ghdl"
for name in lowpass highpass; do
  kind=${name%pass}
  kind=${kind:0:1}p
  "$tool" --kind "$kind" --fs 8000 --f1 1500 --df 1000 --att 40 --format vhdl-fir --name $name \
    --output "$both/$name.vhd"
  "$tool" --kind "$kind" --fs 8000 --f1 1500 --df 1000 --att 40 --format verilog-fir --name $name \
    --output "$both/$name.v"
  "$tool" --kind "$kind" --fs 8000 --f1 1500 --df 1000 --att 40 --format q15 --name $name \
    --output "$both/$name.h"
  analyse_quietly "two cores" "$both/ghdl" "$both/$name.vhd"
done
cat >"$both/both.vhd" <<'VHDL'
library ieee;
use ieee.std_logic_1164.all;
entity both is
  port (clk, rst, in_valid : in std_logic; in_sample : in std_logic_vector(15 downto 0);
        low_valid, high_valid : out std_logic; low, high : out std_logic_vector(15 downto 0));
end entity both;
architecture two of both is
begin
  low_pass : entity work.lowpass port map (clk, rst, in_valid, in_sample, low_valid, low);
  high_pass : entity work.highpass port map (clk, rst, in_valid, in_sample, high_valid, high);
end architecture two;
VHDL
ghdl -a --std=08 --workdir="$both/ghdl" "$both/both.vhd"
ghdl -e --std=08 --workdir="$both/ghdl" -o "$both/both" both || fail "two VHDL cores do not elaborate together"
iverilog -g2005 -Wall -o "$both/both.vvp" "$both/lowpass.v" "$both/highpass.v" ||
  fail "two Verilog cores do not compile together"
cat >"$both/both.c" <<'C'
#include "lowpass.h"
#include "highpass.h"
int main(void) { return LOWPASS_TAPS + HIGHPASS_TAPS > 0 && lowpass[0] + highpass[0] != 12345 ? 0 : 1; }
C
gcc -std=c99 -Wall -Werror -I"$both" -o "$both/both" "$both/both.c" && "$both/both" ||
  fail "two C headers of two names do not compile together"

# The VHDL package, plain ASCII now, reads as VHDL-93.
"$tool" --kind lp --fs 8000 --f1 1500 --df 500 --att 50 --format vhdl --output "$work/package.vhd"
mkdir -p "$work/ghdl93"
ghdl -a --std=93 --workdir="$work/ghdl93" "$work/package.vhd" || fail "ghdl --std=93 refuses the VHDL package"
echo "FPGA core: ${#cases[@]} designs and words: ghdl and Icarus Verilog benches PASS and catch a changed coefficient, Verilator and yosys clean; two names live in one project"
