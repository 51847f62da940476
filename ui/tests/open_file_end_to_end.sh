#!/usr/bin/env bash
# The real program under Xvfb started with a design file, as a file manager
# starts it: it opens at step 5 with the file's design (the shortest design
# of a low-pass asked for 53 dB, an adjustable Kaiser window), and Copy to
# Clipboard puts on the X clipboard, byte for byte, korvena-report's CR LF
# report of the same file.
# Usage: open_file_end_to_end.sh KORVENA KORVENA_REPORT
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  for tool in xvfb-run xdotool xclip; do
    command -v "$tool" >/dev/null || {
      echo "$tool is missing: run scripts/install-deps.sh --test" >&2
      exit 1
    }
  done
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inside "$@"
fi
shift
korvena=$1
report_tool=$2

export LC_ALL=C.UTF-8  # decimal separator "."
unset QT_QPA_PLATFORM  # the real X11 platform
work=$(mktemp -d)
"$report_tool" --kind lp --fs 8000 --f1 1500 --df 500 --att 53 --meet --format korvena \
  --output "$work/lp53.korvena"
"$report_tool" --design "$work/lp53.korvena" --crlf >"$work/expected"
grep -q "Kaizer, beta" "$work/expected" || { echo "the file's design is not the Kaiser one" >&2; exit 1; }

"$korvena" "$work/lp53.korvena" &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

window=$(xdotool search --sync --onlyvisible --name '^Korvena v1\.0$' | head -n 1)
copy=($((144 + 146 + 60)) $((32 + 155 + 11)))  # btnCopy: 146, 155 in boxKorak5
xdotool mousemove --window "$window" "${copy[@]}" click 1
for _ in $(seq 100); do
  if xclip -selection clipboard -o >"$work/clipboard" 2>/dev/null &&
    cmp -s "$work/expected" "$work/clipboard"; then
    break
  fi
  sleep 0.2
done
if ! cmp "$work/expected" "$work/clipboard"; then
  diff <(od -c "$work/expected" | head -n 40) <(od -c "$work/clipboard" | head -n 40) >&2
  exit 1
fi
echo "korvena FILE: step 5 with the file's design; the clipboard holds korvena-report --design FILE --crlf ($(grep -c $'\r$' "$work/clipboard") lines)"
