#!/usr/bin/env bash
# The bash completion of d88extract: for its one argument it offers the D88 images (.d88 and
# .d77 in any case) and the folders that match what is typed, nothing else, and nothing for a
# second argument. The same file completes d88ls: its options for a word that starts with a
# dash, the images and folders for every other word, and for every word after --. And d88get:
# its options, a folder after -C, nothing after -d, the images for its first operand only. And
# d88extract-all: its options before its operands, nothing after -j, folders for two operands.
# Usage: completion_test.sh COMPLETION_FILE
set -euo pipefail
completion=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

cd "$work"
mkdir sub 'dir.d88' empty
touch disk.d88 DISK2.D88 other.d77 Mixed.D77 cased.D8 'with space.d88' notes.txt \
  image.d88.list d88 sub/inner.dD8 sub/inner.D88 sub/x.bin
# shellcheck source=/dev/null
source "$completion"
for command in d88extract d88ls d88get d88extract-all; do
  complete -p $command | grep -q -- '-o filenames' ||
    fail "$command is not registered with -o filenames"
done

offers() {  # WORD_INDEX COMMAND WORD...: what the completion offers for the word at WORD_INDEX
  COMP_CWORD=$1
  shift
  COMP_WORDS=("$@")
  "_${1//-/_}"
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

expected=$(printf '%s\n' DISK2.D88 Mixed.D77 dir.d88 disk.d88 empty other.d77 sub \
  'with space.d88')
[ "$(offers 1 d88extract '')" = "$expected" ] || fail "for nothing typed: $(offers 1 d88extract '')"
[ "$(offers 1 d88extract d)" = $'dir.d88\ndisk.d88' ] || fail "for d: $(offers 1 d88extract d)"
[ "$(offers 1 d88extract sub/)" = 'sub/inner.D88' ] || fail "in sub/: $(offers 1 d88extract sub/)"
[ -z "$(offers 2 d88extract disk.d88 '')" ] || fail "a second argument is offered something"

[ "$(offers 1 d88ls '')" = "$expected" ] || fail "d88ls, for nothing typed: $(offers 1 d88ls '')"
[ "$(offers 3 d88ls -a disk.d88 D)" = DISK2.D88 ] ||
  fail "d88ls, a second image: $(offers 3 d88ls -a disk.d88 D)"
[ "$(offers 1 d88ls -)" = $'--all\n--help\n--json\n--tracks\n--tsv\n--utf8-names\n--version\n-a\n-h\n-u' ] ||
  fail "d88ls, for -: $(offers 1 d88ls -)"
[ "$(offers 2 d88ls sub/inner.D88 --ts)" = --tsv ] ||
  fail "d88ls, for --ts: $(offers 2 d88ls sub/inner.D88 --ts)"
[ "$(offers 2 d88ls sub/inner.D88 --t)" = $'--tracks\n--tsv' ] ||
  fail "d88ls, for --t: $(offers 2 d88ls sub/inner.D88 --t)"
[ "$(offers 2 d88ls sub/inner.D88 --j)" = --json ] ||
  fail "d88ls, for --j: $(offers 2 d88ls sub/inner.D88 --j)"
mkdir dashes
touch dashes/-x.d88 dashes/-y.txt
cd dashes
[ "$(offers 2 d88ls -- -)" = -x.d88 ] || fail "d88ls, after --: $(offers 2 d88ls -- -)"
[ "$(offers 2 d88ls -a -)" = $'--all\n--help\n--json\n--tracks\n--tsv\n--utf8-names\n--version\n-a\n-h\n-u' ] ||
  fail "d88ls, a dash before --: $(offers 2 d88ls -a -)"
cd "$work"
expected=$(printf '%s\n' DISK2.D88 Mixed.D77 dashes dir.d88 disk.d88 empty other.d77 sub \
  'with space.d88')
[ "$(offers 1 d88get '')" = "$expected" ] || fail "d88get, for nothing typed: $(offers 1 d88get '')"
[ "$(offers 3 d88get -a -v D)" = DISK2.D88 ] || fail "d88get, after options: $(offers 3 d88get -a -v D)"
[ -z "$(offers 2 d88get disk.d88 '')" ] || fail "d88get, a name is offered something"
[ "$(offers 2 d88get -C '')" = $'dashes\ndir.d88\nempty\nsub' ] ||
  fail "d88get, after -C: $(offers 2 d88get -C '')"
[ "$(offers 2 d88get -nC s)" = sub ] || fail "d88get, after -nC: $(offers 2 d88get -nC s)"
[ "$(offers 2 d88get --directory e)" = empty ] ||
  fail "d88get, after --directory: $(offers 2 d88get --directory e)"
[ "$(offers 2 d88get --dir d)" = $'dashes\ndir.d88' ] ||
  fail "d88get, after --dir: $(offers 2 d88get --dir d)"
[ "$(offers 3 d88get --directory sub D)" = DISK2.D88 ] ||
  fail "d88get, the image after --directory DIR: $(offers 3 d88get --directory sub D)"
[ "$(offers 2 d88get disk.d88 --n)" = --no-clobber ] ||
  fail "d88get, an option after the image: $(offers 2 d88get disk.d88 --n)"
[ -z "$(offers 2 d88get -d '')" ] || fail "d88get, a disk number is offered something"
[ "$(offers 4 d88get -d 1 -C d)" = $'dashes\ndir.d88' ] ||
  fail "d88get, -C after -d: $(offers 4 d88get -d 1 -C d)"
[ "$(offers 3 d88get -C sub D)" = DISK2.D88 ] || fail "d88get, the image after -C DIR: $(offers 3 d88get -C sub D)"
[ "$(offers 1 d88get --n)" = --no-clobber ] || fail "d88get, for --n: $(offers 1 d88get --n)"
[ "$(offers 1 d88get --sh)" = --shared-sectors ] || fail "d88get, for --sh: $(offers 1 d88get --sh)"
[ "$(offers 1 d88get -)" = "$(printf '%s\n' --all-disks --directory --disk --help --no-clobber \
  --shared-sectors --stdout --utf8-names --verbose --version -C -a -d -h -n -p -u -v |
  LC_ALL=C sort)" ] ||
  fail "d88get, for -: $(offers 1 d88get -)"
cd dashes
[ "$(offers 2 d88get -- -)" = -x.d88 ] || fail "d88get, after --: $(offers 2 d88get -- -)"
[ -z "$(offers 3 d88get -- -x.d88 -)" ] || fail "d88get, a name after -- is offered something"
cd "$work"
[ "$(offers 1 d88extract-all '')" = $'dashes\ndir.d88\nempty\nsub' ] ||
  fail "d88extract-all, for nothing typed: $(offers 1 d88extract-all '')"
[ "$(offers 1 d88extract-all -)" = $'--help\n--shared-sectors\n--version\n-h\n-j\n-q\n-u' ] ||
  fail "d88extract-all, for -: $(offers 1 d88extract-all -)"
[ -z "$(offers 2 d88extract-all -j '')" ] || fail "d88extract-all, a job count is offered something"
[ -z "$(offers 2 d88extract-all -qj '')" ] ||
  fail "d88extract-all, a job count after -qj is offered something"
[ "$(offers 3 d88extract-all -j 4 s)" = sub ] ||
  fail "d88extract-all, after -j 4: $(offers 3 d88extract-all -j 4 s)"
[ "$(offers 3 d88extract-all -q sub e)" = empty ] ||
  fail "d88extract-all, the second folder: $(offers 3 d88extract-all -q sub e)"
[ -z "$(offers 3 d88extract-all sub empty '')" ] ||
  fail "d88extract-all, a third operand is offered something"
[ -z "$(offers 2 d88extract-all sub -)" ] ||
  fail "d88extract-all, options after a folder: $(offers 2 d88extract-all sub -)"
echo "ok: $completion"
