#!/usr/bin/env bash
# The Debian package as a user gets it: its file list, its dependencies, and
# its contents unpacked into a temporary folder, where the packaged
# korvena-report prints the default design as the build's does, the manual
# page renders, the validators accept the desktop entry and the metainfo, and
# the shared MIME database built from the package gives design files their
# type, which the desktop entry opens; and the Python package, where the
# module was built, imports and designs the default filter.
# Usage: package_test.sh PACKAGE.deb BUILD_KORVENA_REPORT
set -euo pipefail
package=$1
built_report=$2

fail() {
  echo "package: $*" >&2
  exit 1
}

expected_files=(
  ./usr/bin/korvena
  ./usr/bin/korvena-report
  ./usr/share/applications/korvena.desktop
  ./usr/share/icons/hicolor/scalable/apps/korvena.svg
  ./usr/share/man/man1/korvena-report.1.gz
  ./usr/share/mime/packages/korvena.xml
)
listing=$(dpkg-deb -c "$package" | awk '{print $NF}')
python=./usr/lib/python3/dist-packages/korvena
module=$(grep -x -- "$python/_korvena\.cpython-.*\.so" <<<"$listing" || true)
if [[ -n $module ]]; then
  expected_files+=("$python/__init__.py" "$python/__init__.pyi" "$python/py.typed" "$module")
fi
for file in "${expected_files[@]}"; do
  grep -qx -- "$file" <<<"$listing" || fail "$file is missing"
done
metainfo=$(grep -x -- './usr/share/metainfo/.*\.metainfo\.xml' <<<"$listing") ||
  fail "no metainfo file"
# Nothing but these, the metainfo and their folders.
others=$(grep -v -x -e './usr/\(.*/\)\?' "${expected_files[@]/#/-e}" -e "$metainfo" <<<"$listing" || true)
[[ -z "$others" ]] || fail "unexpected files: $others"

depends=$(dpkg-deb -f "$package" Depends)
for library in libqt6widgets6 libqt6svg6 libqt6charts6 libfftw3-double3 qt6-qpa-plugins \
  qt6-translations-l10n fonts-liberation libcairo2 fonts-dejavu-core; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$package" "$root"

args=(--kind lp --fs 8000 --f1 1500 --f2 2500 --df 500 --att 50 --decimal-separator .)
cmp <("$root/usr/bin/korvena-report" "${args[@]}") <("$built_report" "${args[@]}") ||
  fail "the packaged korvena-report prints another report"

zcat "$root/usr/share/man/man1/korvena-report.1.gz" >"$root/korvena-report.1"
warnings=$(groff -man -ww -z -K utf8 "$root/korvena-report.1" 2>&1)
[[ -z "$warnings" ]] || fail "manual page: $warnings"

desktop-file-validate "$root/usr/share/applications/korvena.desktop" ||
  fail "desktop-file-validate refuses the desktop entry"
grep -qx 'MimeType=application/x-korvena-design;' "$root/usr/share/applications/korvena.desktop" ||
  fail "the desktop entry does not open design files"
# The MIME database as update-mime-database builds it from the package.
mkdir -p "$root/mime/packages"
cp "$root/usr/share/mime/packages/korvena.xml" "$root/mime/packages/"
update-mime-database "$root/mime" 2>/dev/null ||
  fail "update-mime-database refuses usr/share/mime/packages/korvena.xml"
grep -qx '50:application/x-korvena-design:\*\.korvena' "$root/mime/globs2" ||
  fail "the MIME database does not give *.korvena its type: $(cat "$root/mime/globs2")"
appstreamcli validate --no-net "$root/${metainfo#./}" >/dev/null ||
  fail "appstreamcli refuses $metainfo: $(appstreamcli validate --no-net "$root/${metainfo#./}")"

if [[ -n $module ]]; then
  recommends=$(dpkg-deb -f "$package" Recommends)
  grep -q '\bpython3-numpy\b' <<<"$recommends" || fail "Recommends lacks python3-numpy: $recommends"
  count=$(PYTHONPATH="$root/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
    "import korvena; print(korvena.design('lp', 8000, 1500, 500, 50).count)") ||
    fail "the packaged korvena does not import"
  [[ $count == 53 ]] || fail "the packaged korvena designs $count taps, not 53"
fi

size=$(stat -c %s "$package")
echo "package $(basename "$package"): $size bytes, file list, dependencies, report, manual page," \
  "desktop entry, MIME type and metainfo as expected"
echo "Depends: $depends"
