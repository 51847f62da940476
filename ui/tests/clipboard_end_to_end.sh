#!/usr/bin/env bash
# The real program under Xvfb with a window manager (openbox) that frames its
# windows:
#   - a refused step 3 shows its message box with the frame, title bar
#     included, centred on the screen, and no minimise button asked for;
#   - the five steps with the default values and Copy to Clipboard put on the
#     X clipboard, byte for byte, korvena-report's CR LF report of the same
#     request; and so does a report of a million coefficients, whose text is
#     made when xclip asks for it;
#   - a word double-clicked in the report box is the X primary selection;
#   - started with a design file, it opens at step 5 with the file's design,
#     whose copy is korvena-report's of the same file.
# Usage: clipboard_end_to_end.sh KORVENA KORVENA_REPORT
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  for tool in xvfb-run xdotool xclip xwininfo xprop openbox; do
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
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The window manager is up once it has named itself on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
"$korvena" &
pid=$!
cleanup() {
  kill "$pid" "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

window=$(xdotool search --sync --onlyvisible --name '^Korvena v1\.0$' | head -n 1)
title=$(xdotool getwindowname "$window")
[[ "$title" == "Korvena v1.0" ]] || { echo "window title: $title" >&2; exit 1; }

# Positions inside the window's client area. The program takes the X events
# in the order they are sent, so a click or a key needs no wait of its own:
# only what the program shows is waited for, each time until it is there.
click() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
}
next=(376 243)                       # btnNaprijed: 336, 232, 81 x 22
f1=($((144 + 40 + 20)) $((32 + 40 + 11)))  # seF1: 40, 40 in boxKorak3 at 144, 32
df=($((144 + 40 + 20)) $((32 + 96 + 11)))  # seDF: 40, 96
fs=($((144 + 40 + 20)) $((32 + 152 + 11)))  # seFS: 40, 152
back=(296 243)                              # btnNazad: 256, 232, 79 x 22
copy=($((144 + 146 + 60)) $((32 + 155 + 11)))  # btnCopy: 146, 155 in boxKorak5
type_into() {  # x y text
  click "$1" "$2"
  xdotool key ctrl+a
  xdotool type "$3"
}
type_f1() { type_into "${f1[@]}" "$1"; }

# Step 3 refuses an f1 of 3600: the message box, titled "Korvena".
click "${next[@]}"
click "${next[@]}"
type_f1 3600
click "${next[@]}"
box=$(xdotool search --sync --onlyvisible --name '^Korvena$' | head -n 1)
# The window manager frames the box after it is mapped, and the box centres
# itself again once it knows its frame: wait until both have happened.
framed_and_centred() {
  local frame_id client_w client_h dx dy
  frame_id=$(xwininfo -children -id "$box" | awk '/Parent window id/ {print $4}')
  read -r x y w h < <(xwininfo -id "$frame_id" |
    awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
         /Width/ {w=$2} /Height/ {h=$2} END {print x, y, w, h}')
  read -r client_w client_h < <(xwininfo -id "$box" |
    awk '/Width/ {w=$2} /Height/ {h=$2} END {print w, h}')
  framed=$((w > client_w && h > client_h))
  # Twice the frame's centre against the screen's, 1024 x 768: off by a
  # pixel at most, from halving odd sizes.
  dx=$((2 * x + w - 1024))
  dy=$((2 * y + h - 768))
  ((framed && dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2))
}
for _ in $(seq 100); do
  framed_and_centred && break
  sleep 0.1
done
if ((!framed)); then
  echo "the window manager did not frame the message box" >&2
  exit 1
fi
if ! framed_and_centred; then
  echo "message box frame at $x,$y ${w}x$h is not centred on the screen" >&2
  exit 1
fi
# _MOTIF_WM_HINTS: flags, functions, decorations. Neither the minimise
# function (8) nor its button (32) is asked for.
read -r functions decorations < <(xprop -id "$box" _MOTIF_WM_HINTS |
  sed 's/.*= //; s/,//g' | awk '{print $2, $3}')
if ((functions & 8 || decorations & 32)); then
  echo "message box asks for a minimise button: _MOTIF_WM_HINTS $functions $decorations" >&2
  exit 1
fi
# Enter closes it: it has the focus.
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Korvena$' >/dev/null || break
  sleep 0.1
done
if xdotool search --onlyvisible --name '^Korvena$' >/dev/null; then
  echo "Enter did not close the message box" >&2
  exit 1
fi
echo "message box: frame ${w}x$h centred on the screen, nothing to minimise"

# Back to the default f1, on to step 5 and Copy to Clipboard.
type_f1 1500
click "${next[@]}"
click "${next[@]}"
click "${copy[@]}"

# The clipboard against korvena-report's CR LF report of the same request.
compare_clipboard() {  # korvena-report arguments
  "$report_tool" "$@" --crlf >"$work/expected"
  rm -f "$work/clipboard"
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
  lines=$(grep -c $'\r$' "$work/clipboard")
  echo "clipboard holds the report: $lines lines, each ended by CR LF"
}
compare_clipboard --kind lp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 50

# A word double-clicked in the report box is the X primary selection, as in
# any text box: the report's first line, "Specifikacije".
report=($((144 + 8 + 24)) $((32 + 24 + 9)))  # txtRjesenje: 8, 24 in boxKorak5
xdotool mousemove --window "$window" "${report[@]}" click --repeat 2 --delay 80 1
primary=""
for _ in $(seq 50); do
  primary=$(xclip -selection primary -o 2>/dev/null || true)
  [[ $primary == "Specifikacije" ]] && break
  sleep 0.1
done
if [[ $primary != "Specifikacije" ]]; then
  echo "the primary selection holds '$primary', not the word double-clicked" >&2
  exit 1
fi
echo "primary selection: the word double-clicked in the report box"

# Back to step 3 for a sampling frequency of 30303030 Hz and a transition of
# 100 Hz: Hamming, N = Trunc(3.3 * 30303030 / 100 + 1) = 1000001.
click "${back[@]}"
click "${back[@]}"
type_into "${fs[@]}" 30303030
type_into "${df[@]}" 100
click "${next[@]}"
click "${next[@]}"
click "${copy[@]}"
compare_clipboard --kind lp --fs 30303030 --f1 1500 --f2 2500 --df 100 --att 50

# Started with a design file, as a file manager starts it: step 5 with the
# file's design (the shortest design of a low-pass asked for 53 dB, an
# adjustable Kaiser window), whose copy is korvena-report's of the same file.
"$report_tool" --kind lp --fs 8000 --f1 1500 --df 500 --att 53 --meet --format korvena \
  --output "$work/lp53.korvena"
kill "$pid"
wait "$pid" 2>/dev/null || true
"$korvena" "$work/lp53.korvena" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Korvena v1\.0$' | head -n 1)
click "${copy[@]}"
compare_clipboard --design "$work/lp53.korvena"
grep -q "Kaizer, beta" "$work/clipboard" || {
  echo "korvena FILE shows another design than the file's" >&2
  exit 1
}
