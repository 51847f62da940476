#!/bin/bash
# The lab report in HTML as a parser reads it, and, with "browser", as
# Chromium draws it.
# lab_report_html_test.sh KORVENA-REPORT CHECKS-FOLDER [browser]
set -euo pipefail
tool=$1
checks=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ ${3:-} == browser ]]; then
  browser=$(command -v chromium || true)
  [[ -n $browser ]] || { echo "chromium is not installed: skipped"; exit 77; }
  "$tool" --kind bp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 60 --format html \
    --output "$work/lab.html"
  # Its profile in the work folder, and no need of /dev/shm (a chroot or a
  # container may lack it).
  "$browser" --headless --no-sandbox --disable-gpu --disable-dev-shm-usage \
    --user-data-dir="$work/profile" --screenshot="$work/lab.png" \
    --window-size=1000,1400 "file://$work/lab.html" 2>/dev/null
  python3 "$checks/png_check.py" "$work/lab.png"
  exit 0
fi

# Every coefficient listed (and the response drawn point by point; Kaiser's
# formula below 50 dB raises to a power); past
# 10000 the first and last 100 and the outline of the response.
designs=(
  "--kind lp --fs 8000 --f1 1500 --df 500 --att 50"
  "--kind bs --fs 48000 --f1 6000 --f2 9000 --df 1000 --att 45 --window kaiser"
  "--kind bp --fs 8000 --f1 1500 --f2 2500 --df 1 --att 50"
)
for design in "${designs[@]}"; do
  read -ra args <<<"$design"
  "$tool" "${args[@]}" --decimal-separator , --format html >"$work/lab.html"
  "$tool" "${args[@]}" --decimal-separator , >"$work/report.txt"
  "$tool" "${args[@]}" --decimal-separator , --working >"$work/working.txt"
  python3 "$checks/lab_report_check.py" "$work/lab.html" "$work/report.txt" "$work/working.txt"
done
# The long design's file stays small: its plots are outlines.
size=$(stat -c %s "$work/lab.html")
((size < 200000)) || { echo "the long design's lab report is $size bytes" >&2; exit 1; }
grep -q 'class="outline"' "$work/lab.html"

# Text is escaped: a "<" for a separator is no tag.
"$tool" --kind lp --fs 8000 --f1 1500 --df 500 --att 50 --decimal-separator '<' --format html \
  >"$work/lab.html"
"$tool" --kind lp --fs 8000 --f1 1500 --df 500 --att 50 --decimal-separator '<' >"$work/report.txt"
"$tool" --kind lp --fs 8000 --f1 1500 --df 500 --att 50 --decimal-separator '<' --working \
  >"$work/working.txt"
python3 "$checks/lab_report_check.py" "$work/lab.html" "$work/report.txt" "$work/working.txt"
grep -q '0&lt;437500' "$work/lab.html"
echo "lab report HTML: ok"
