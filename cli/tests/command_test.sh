#!/usr/bin/env bash
# korvena-report as a shell runs it: the default report on standard output,
# the exit status of malformed arguments, and writes to a full disk or a
# closed pipe.
# The manual page documents every option the help lists.
# Usage: command_test.sh KORVENA_REPORT TESTDATA MANUAL_PAGE
set -euo pipefail
tool=$1
data=$2
manual=$3
default=(--kind lp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 50)

"$tool" "${default[@]}" --decimal-separator . | cmp - "$data/reports/lowpass_hamming.txt"

status=0
"$tool" --kind xx 2>/dev/null || status=$?
[[ $status -eq 2 ]] || { echo "malformed arguments: exit $status, not 2" >&2; exit 1; }

# /dev/full refuses every write with ENOSPC: the help and a report of 571
# million lines both end at once with exit 3 and the reason.
if [[ -w /dev/full ]]; then
  for args in "--help" "--kind lp --fs 100000000 --f1 1500 --df 1 --att 80"; do
    status=0
    # shellcheck disable=SC2086
    message=$("$tool" $args 2>&1 >/dev/full) || status=$?
    [[ $status -eq 3 ]] || { echo "$args to a full disk: exit $status, not 3" >&2; exit 1; }
    expected="korvena-report: cannot write the output: No space left on device"
    [[ "$message" == "$expected" ]] || { echo "$args to a full disk: '$message'" >&2; exit 1; }
  done
fi
# A reader that stops reading (head) ends the report with exit 3 and the
# reason, as any failed write does, not by SIGPIPE (status 141) in silence.
piped_err=$(mktemp)
trap 'rm -f "$piped_err"' EXIT
set +e
"$tool" --kind lp --fs 100000000 --f1 1500 --df 1 --att 80 2>"$piped_err" | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
set -e
[[ $status -eq 3 ]] || { echo "a report to head: exit $status, not 3" >&2; exit 1; }
message=$(<"$piped_err")
expected="korvena-report: cannot write the output: Broken pipe"
[[ "$message" == "$expected" ]] || { echo "a report to head: '$message'" >&2; exit 1; }

# Work longer than about a second shows how far it is on a terminal's
# standard error, on one line rewritten in place and cleared at the end; a
# standard error that is no terminal gets nothing. script(1) gives the tool a
# terminal. 55 million lines take about two seconds.
long=(--kind lp --fs 100000000 --f1 1500 --df 6 --att 50 --output /dev/null)
shown=$(script -qec "$(printf '%q ' "$tool" "${long[@]}")" /dev/null)
[[ "$shown" == $'\r'"korvena-report: writing "*%* ]] || {
  echo "no progress on a terminal: $(od -c <<<"$shown" | head -n 3)" >&2
  exit 1
}
[[ "$shown" =~ $'\r'\ +$'\r'$ ]] || { echo "the progress line is not cleared" >&2; exit 1; }
quiet=$("$tool" "${long[@]}" 2>&1)
[[ -z "$quiet" ]] || { echo "progress without a terminal: $quiet" >&2; exit 1; }

# Options are written \-\-name in the manual page's roff.
for option in $("$tool" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "${option//-/\\-}" "$manual" || { echo "$manual lacks $option" >&2; exit 1; }
done

echo "korvena-report: report, usage status, full-disk failures, progress and manual page as expected"
