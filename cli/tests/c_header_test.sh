#!/usr/bin/env bash
# The C headers korvena-report writes, as a C compiler reads them: for the
# four worked designs every header (double, float, Q15, Q31) compiles with a
# small C file that uses it, warnings as errors; and a program built on the
# double header prints every tap with %.17g exactly as the CSV export has it,
# so the compiler reads back the design's doubles.
# Usage: c_header_test.sh KORVENA_REPORT
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/use.c" <<'C'
#include <stdio.h>
#include "filter.h"

int main(void) {
  int k;
  for (k = 0; k < KORVENA_FIR_TAPS; ++k) printf(PRINT "\n", (TYPE)korvena_fir[k]);
  return 0;
}
C

designs=(
  "--kind lp --fs 8000 --f1 1500 --df 500 --att 50"
  "--kind bp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 60"
  "--kind bs --fs 8000 --f1 1500 --f2 2500 --df 500 --att 80"
  "--kind hp --fs 8000 --f1 1500 --df 500 --att 30"
)
for design in "${designs[@]}"; do
  for format in "c" "c --float" "q15" "q31"; do
    # shellcheck disable=SC2086
    "$tool" $design --format $format --output "$work/filter.h"
    case $format in
      c) print='"%.17g"' type=double ;;
      "c --float") print='"%.9g"' type=double ;;
      q15) print='"%d"' type=int ;;
      q31) print='"%ld"' type=long ;;
    esac
    if ! cc -std=c99 -Wall -Wextra -pedantic -Werror "-DPRINT=$print" "-DTYPE=$type" -I"$work" \
      -o "$work/use" "$work/use.c" 2>"$work/errors"; then
      echo "$design --format $format does not compile:" >&2
      cat "$work/errors" >&2
      exit 1
    fi
    if [[ $format == c ]]; then
      # shellcheck disable=SC2086
      "$tool" $design --format csv | tail -n +2 | cut -d, -f2 >"$work/expected"
      "$work/use" >"$work/printed"
      cmp -s "$work/expected" "$work/printed" || {
        echo "$design: the compiled taps differ from the design's" >&2
        diff "$work/expected" "$work/printed" | head >&2
        exit 1
      }
    fi
  done
done
# The Q15 and Q31 headers after CMSIS-DSP's header, under each include guard
# its versions have used for the header that gives q15_t and q31_t, and two
# filters' headers in one file: strict C99 refuses a typedef given twice. The
# fixture mimics that header; it is no part of CMSIS-DSP.
design="--kind lp --fs 8000 --f1 1500 --df 500 --att 50"
# shellcheck disable=SC2086
"$tool" $design --format q15 --output "$work/q15.h"
# shellcheck disable=SC2086
"$tool" $design --format q31 --output "$work/q31.h"
# The same headers as another filter's, under names of their own.
for format in q15 q31; do
  sed 's/KORVENA_FIR_H/OTHER_FIR_H/; s/KORVENA_FIR_TAPS/OTHER_FIR_TAPS/g; s/korvena_fir/other_fir/' \
    "$work/$format.h" >"$work/other_$format.h"
done
# strict NAME INCLUDES ARRAYS...: a file of INCLUDES (names, in order) that
# uses ARRAYS compiles in strict C99.
strict() {
  local name=$1 include array
  shift
  {
    for include in $1; do printf '#include "%s"\n' "$include"; done
    printf 'int main(void) {\n  long sum = 0;\n'
    shift
    for array in "$@"; do printf '  sum += %s[0];\n' "$array"; done
    printf '  return (int)(sum %% 2);\n}\n'
  } >"$work/strict.c"
  if ! cc -std=c99 -pedantic-errors -Wall -Wextra -Werror -I"$work" -o "$work/strict" \
    "$work/strict.c" 2>"$work/errors"; then
    echo "$name does not compile:" >&2
    cat "$work/errors" >&2
    exit 1
  fi
}
for guard in ARM_MATH_TYPES_H_ _ARM_MATH_TYPES_H ARM_MATH_H _ARM_MATH_H; do
  cat >"$work/cmsis_like.h" <<C
#ifndef $guard
#define $guard
#include <stdint.h>
typedef int8_t q7_t;
typedef int16_t q15_t;
typedef int32_t q31_t;
typedef int64_t q63_t;
#endif
C
  for format in q15 q31; do
    strict "$format after a header guarded by $guard" "cmsis_like.h $format.h" korvena_fir
  done
done
for format in q15 q31; do
  strict "$format alone" "$format.h" korvena_fir
  strict "two $format filters" "$format.h other_$format.h" korvena_fir other_fir
done
strict "a q15 and a q31 filter" "q15.h other_q31.h" korvena_fir other_fir

echo "C headers: ${#designs[@]} designs x 4 formats compile; the doubles read back exactly;" \
  "Q15 and Q31 after a CMSIS-like header and beside each other in strict C99"
