#!/bin/bash
# The lab report as a PDF, as poppler's tools read it: A4, every font
# embedded, the report's lines and the working's letters intact as text, a
# page number on each page, every coefficient of a long design; and a clear
# refusal where no font is found.
# lab_report_pdf_test.sh KORVENA-REPORT
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

# N from the formula is even and raised: the working says "povećan".
design=(--kind lp --fs 8000 --f1 1500 --df 400 --att 50)
"$tool" "${design[@]}" --format pdf --decimal-separator , | cat >"$work/lab.pdf"
"$tool" "${design[@]}" --decimal-separator , >"$work/report.txt"
pdfinfo "$work/lab.pdf" >"$work/info.txt"
grep -q '^Page size: *595.28 x 841.89 pts (A4)' "$work/info.txt" || fail "not A4: $(cat "$work/info.txt")"
grep -q '^Title: *Laboratorijski izvještaj' "$work/info.txt" || fail "no title"
grep -q '^Creator: *Korvena$' "$work/info.txt" || fail "no creator"
pages=$(sed -n 's/^Pages: *//p' "$work/info.txt")
pdffonts "$work/lab.pdf" | tail -n +3 >"$work/fonts.txt"
[[ -s $work/fonts.txt ]] || fail "no fonts"
# The fifth column is "emb".
awk '$(NF-4) != "yes" { bad = 1; print "not embedded: " $0 } END { exit bad }' \
  "$work/fonts.txt" >&2 || fail "a font is not embedded"
pdftotext -layout "$work/lab.pdf" "$work/lab.txt"
while IFS= read -r line; do
  grep -qF -- "$line" "$work/lab.txt" || fail "the PDF lacks the line '$line'"
done < <(grep -E 'Tip filtera|Granično f1|Slabljenje|h\[0\] |h\[33\] ' "$work/report.txt" |
  sed 's/^ *//; s/  */ /g')
for word in Granično povećan središnji Traženo Kašnjenje 'π' '·' '→' '…' '−'; do
  grep -qF -- "$word" "$work/lab.txt" || fail "the PDF's text lacks '$word'"
done
# Kaiser's window: its formula's letters.
"$tool" "${design[@]}" --window kaiser --beta 5 --format pdf | pdftotext - "$work/kaiser.txt"
for word in 'β = 5' '√(1 − (2d/(N − 1))²)' '≥'; do
  grep -qF -- "$word" "$work/kaiser.txt" || fail "the Kaiser PDF's text lacks '$word'"
done
for ((page = 1; page <= pages; page++)); do
  pdftotext -f $page -l $page "$work/lab.pdf" - | grep -q "Stranica $page od $pages" ||
    fail "page $page has no number"
done

# A long design: every coefficient, over many pages.
long=(--kind bp --fs 8000 --f1 1500 --f2 2500 --df 1 --att 50)
"$tool" "${long[@]}" --format pdf --output "$work/long.pdf"
pages=$(pdfinfo "$work/long.pdf" | sed -n 's/^Pages: *//p')
((pages > 100)) || fail "the long design's PDF has $pages pages"
"$tool" "${long[@]}" --decimal-separator . | grep -E '^ *h\[ *[0-9]+\] *=' |
  sed 's/^ *//; s/  */ /g' >"$work/taps.txt"
pdftotext -raw "$work/long.pdf" - | grep -oE 'h\[[0-9]+\] = [-+][0-9.]+' |
  tail -n "$(wc -l <"$work/taps.txt")" >"$work/listed.txt"
cmp -s "$work/taps.txt" "$work/listed.txt" || fail "the long design's coefficients differ"

# No font: a message and exit status 1, no file, no crash.
cat >"$work/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>CACHE</cachedir></fontconfig>
CONF
sed -i "s|CACHE|$work/cache|" "$work/fonts.conf"
status=0
FONTCONFIG_FILE="$work/fonts.conf" "$tool" "${design[@]}" --format pdf --output "$work/none.pdf" \
  2>"$work/err.txt" || status=$?
((status == 1)) || fail "without fonts the exit status is $status"
grep -q 'nije pronađen font DejaVu Sans' "$work/err.txt" || fail "without fonts: $(cat "$work/err.txt")"
[[ ! -e $work/none.pdf ]] || fail "without fonts a file was written"
echo "lab report PDF: ok"
