#!/usr/bin/env bash
# scripts/extract-all.sh, byte for byte: what it writes into OUTPUT_DIR (the files d88get writes
# when run by hand, d88ls's lines as the report, nothing for an image with no disk of this
# layout, nothing through a link), its messages (one line each, paths escaped), its summary and
# status, under a file size limit, with -u, its progress line on a terminal, and its usage.
# Usage: extract_all_test.sh EXTRACT_ALL D88GET D88LS MAKE_SAMPLE_IMAGE MAKE_FAULTY_IMAGE
#                            MAKE_BATCH_IMAGES
set -euo pipefail
# Messages show bytes from 0x80 up escaped, whatever the test's own environment says; the
# Shift_JIS names are checked in a UTF-8 locale too.
export LC_ALL=C
. "$(dirname "$0")/skip_under_wine.sh"
script=$1
export D88GET=$2 D88LS=$3
make_sample_image=$4
make_faulty_image=$5
make_batch_images=$6
prog=${script##*/}

# Physical, as the script names images by their physical paths.
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

mkdir "$work/images"
"$make_sample_image" "$work/images/sample.d88"
"$make_faulty_image" "$work/images/faulty.d88"
"$make_batch_images" "$work/images"
image() { printf '%s\n' "$work/images/$1"; }
version=$("$D88GET" --version)

# run ARGS...: runs the script, its standard output, standard error and status into $work/out,
# $work/err and $status.
run() {
  status=0
  "$script" "$@" >"$work/out" 2>"$work/err" || status=$?
}
# expect_run STATUS: the status of the last run, and nothing on its standard output.
expect_run() {
  [ "$status" -eq "$1" ] || { cat "$work/err" >&2; fail "status $status, not $1 ($2)"; }
  [ ! -s "$work/out" ] || fail "the script printed on standard output ($2)"
}
# expect_messages WHAT: the last run's standard error is the lines on standard input, in any
# order, and then the summary given by the last line of standard input.
expect_messages() {
  local expected
  expected=$(cat)
  { head -n -1 <<<"$expected" | LC_ALL=C sort; tail -n 1 <<<"$expected"; } >"$work/expected-err"
  { head -n -1 "$work/err" | LC_ALL=C sort; tail -n 1 "$work/err"; } >"$work/sorted-err"
  cmp -s "$work/expected-err" "$work/sorted-err" ||
    { diff "$work/expected-err" "$work/sorted-err" >&2 || true; fail "wrong messages ($1)"; }
}
summary() {
  printf '%s: %s extracted, %d failed, %d with files not extracted in full, %d with %s\n' \
    "$prog" "$1" "$2" "$3" "$4" 'no disk of this layout'
}
# The paths below $1, NUL-separated and sorted, each with $1 taken off.
tree() { (cd "$1" && find . -mindepth 1 -print0 | LC_ALL=C sort -z); }

# The tree: images of one disk and of two, .d88, .D88 and .d77, under names with spaces,
# newlines, leading dashes, control bytes and bytes of no character set; a damaged image; images
# of another layout and files that are not images, one of them in folders of its own; what is
# not an image (another extension, a link, what lies in the output folder).
src="$work/-tree"
out="$src/out folder"
declare -A copies=(
  ["plain.d88"]=sample.d88
  ["with space.D88"]=sample.d88
  [$'new\nline.d88']=sample.d88
  ["-dash.d77"]=sample.d88
  ["-n/-e.D77"]=sample.d88
  [$'sub dir/\xff\xfe odd \x01.d88']=sample.d88
  ["two-disks.d88"]=two-disks.d88
  [$'sub dir/faulty\t.d88']=faulty.d88
  ['deep/er/other\layout.d88']=other-layout.d88
  [$'bad\nname\r\x01\x7f.d88']=not-d88.d88
  ["empty.d88"]=/dev/null
)
# A path longer than the pieces the jobs send their lines in.
long=$(printf 'x%.0s' {1..200})
long="$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/$long/not an image.d88"
copies[$long]=not-d88.d88
extracted=("plain.d88" "with space.D88" $'new\nline.d88' "-dash.d77" "-n/-e.D77"
  $'sub dir/\xff\xfe odd \x01.d88' "two-disks.d88" $'sub dir/faulty\t.d88')
for name in "${!copies[@]}"; do
  mkdir -p -- "$src/$(dirname -- "$name")"
  if [ "${copies[$name]}" = /dev/null ]; then
    : >"$src/$name"
  else
    cp "$(image "${copies[$name]}")" "$src/$name"
  fi
done
cp "$(image sample.d88)" "$src/notes.txt"
ln -s plain.d88 "$src/link.d88"
mkdir -p "$out"
cp "$(image sample.d88)" "$out/stray.d88"

(cd "$work" && "$script" -j 3 -- ./-tree "./-tree/out folder") >"$work/out" 2>"$work/err" &&
  status=0 || status=$?
expect_run 1 "the tree"
{
  for problem in 'HALF\tWAY: short, 10240 of 15360 bytes' 'GONE: unreadable' 'ZERO: empty' \
    'a/b: name not written' 'c:d: name not written; short, 5120 of 6144 bytes' \
    'CRC: damaged, 1 sector with errors'; do
    printf '%s: %s: %s\n' "$prog" "$src/sub dir/faulty\\t.d88" "$problem"
  done
  printf '%s: %s: disk 0: not this layout: track 1 holds 16 sectors of 256 bytes\n' \
    "$prog" "$src/deep/er/other\\layout.d88"
  printf '%s: %s: not a D88 image (gzip-compressed: decompress it first)\n' \
    "$prog" "$src/bad\\nname\\r\\x01\\x7f.d88" "$prog" "$src/$long"
  printf '%s: %s: no disk in the image\n' "$prog" "$src/empty.d88"
  summary "8 images" 0 1 4
} | expect_messages "the tree"
# The lines of one image come together, in d88get's order.
grep -n -F "$src/sub dir/faulty\\t.d88: " "$work/err" | cut -d : -f 1 | tr '\n' ' ' |
  awk '{ for (i = 2; i <= NF; i++) if ($i != $(i - 1) + 1) exit 1; if (NF != 6) exit 1 }' ||
  fail "the faulty image's lines are not together"
grep -A 5 -F "$src/sub dir/faulty\\t.d88: HALF" "$work/err" | tail -n 1 |
  grep -q ': CRC: damaged' ||
  fail "the faulty image's lines are not in d88get's order"

# Each image extracted holds what d88get writes by hand (every disk into disk-N for two disks)
# and its report is d88ls's lines; nothing else is in the output folder.
mkdir "$work/reference"
for name in "${extracted[@]}"; do
  options=()
  [ "${copies[$name]}" != two-disks.d88 ] || options=(-a)
  mkdir -p -- "$work/reference/$name"
  "$D88GET" "${options[@]}" -C "$work/reference/$name" -- "$src/$name" 2>/dev/null || true
  "$D88LS" --tsv -a -- "$src/$name" >"$work/reference/$name.tsv" 2>/dev/null || true
done
cp "$out/stray.d88" "$work/reference/stray.d88"
diff -r "$work/reference" "$out" >&2 || fail "the output folder differs from d88get's and d88ls's"
cmp -s <(tree "$work/reference") <(tree "$out") || fail "the output folder holds other paths"
[ -f "$out/two-disks.d88/disk-1/THREE" ] && [ -f "$out/plain.d88/README" ] ||
  fail "the reference itself is wrong"
header=(image disk slot name start_track start_sector end_track end_sector size readable status
  name_ok errors deleted)
row=("$src/plain.d88" 0 4 MUSIC 5 4 8 2 14336 14336 ok yes 0 0)
[ "$(head -n 1 "$out/plain.d88.tsv")" = "$(IFS=$'\t' && echo "${header[*]}")" ] &&
  grep -q -x -F "$(IFS=$'\t' && echo "${row[*]}")" "$out/plain.d88.tsv" ||
  fail "the report is not d88ls's lines"

# Images of several disks: every disk, a disk of this layout with no file too; a disk of
# another layout beside one of this layout is told, and is no fault of the image; an image
# whose disks are all of another layout or unformatted is one with no disk of this layout, as
# long as no later disk is of this layout.
multi="$work/multi"
mkdir "$multi"
for name in two-disks blank-second mixed all-other three-disks unformatted; do
  cp "$(image $name.d88)" "$multi/"
done
run "$multi" "$work/multi-out"
expect_run 1 "several disks"
{
  printf '%s: %s: disk 1: not this layout: track 1 holds 16 sectors of 256 bytes\n' \
    "$prog" "$multi/mixed.d88" "$prog" "$multi/all-other.d88"
  printf '%s: %s: disk 0: not this layout: track 1 holds 16 sectors of 256 bytes\n' \
    "$prog" "$multi/all-other.d88" "$prog" "$multi/three-disks.d88"
  printf '%s: %s: disk 1: unformatted: no track holds a sector\n' "$prog" "$multi/three-disks.d88"
  printf '%s: %s: disk 0: unformatted: no track holds a sector\n' "$prog" "$multi/unformatted.d88"
  summary "4 images" 0 0 2
} | expect_messages "several disks"
# A disk no file is written from gets no folder, nor does an image none is written from: only
# its report.
printf '%s\0' ./blank-second.d88 ./blank-second.d88.tsv ./blank-second.d88/disk-0 \
  ./blank-second.d88/disk-0/ONE ./mixed.d88 ./mixed.d88.tsv ./mixed.d88/disk-0 \
  ./mixed.d88/disk-0/ONE ./three-disks.d88.tsv ./two-disks.d88 ./two-disks.d88.tsv \
  ./two-disks.d88/disk-0 ./two-disks.d88/disk-0/ONE ./two-disks.d88/disk-0/TWO \
  ./two-disks.d88/disk-1 ./two-disks.d88/disk-1/THREE | LC_ALL=C sort -z >"$work/expected-tree"
tree "$work/multi-out" | cmp -s "$work/expected-tree" - ||
  { tree "$work/multi-out" | tr '\0' '\n' >&2; fail "wrong folders for images of several disks"; }
rm -r "$multi/all-other.d88" "$multi/unformatted.d88" "$multi/three-disks.d88"
run -j 1 "$multi" "$work/multi-out"
expect_run 0 "a disk of another layout beside one of this layout"
{
  printf '%s: %s: disk 1: not this layout: track 1 holds 16 sectors of 256 bytes\n' \
    "$prog" "$multi/mixed.d88"
  summary "3 images" 0 0 0
} | expect_messages "a disk of another layout beside one of this layout"

# A clean run says nothing but its summary, with status 0; run again, it replaces its reports.
mkdir "$work/clean"
cp "$(image sample.d88)" "$work/clean/"
for round in first second; do
  run "$work/clean" "$work/clean-out"
  expect_run 0 "a clean image, $round run"
  summary "1 image" 0 0 0 | cmp -s "$work/err" - || fail "wrong messages of a clean run"
done
"$D88LS" --tsv -a -- "$work/clean/sample.d88" | cmp -s - "$work/clean-out/sample.d88.tsv" ||
  fail "the report of the second run is not d88ls's lines"

# -u: names that are valid Shift_JIS are written in UTF-8; without it they are not written.
mkdir "$work/sjis"
cp "$(image sjis.d88)" "$work/sjis/"
run "$work/sjis" "$work/sjis-raw"
expect_run 1 "Shift_JIS names without -u"
{
  printf '%s: %s: %s: name not written (-u writes it as %s)\n' "$prog" "$work/sjis/sjis.d88" \
    '\x83\\\x83t\x83g' '\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88' \
    "$prog" "$work/sjis/sjis.d88" '\x95\\' '\xe8\xa1\xa8'
  summary "1 image" 0 1 0
} | expect_messages "Shift_JIS names without -u"
rm -r "$work/sjis-raw"
status=0
LC_ALL=C.UTF-8 "$script" "$work/sjis" "$work/sjis-raw" >"$work/out" 2>"$work/err" || status=$?
expect_run 1 "Shift_JIS names without -u, in a UTF-8 locale"
{
  printf '%s: %s: %s: name not written (-u writes it as %s)\n' "$prog" "$work/sjis/sjis.d88" \
    $'\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88' $'\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88' \
    "$prog" "$work/sjis/sjis.d88" $'\xe8\xa1\xa8' $'\xe8\xa1\xa8'
  summary "1 image" 0 1 0
} | expect_messages "Shift_JIS names without -u, in a UTF-8 locale"
run -u "$work/sjis" "$work/sjis-utf8"
expect_run 0 "-u"
summary "1 image" 0 0 0 | cmp -s "$work/err" - || fail "wrong messages with -u: $(cat "$work/err")"
[ "$(cd "$work/sjis-utf8/sjis.d88" && printf '%s\n' * | LC_ALL=C sort)" = \
  "$(printf '%s\n' PLAIN $'\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88' $'\xe8\xa1\xa8' |
    LC_ALL=C sort)" ] ||
  fail "-u did not write the names in UTF-8"

# A file size limit: the files it cuts are named and not left in part, and the image counts as
# one with files not extracted in full; a report it cuts fails its image, and goes.
limited="$work/limited"
mkdir "$limited"
cp "$(image sample.d88)" "$(image many.d88)" "$limited/"
status=0
(ulimit -f 8 && exec "$script" "$limited" "$work/limited-out") >"$work/out" 2>"$work/err" ||
  status=$?
expect_run 1 "a file size limit"
{
  printf '%s: %s: %s: cannot write: File too large\n' "$prog" "$limited/sample.d88" GAME \
    "$prog" "$limited/sample.d88" MUSIC
  printf '%s: %s: %s: cannot write the report: File too large\n' \
    "$prog" "$limited/many.d88" "$work/limited-out/many.d88.tsv"
  summary "1 image" 1 1 0
} | expect_messages "a file size limit"
expected=(./many.d88 ./sample.d88 ./sample.d88.tsv ./sample.d88/DATA.BIN ./sample.d88/README)
for ((i = 0; i < 150; i++)); do expected+=("$(printf './many.d88/F%03d' $i)"); done
printf '%s\0' "${expected[@]}" | LC_ALL=C sort -z | cmp -s - <(tree "$work/limited-out") ||
  { tree "$work/limited-out" | tr '\0' '\n' | grep -v F1 >&2; fail "wrong files, size limit"; }
cmp -s "$work/limited-out/sample.d88/README" "$work/clean-out/sample.d88/README" ||
  fail "a file under the limit is not whole"

# Links in OUTPUT_DIR, where an image's report, its folder or a folder above it goes, dangling
# or not, and where a disk's folder goes, are never followed: the image fails, nothing is
# written through the link. So does anything that is not a folder or not a regular file there.
links="$work/links"
lout="$work/links-out"
mkdir -p "$links/sub" "$lout/two.d88" "$lout/e.d88.tsv" "$work/victims"/{dir,sub,disk}
for name in a b d e f sub/c; do cp "$(image sample.d88)" "$links/$name.d88"; done
cp "$(image two-disks.d88)" "$links/two.d88"
echo victim >"$work/victims/file"
ln -s ../victims/file "$lout/a.d88.tsv"
ln -s ../victims/dir "$lout/b.d88"
ln -s ../victims/sub "$lout/sub"
echo not a folder >"$lout/d.d88"
ln -s ../victims/nowhere "$lout/f.d88"
ln -s ../../victims/disk "$lout/two.d88/disk-1"
run "$links" "$lout"
expect_run 1 "links"
{
  printf '%s: %s: %s: is a symbolic link, not followed\n' \
    "$prog" "$links/a.d88" "$lout/a.d88.tsv" "$prog" "$links/b.d88" "$lout/b.d88" \
    "$prog" "$links/sub/c.d88" "$lout/sub" "$prog" "$links/f.d88" "$lout/f.d88"
  printf '%s: %s: %s: is not a folder\n' "$prog" "$links/d.d88" "$lout/d.d88"
  printf '%s: %s: %s: is not a regular file\n' "$prog" "$links/e.d88" "$lout/e.d88.tsv"
  printf '%s: %s: %s: cannot create the folder: Too many levels of symbolic links\n' \
    "$prog" "$links/two.d88" "$lout/two.d88/disk-1"
  summary "0 images" 7 0 0
} | expect_messages "links"
[ "$(cat "$work/victims/file")" = victim ] && [ -z "$(ls -A "$work/victims/dir")" ] &&
  [ -z "$(ls -A "$work/victims/sub")" ] && [ -z "$(ls -A "$work/victims/disk")" ] &&
  [ ! -e "$work/victims/nowhere" ] || fail "something was written through a link"
[ ! -e "$lout/a.d88" ] && [ ! -e "$lout/e.d88" ] && [ ! -e "$lout/two.d88.tsv" ] ||
  fail "a failed image left files or a report"

# The progress line, on a terminal only: "[k/n] PATH" rewritten in place, cut to the
# terminal's width, cleared before each message and at the end; with it taken out, standard
# error is what it is without a terminal. Never with -q.
if python3 -c 'import pty' 2>/dev/null; then
  progress="$work/progress"
  mkdir -p "$progress/sub"
  cp "$(image sample.d88)" "$progress/a.d88"
  cp "$(image faulty.d88)" "$progress/sub/b.d88"
  cp "$(image not-d88.d88)" "$progress/c.d88"
  mkdir "$progress/a folder whose name does not fit on the terminal"
  cp "$(image sample.d88)" "$progress/a folder whose name does not fit on the terminal/d.d88"
  run -j 1 "$progress" "$work/progress-plain"
  expect_run 1 "the progress, without a terminal"
  LC_ALL=C grep -q $'[\r\e]\|\[[0-9]/4\]' "$work/err" && fail "progress without a terminal"
  cp "$work/err" "$work/plain-err"
  for quiet in '' -q; do
    rm -rf "$work/progress-out"
    python3 - "$work/terminal" "$script" $quiet -j 1 "$progress" "$work/progress-out" <<'EOF'
import fcntl, os, pty, struct, subprocess, sys, termios
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack('HHHH', 24, 40, 0, 0))  # 40 columns
child = subprocess.Popen(sys.argv[2:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=slave)
os.close(slave)
transcript = b''
while True:
    try:
        chunk = os.read(master, 65536)
    except OSError:
        break
    if not chunk:
        break
    transcript += chunk
child.wait()
open(sys.argv[1], 'wb').write(transcript)
EOF
    what="wrong progress on a terminal (${quiet:-no -q})"
    python3 - "$work/terminal" "$work/plain-err" "$quiet" <<'EOF' || fail "$what"
import re, sys
shown = open(sys.argv[1], 'rb').read().replace(b'\r\n', b'\n')
plain = open(sys.argv[2], 'rb').read()
quiet = sys.argv[3] == '-q'
progress = re.compile(rb'\r\[([0-9]+)/4\] ([^\r\n\x1b]*)\x1b\[K')
clear = b'\r\x1b[K'
steps = progress.findall(shown)
if quiet:
    ok = not steps and clear not in shown and shown == plain
else:
    # Each image's progress follows its messages; a message is never written after it on its
    # line, and the last one is cleared before the summary.
    cut = b'...' + b'a folder whose name does not fit on the terminal/d.d88'[-(40 - 1 - 9):]
    ok = ([int(k) for k, _ in steps] == [1, 2, 3, 4]
          and sorted(p for _, p in steps) == sorted([b'a.d88', b'c.d88', b'sub/b.d88', cut])
          and progress.sub(b'', shown).replace(clear, b'') == plain
          and re.search(rb'\r\[[0-9]/4\] [^\r\n\x1b]*\x1b\[K(?!\r)', shown) is None
          and re.fullmatch(rb'(?:(?:\r\x1b\[K)?(?:[^\r\n]*\n)*\r\[[0-9]/4\] [^\r\n\x1b]*\x1b\[K)+'
                           rb'\r\x1b\[K[^\r\n]*\n', shown) is not None)
if not ok:
    print(repr(shown), file=sys.stderr)
    sys.exit(1)
EOF
  done
else
  echo "python3 with pty not found: the progress line is not checked"
fi

# Usage errors, each with its reason, the usage line and a hint; -h and --help.
usage="Usage: $prog [-j JOBS] [-q] [-u] [--shared-sectors] SOURCE_DIR OUTPUT_DIR"
hint="Try '$prog --help' for more information."
while IFS='|' read -r arguments reason; do
  eval "run $arguments"
  expect_run 2 "$arguments"
  printf '%s: %s\n%s\n%s\n' "$prog" "$reason" "$usage" "$hint" | cmp -s - "$work/err" ||
    fail "wrong usage error for $arguments: $(cat "$work/err")"
done <<EOF
-j abc "$src" "$work/none"|-j: not a positive number: abc
-j 0 "$src" "$work/none"|-j: not a positive number: 0
-j 00 "$src" "$work/none"|-j: not a positive number: 00
-j ''  "$src" "$work/none"|-j: not a positive number: 
-j|-j: a value is needed
-x "$src" "$work/none"|-x: unknown option
--verbose "$src" "$work/none"|--verbose: unknown option
"$src"|SOURCE_DIR and OUTPUT_DIR needed, 1 operand given
"$src" "$work/none" more|SOURCE_DIR and OUTPUT_DIR needed, 3 operands given
EOF
[ ! -e "$work/none" ] || fail "a usage error made the output folder"
for option in -h --help; do
  run $option
  [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && [ "$(head -n 1 "$work/out")" = "$usage" ] &&
    grep -q '^Exit status:$' "$work/out" || fail "wrong help for $option"
done

# A d88get or a d88ls that is not there is named, and nothing is made; so is a SOURCE_DIR that
# is not a folder.
for program in D88GET D88LS; do
  status=0
  env "$program=no-such-program" "$script" "$src" "$work/none" >"$work/out" 2>"$work/err" ||
    status=$?
  expect_run 2 "no $program"
  printf '%s: no-such-program not found\n' "$prog" | cmp -s - "$work/err" ||
    fail "wrong message for a missing $program: $(cat "$work/err")"
done
while IFS='|' read -r source reason; do
  run "$source" "$work/none"
  expect_run 2 "a source that is not a folder"
  printf '%s: %s: %s\n' "$prog" "$source" "$reason" | cmp -s - "$work/err" ||
    fail "wrong message for a source that is not a folder: $(cat "$work/err")"
done <<EOF
$src/plain.d88|Not a directory
$work/nosuch|No such file or directory
EOF
[ ! -e "$work/none" ] || fail "a failed run made its output folder"
# An OUTPUT_DIR that a file is in the way of is told in d88get's words, and nothing is made.
printf 'a file' >"$work/file"
for output in "$work/file" "$work/file/sub"; do
  run "$src" "$output"
  expect_run 2 "an output folder where a file is"
  printf '%s: %s: cannot create the folder: Not a directory\n' "$prog" "$output" |
    cmp -s - "$work/err" ||
    fail "wrong message for an output folder where a file is: $(cat "$work/err")"
done
[ "$(cat "$work/file")" = 'a file' ] || fail "the file in the output folder's way changed"
rm "$work/file"

# --version, that of the d88get it runs, as its siblings have it.
run --version
[ "$status" -eq 0 ] && [ ! -s "$work/err" ] &&
  [ "$(cat "$work/out")" = "d88extract-all ${version##* }" ] ||
  fail "wrong version: $(cat "$work/out" "$work/err")"

# A run that writes nothing leaves the tree as it found it: the output folder it made, with
# its parents, goes again; one that was there before stays, and so does what it holds.
skipped="$work/skipped"
mkdir -p "$skipped/sub"
cp "$(image not-d88.d88)" "$skipped/a.d88"
cp "$(image other-layout.d88)" "$skipped/sub/b.d88"
run "$skipped" "$work/made/for/nothing"
expect_run 1 "every image skipped"
[ ! -e "$work/made" ] || fail "a run that wrote nothing left its output folder"
mkdir "$work/there"
run "$skipped" "$work/there/new"
expect_run 1 "every image skipped, below a folder that was there"
[ -d "$work/there" ] && [ -z "$(ls -A "$work/there")" ] ||
  fail "a run that wrote nothing changed the tree"
run "$skipped" "$work/there"
[ -d "$work/there" ] || fail "an output folder that was there went"

# A path is shown as the programs show it, in either locale: control bytes escaped, a
# backslash as it is, UTF-8 kept in a UTF-8 locale, every other byte from 0x80 up escaped.
shown_src="$work/shown"
mkdir "$shown_src"
cp "$(image not-d88.d88)" "$shown_src/"$'\xe3\x82\xbd\xff\xc2\x9b\x01 \\.d88'
for locale in C C.UTF-8; do
  status=0
  LC_ALL=$locale "$script" "$shown_src" "$work/shown-out" >"$work/out" 2>"$work/err" || status=$?
  expect_run 1 "a path of every kind of byte, LC_ALL=$locale"
  if [ $locale = C ]; then
    name='\xe3\x82\xbd\xff\xc2\x9b\x01 \.d88'
  else
    name=$'\xe3\x82\xbd''\xff\xc2\x9b\x01 \.d88'
  fi
  {
    printf '%s: %s: not a D88 image (gzip-compressed: decompress it first)\n' \
      "$prog" "$shown_src/$name"
    summary "0 images" 0 0 1
  } | expect_messages "a path of every kind of byte, LC_ALL=$locale"
  # As d88ls shows it.
  { LC_ALL=$locale "$D88LS" "$shown_src"/*.d88 2>&1 >/dev/null || true; } |
    sed "s/^d88ls: /$prog: /" | cmp -s - <(head -n 1 "$work/err") ||
    fail "the batch does not show a path as d88ls does, LC_ALL=$locale"
done

# -u goes to d88ls too: the report judges names as d88get -u writes them.
"$D88LS" --tsv -a -u -- "$work/sjis/sjis.d88" | cmp -s - "$work/sjis-utf8/sjis.d88.tsv" &&
  [ "$(cut -f 12 "$work/sjis-utf8/sjis.d88.tsv" | tr '\n' ' ')" = 'name_ok yes yes yes ' ] ||
  fail "the report of a run with -u is not d88ls -u's: $(cat "$work/sjis-utf8/sjis.d88.tsv")"

# A cut image says so, by how much, at several lengths: cut in what no file reads, every file
# is extracted in full and the image counts for its fault; cut into a file, that file is short.
# The files are those d88get writes by hand, MUSIC (the last, 14,336 bytes) as long as it reads.
cut_src="$work/cut"
mkdir "$cut_src"
size=$(stat -c %s "$(image sample.d88)")
while IFS='|' read -r length music expected; do
  rm -rf "$work/cut-out" "$work/cut-reference"
  head -c "$length" "$(image sample.d88)" >"$cut_src/cut.d88"
  run "$cut_src" "$work/cut-out"
  expect_run 1 "an image cut at $length bytes"
  {
    printf '%s: %s: disk 0: the image ends %d bytes before the disk'\''s end\n' \
      "$prog" "$cut_src/cut.d88" $((size - length))
    [ -z "$expected" ] || printf '%s: %s: %s\n' "$prog" "$cut_src/cut.d88" "$expected"
    summary "1 image" 0 1 0
  } | expect_messages "an image cut at $length bytes"
  { "$D88LS" --tsv -a -- "$cut_src/cut.d88" 2>/dev/null || true; } |
    cmp -s - "$work/cut-out/cut.d88.tsv" ||
    fail "the report of an image cut at $length bytes is not d88ls's lines"
  mkdir -p "$work/cut-reference/cut.d88"
  "$D88GET" -C "$work/cut-reference/cut.d88" -- "$cut_src/cut.d88" 2>/dev/null || true
  cp "$work/cut-out/cut.d88.tsv" "$work/cut-reference/"
  diff -r "$work/cut-reference" "$work/cut-out" >&2 &&
    cmp -s <(tree "$work/cut-reference") <(tree "$work/cut-out") &&
    [ "$(stat -c %s "$work/cut-out/cut.d88/MUSIC")" -eq "$music" ] ||
    fail "an image cut at $length bytes: not the files d88get writes"
done <<EOF
$((size - 2))|14336|
100000|14336|
44000|13312|MUSIC: short, 13312 of 14336 bytes
40000|9216|MUSIC: short, 9216 of 14336 bytes
EOF

# An image that cannot be opened fails with the system's reason, and nothing is made for it;
# the others are extracted. Run as a user whom permission bits bind.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || fail "setpriv not found: needed to run as a user, not root"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
chmod 755 "$work"
locked_src="$work/locked"
mkdir -m 755 "$locked_src"
mkdir -m 777 "$work/locked-out"
cp "$(image sample.d88)" "$locked_src/ok.d88"
cp "$(image sample.d88)" "$locked_src/locked.d88"
chmod 644 "$locked_src/ok.d88"
chmod 000 "$locked_src/locked.d88"
# The user may not reach the build tree: it runs copies it can read.
user_bin="$work/user-bin"
mkdir -m 755 "$user_bin"
cp "$script" "$D88GET" "$D88LS" "$user_bin/"
chmod 755 "$user_bin"/*
status=0
D88GET="$user_bin/${D88GET##*/}" D88LS="$user_bin/${D88LS##*/}" \
  "${as_user[@]}" "$user_bin/${script##*/}" -q "$locked_src" "$work/locked-out" \
  >"$work/out" 2>"$work/err" || status=$?
chmod 700 "$work"
expect_run 1 "an image that cannot be opened"
{
  printf '%s: %s: cannot open the image: Permission denied\n' "$prog" "$locked_src/locked.d88"
  summary "1 image" 1 0 0
} | expect_messages "an image that cannot be opened"
printf '%s\0' ./ok.d88 ./ok.d88.tsv ./ok.d88/DATA.BIN ./ok.d88/GAME ./ok.d88/MUSIC \
  ./ok.d88/README | LC_ALL=C sort -z | cmp -s - <(tree "$work/locked-out") ||
  fail "an image that cannot be opened: wrong files"

# Cut inside the directory track: a disk of no layout, of which nothing is written.
rm -rf "$work/cut-out"
head -c 6000 "$(image sample.d88)" >"$cut_src/cut.d88"
run "$cut_src" "$work/cut-out"
expect_run 1 "an image cut inside its directory track"
{
  printf '%s: %s: disk 0: %s\n' "$prog" "$cut_src/cut.d88" \
    "the image ends $((size - 6000)) bytes before the disk's end" \
    "$prog" "$cut_src/cut.d88" 'not this layout: track 1 holds 1 sector of 1024 bytes'
  summary "0 images" 0 0 1
} | expect_messages "an image cut inside its directory track"
[ ! -e "$work/cut-out" ] || fail "an image cut inside its directory track left files"
# An image whose second disk is a header alone that ends where the file ends: two disks, so
# disk 0's files go into disk-0/.
bare_src="$work/bare-second"
mkdir "$bare_src"
cp "$(image bare-second.d88)" "$bare_src/"
run "$bare_src" "$work/bare-out"
expect_run 0 "a second disk that is a header ending at the file's end"
{
  printf '%s: %s: disk 1: unformatted: no track holds a sector\n' "$prog" \
    "$bare_src/bare-second.d88"
  summary "1 image" 0 0 0
} | expect_messages "a second disk that is a header ending at the file's end"
printf '%s\0' ./bare-second.d88 ./bare-second.d88.tsv ./bare-second.d88/disk-0 \
  ./bare-second.d88/disk-0/ONE | LC_ALL=C sort -z | cmp -s - <(tree "$work/bare-out") ||
  fail "a second disk that is a header ending at the file's end: wrong files"

# Files that share their sectors are left out as d88get leaves them, and the image counts as
# one with files not extracted in full; --shared-sectors writes them all.
shared_src="$work/shared"
mkdir "$shared_src"
cp "$(image shared.d88)" "$shared_src/"
run "$shared_src" "$work/shared-out"
expect_run 1 "files that share their sectors"
{
  printf '%s: %s: B: shares its sectors with A, not written\n' "$prog" "$shared_src/shared.d88"
  summary "1 image" 0 1 0
} | expect_messages "files that share their sectors"
printf '%s\0' ./shared.d88 ./shared.d88.tsv ./shared.d88/A | LC_ALL=C sort -z |
  cmp -s - <(tree "$work/shared-out") || fail "files that share their sectors: wrong files"
run --shared-sectors "$shared_src" "$work/shared-all"
expect_run 0 "--shared-sectors"
summary "1 image" 0 0 0 | expect_messages "--shared-sectors"
printf '%s\0' ./shared.d88 ./shared.d88.tsv ./shared.d88/A ./shared.d88/B | LC_ALL=C sort -z |
  cmp -s - <(tree "$work/shared-all") || fail "--shared-sectors: wrong files"

# What runs killed outright left in OUTPUT_DIR goes at the start, a running process's stays; a
# termination request, an interrupt or a hangup ends the jobs, and the summary still tells what
# was done. The d88get here, for the image it is to extract, says so and waits to be ended.
sig_src="$work/signalled"
mkdir -p "$sig_src" "$work/sig-out/old.d88"
cp "$(image sample.d88)" "$sig_src/slow.d88"
ended=$(sh -c 'echo $$')
printf 'x' >"$work/sig-out/old.d88/.d88-partial-$ended-0"
printf 'x' >"$work/sig-out/old.d88/.d88-partial-$$-0"
printf 'x' >"$work/sig-out/old.d88/.d88-partial-$ended-0x"
cat >"$work/waiting-d88get" <<EOF
#!/usr/bin/env bash
case "\$*" in
  *--directory=*) : >"$work/started"; sleep 60 & wait; exit 1 ;;
esac
exec "$D88GET" "\$@"
EOF
chmod +x "$work/waiting-d88get"
run "$sig_src" "$work/sig-out"
expect_run 0 "temporaries left in the output folder"
[ "$(cd "$work/sig-out/old.d88" && printf '%s\n' .d88-partial-* | LC_ALL=C sort)" = \
  "$(printf '%s\n' ".d88-partial-$$-0" ".d88-partial-$ended-0x" | LC_ALL=C sort)" ] ||
  fail "the temporaries left at the start: $(ls -A "$work/sig-out/old.d88")"
rm -rf "$work/sig-out/slow.d88" "$work/sig-out/slow.d88.tsv"
for signal in TERM INT HUP; do
  rm -f "$work/started"
  # Started with SIGINT as a terminal gives it, not ignored as a job in the background.
  (trap - INT && D88GET="$work/waiting-d88get" exec "$script" -q "$sig_src" "$work/sig-out") \
    >"$work/out" 2>"$work/err" &
  batch=$!
  for ((wait = 0; wait < 200; wait++)); do
    [ ! -e "$work/started" ] || break
    sleep 0.05
  done
  [ -e "$work/started" ] || fail "the batch did not start its d88get (SIG$signal)"
  # As a job killed outright leaves it, while the batch runs.
  printf 'x' >"$work/sig-out/old.d88/.d88-partial-$ended-0"
  kill -s "$signal" "$batch"
  status=0
  wait "$batch" || status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $status"
  {
    printf '%s: stopped by SIG%s\n%s: 1 of 1 images not done\n' "$prog" "$signal" "$prog"
    summary "0 images" 0 0 0
  } | cmp -s - "$work/err" || { cat "$work/err" >&2; fail "SIG$signal: wrong messages"; }
  [ "$(cd "$work/sig-out/old.d88" && printf '%s\n' .d88-partial-* | LC_ALL=C sort)" = \
    "$(printf '%s\n' ".d88-partial-$$-0" ".d88-partial-$ended-0x" | LC_ALL=C sort)" ] ||
    fail "SIG$signal: the temporaries left: $(ls -A "$work/sig-out/old.d88")"
  [ ! -e "$work/sig-out/slow.d88" ] || fail "SIG$signal: a folder for the image ended"
done

# A termination request that comes before the jobs start (here as the temporaries of the
# output folder are looked for) starts none, and the summary still tells what was done.
mkdir -p "$work/early-bin"
cat >"$work/early-bin/find" <<EOF
#!/usr/bin/env bash
case "\$*" in
  *.d88-partial-*)
    # Once: the stopped run looks for them again.
    [ -e "$work/early-sent" ] && exec "$(command -v find)" "\$@"
    until [ -s "$work/early-pid" ]; do sleep 0.01; done
    : >"$work/early-sent"
    kill -s TERM "\$(cat "$work/early-pid")" ;;
esac
exec "$(command -v find)" "\$@"
EOF
chmod +x "$work/early-bin/find"
PATH="$work/early-bin:$PATH" "$script" -q "$sig_src" "$work/early-out" >"$work/out" 2>"$work/err" &
echo $! >"$work/early-pid"
status=0
wait $! || status=$?
[ "$status" -eq $((128 + $(kill -l TERM))) ] || fail "SIGTERM before the jobs: status $status"
{
  printf '%s: stopped by SIGTERM\n%s: 1 of 1 images not done\n' "$prog" "$prog"
  summary "0 images" 0 0 0
} | cmp -s - "$work/err" || { cat "$work/err" >&2; fail "SIGTERM before the jobs: wrong messages"; }
[ ! -e "$work/early-out" ] || fail "SIGTERM before the jobs: the output folder was left"

echo "ok: $script"
