#!/usr/bin/env bash
# The real program under Xvfb: click through the five steps with the default
# values, press Copy to Clipboard, and compare the X clipboard byte for byte
# with korvena-report's CR LF report of the same request.
# Usage: clipboard_end_to_end.sh KORVENA KORVENA_REPORT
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
"$korvena" &
pid=$!
cleanup() {
  kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

window=$(xdotool search --sync --onlyvisible --name '^Korvena v1\.0$' | head -n 1)
title=$(xdotool getwindowname "$window")
[[ "$title" == "Korvena v1.0" ]] || { echo "window title: $title" >&2; exit 1; }

# Positions inside the window's client area.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}
next=(376 243)                      # btnNaprijed: 336, 232, 81 x 22
copy=$((144 + 146 + 60))            # btnCopy: 146, 155 in boxKorak5 at 144, 32
for _ in 1 2 3 4; do click "${next[@]}"; done
click "$copy" $((32 + 155 + 11))

"$report_tool" --kind lp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 50 --crlf >"$work/expected"
for _ in $(seq 50); do
  if xclip -selection clipboard -o >"$work/clipboard" 2>/dev/null && [[ -s "$work/clipboard" ]]; then
    break
  fi
  sleep 0.1
done

if ! cmp "$work/expected" "$work/clipboard"; then
  diff <(od -c "$work/expected") <(od -c "$work/clipboard") | head -n 20 >&2
  exit 1
fi
lines=$(grep -c $'\r$' "$work/clipboard")
echo "clipboard holds the report: $lines lines, each ended by CR LF"
