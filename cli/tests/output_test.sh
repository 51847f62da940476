#!/usr/bin/env bash
# korvena-report --output as a shell uses it. A regular file is replaced and
# keeps its mode; a link's target is replaced and the link stays; a FIFO, a
# device and /dev/stdout are written straight through. A write that fails
# (a file size limit, a missing folder, a read-only file, a full device) exits
# 3 with the reason and leaves the old file as it was; a file in a read-only
# folder is written in place; stale temporaries go; and SIGTERM, SIGINT or
# SIGHUP mid-write end the tool by that signal with no temporary left.
# Usage: output_test.sh KORVENA_REPORT
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"  # the read-only case runs the tool as another user
umask 022

fail() {
  echo "output: $*" >&2
  exit 1
}

design=(--kind lp --fs 8000 --f1 1500 --df 500 --att 50 --decimal-separator .)
"$tool" "${design[@]}" >"$work/expected"

# holds FOLDER NAME...: the folder holds these names and nothing else, no
# temporary among them.
holds() {
  local folder=$1 listing
  shift
  listing=$(ls -A "$folder" | sort)
  [[ "$listing" == "$(printf '%s\n' "$@" | sort)" ]] || fail "$folder holds: $listing"
}

# written CASE PATH END MODE: --output PATH exits 0, and END (PATH with its
# links followed) holds the report with mode MODE.
written() {
  local status=0
  "$tool" "${design[@]}" --output "$2" || status=$?
  [[ $status -eq 0 ]] || fail "$1: exit $status"
  cmp -s "$3" "$work/expected" || fail "$1: $3 does not hold the report"
  [[ $(stat -c %a "$3") == "$4" ]] || fail "$1: mode $(stat -c %a "$3"), not $4"
}

# refused CASE PATH REASON COMMAND...: COMMAND (the tool with its arguments,
# perhaps behind another command) given --output PATH exits 3 with the reason.
refused() {
  local name=$1 path=$2 reason=$3 status=0 message
  shift 3
  message=$("$@" --output "$path" 2>&1 >/dev/null) || status=$?
  [[ $status -eq 3 ]] || fail "$name: exit $status, not 3 ($message)"
  [[ "$message" == "korvena-report: cannot write $path: $reason" ]] || fail "$name: '$message'"
}

folder() {
  mkdir "$work/$1"
  echo "$work/$1"
}

d=$(folder private)
echo old >"$d/f"
chmod 600 "$d/f"
written "private file" "$d/f" "$d/f" 600
holds "$d" f

d=$(folder executable)
echo old >"$d/f"
chmod 755 "$d/f"
written "executable" "$d/f" "$d/f" 755
holds "$d" f

d=$(folder link)
echo old >"$d/real"
chmod 640 "$d/real"
ln -s real "$d/link"
written "link" "$d/link" "$d/real" 640
[[ -L "$d/link" ]] || fail "link: no longer a link"
holds "$d" link real

d=$(folder dangling)
ln -s made "$d/link"
written "dangling link" "$d/link" "$d/made" 644
[[ -L "$d/link" ]] || fail "dangling link: no longer a link"
holds "$d" link made

d=$(folder long-name)
name=$(printf 'n%.0s' {1..250})
written "250-byte name" "$d/$name" "$d/$name" 644
holds "$d" "$name"

# The reader has the FIFO open before the tool starts, and the shell holds it
# open for writing too until the tool has ended, so that the reader ends then,
# whatever the tool did.
d=$(folder fifo)
mkfifo "$d/fifo"
exec 3<>"$d/fifo" 4<"$d/fifo"
cat <&4 >"$d/read" 3>&- 4<&- &
reader=$!
exec 4<&-
status=0
"$tool" "${design[@]}" --output "$d/fifo" 3>&- || status=$?
exec 3>&-
wait "$reader"
[[ $status -eq 0 ]] || fail "FIFO: exit $status"
cmp -s "$d/read" "$work/expected" || fail "FIFO: the reader got another text"
[[ -p "$d/fifo" ]] || fail "FIFO: no longer a FIFO"
holds "$d" fifo read

# Written as root before, /dev/null became a regular file.
if [[ $(id -u) -eq 0 ]]; then
  "$tool" "${design[@]}" --output /dev/null || fail "/dev/null: exit $?"
  [[ -c /dev/null ]] || fail "/dev/null is no longer a character device"
fi

"$tool" "${design[@]}" --output /dev/stdout | cmp -s - "$work/expected" ||
  fail "/dev/stdout into a pipe: another text"
# Standard output redirected to a file is written after what is already in it.
d=$(folder stdout)
{
  echo first
  "$tool" "${design[@]}" --output /dev/stdout
} >"$d/out"
cmp -s "$d/out" <(echo first && cat "$work/expected") || fail "/dev/stdout into a file: another text"

