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
echo "C headers: ${#designs[@]} designs x 4 formats compile; the doubles read back exactly"