# About 130 KB of report past a limit of 16 KiB: without SIGXFSZ ignored the
# tool would die of it.
d=$(folder limit)
echo old >"$d/f"
refused "file size limit" "$d/f" "File too large" \
  bash -c 'ulimit -f 16 && exec "$0" "$@"' "$tool" --kind lp --fs 8000 --f1 1500 --df 5 --att 50
[[ $(cat "$d/f") == old ]] || fail "file size limit: the old file changed"
holds "$d" f

d=$(folder missing)
refused "missing folder" "$d/none/f" "No such file or directory" "$tool" "${design[@]}"
holds "$d"

refused "full device" /dev/full "No space left on device" "$tool" "${design[@]}"

# Permission bits do not stop root: as root the tool runs as nobody (65534),
# from a copy nobody may run. A file nobody may write is refused and kept,
# whether its folder is nobody's or root's; one nobody may write in root's
# folder, where no temporary can be made, is written in place.
if [[ $(id -u) -eq 0 ]]; then
  if ! setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    echo "output: cannot run as another user; the permission cases are skipped" >&2
    as_user=()
  else
    cp "$tool" "$work/korvena-report"
    chmod 755 "$work/korvena-report"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups "$work/korvena-report")
  fi
else
  as_user=("$tool")
fi
if [[ ${#as_user[@]} -gt 0 ]]; then
  # own FILE...: as root, the files become nobody's.
  own() { if [[ $(id -u) -eq 0 ]]; then chown 65534:65534 "$@"; fi; }

  d=$(folder read-only)
  echo old >"$d/f"
  chmod 444 "$d/f"
  own "$d" "$d/f"
  refused "read-only file" "$d/f" "Permission denied" "${as_user[@]}" "${design[@]}"
  [[ $(cat "$d/f") == old && $(stat -c %a "$d/f") == 444 ]] || fail "read-only file: it changed"
  holds "$d" f

  d=$(folder read-only-both)
  echo old >"$d/f"
  chmod 444 "$d/f"
  chmod 555 "$d"
  refused "read-only file and folder" "$d/f" "Permission denied" "${as_user[@]}" "${design[@]}"
  chmod 755 "$d"
  [[ $(cat "$d/f") == old ]] || fail "read-only file and folder: the old file changed"
  holds "$d" f

  d=$(folder read-only-folder)
  echo old >"$d/f"
  chmod 644 "$d/f"
  own "$d/f"
  chmod 555 "$d"
  status=0
  "${as_user[@]}" "${design[@]}" --output "$d/f" || status=$?
  chmod 755 "$d"
  [[ $status -eq 0 ]] || fail "read-only folder: exit $status"
  cmp -s "$d/f" "$work/expected" || fail "read-only folder: the file does not hold the report"
  holds "$d" f
fi

# Temporaries that killed writes left: a day old and named as ours, they go
# when the next temporary is made beside them; the others stay.
d=$(folder stale)
touch -d '2 days ago' "$d/.korvena-Ab3xY9" "$d/.korvena-abc" "$d/korvena-Ab3xY9"
touch "$d/.korvena-Zz0Qq1"
written "stale temporaries" "$d/f" "$d/f" 644
holds "$d" f .korvena-Zz0Qq1 .korvena-abc korvena-Ab3xY9

# 571 million lines, about 14 GB: each signal comes while the temporary is
# being written. A shell without job control starts background commands with
# SIGINT ignored; env gives the tool the default action back. Under nohup
# (SIGHUP ignored) SIGHUP changes nothing, and the SIGTERM after it ends the
# tool.
long=(--kind lp --fs 100000000 --f1 1500 --df 1 --att 80)
for signals in TERM INT HUP "HUP TERM"; do
  d=$(folder "signal-${signals/ /-}")
  echo old >"$d/f"
  if [[ $signals == "HUP TERM" ]]; then
    env --ignore-signal=HUP "$tool" "${long[@]}" --output "$d/f" &
  else
    env --default-signal="$signals" "$tool" "${long[@]}" --output "$d/f" &
  fi
  pid=$!
  until compgen -G "$d/.korvena-*" >/dev/null; do
    kill -0 "$pid" 2>/dev/null || fail "SIG$signals: the tool ended before writing"
    sleep 0.01
  done
  for signal in $signals; do kill -s "$signal" "$pid"; done
  status=0
  { wait "$pid"; } 2>/dev/null || status=$?  # without the shell's notice of the signal
  last=${signals##* }
  [[ $status -eq $((128 + $(kill -l "$last"))) ]] || fail "SIG$signals: exit $status"
  [[ $(cat "$d/f") == old ]] || fail "SIG$signals: the old file changed"
  holds "$d" f
done

echo "korvena-report --output: files, links, FIFO, devices, standard output, failures and signals as expected"
