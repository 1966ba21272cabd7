#!/usr/bin/env bash
# Signals against d88get while it writes its first file into folders it made (stopped there by
# strace, when it is there to be run), then while it replaces the 60 files of replace.d88:
# SIGINT, SIGHUP, SIGTERM and SIGKILL, and for the replacing SIGQUIT, SIGALRM and SIGUSR1 too,
# each RUNS times, 0 to 4 ms after the run starts. After a signal the program can catch,
# nothing of the run may be left in the folder but whole files under their own names. After
# SIGKILL a temporary file may be left (it has a name while it is renamed over the file it
# replaces), but only one, and the next run into the folder removes it. Every file under its
# own name is always whole: the old file or the new one, never a part.
# Usage: replace_race_test.sh D88GET MAKE_BATCH_IMAGES [RUNS]
#   RUNS defaults to 40. With IMAGE set, that image is used in place of replace.d88; with
#   REPORT_ONLY=1, the counts are printed and nothing is judged.
set -uo pipefail
getter=$1
make_images=$2
runs=${3:-40}
report_only=${REPORT_ONLY:-0}
# The signals go to a process of this host; a Windows build under Wine is no such process.
[ -z "${D88EXTRACT_WRAPPER:-}" ] || { echo "skipped: a wrapped run takes no signal"; exit 77; }

# No trap removes the work folder: a run's subshell, signalled before it becomes d88get, would
# run it too.
work=$(mktemp -d)
finish() {
  rm -rf -- "$work"
  exit "$1"
}
"$make_images" "$work" || finish 1

# A signal while the first file of a folder is written leaves the tree as it was: the folders
# the run made go, the deepest first; one that was there before stays, and so does one that
# holds a file. strace stops the run with the signal at its first write into that folder, the
# how-manieth write it is found in a run of its own (a sanitizer's runtime writes too).
failed=0
# Makes $work/first afresh with the images and, if $1 is not empty, the folder $1 in it.
first_folder() {
  rm -rf -- "$work/first"
  mkdir -p -- "$work/first"
  cp -- "$work/replace.d88" "$work/two-disks.d88" "$work/first/"
  [ -z "$1" ] || mkdir -- "$work/first/$1"
}
if strace -o /dev/null true 2>/dev/null; then
  # Each case: the folder whose first file the signal comes at, the folder there before, then
  # d88get's arguments (run in $work/first); the tree after is the tree before, plus disk 0's
  # files where the signal comes at disk 1's.
  first_cases=(
    "new/a/b||-C new/a/b replace.d88"
    "kept/new/a|kept|-C kept/new/a replace.d88"
    "kept|kept|-C kept replace.d88"
    "new/disk-0||-a -C new two-disks.d88"
    "kept/disk-0|kept|-a -C kept two-disks.d88"
    "new/disk-1||-a -C new two-disks.d88"
  )
  for signal in INT HUP TERM; do
    for entry in "${first_cases[@]}"; do
      IFS='|' read -r into before arguments <<<"$entry"
      read -ra arguments <<<"$arguments"
      what="SIG$signal at the first file into $into (d88get ${arguments[*]})"
      first_folder "$before"
      (cd "$work/first" && strace -o "$work/first-writes" -y -e trace=write \
        "$getter" "${arguments[@]}") >/dev/null 2>&1
      when=$(grep '^write(' "$work/first-writes" |
        grep -n -F "<$(cd "$work/first" && pwd -P)/$into/" | head -n 1 | cut -d: -f1)
      [ -n "$when" ] || {
        echo "$what: no write into it" >&2
        failed=1
        continue
      }
      first_folder "$before"
      expected=$(cd "$work/first" && find . -mindepth 1 | LC_ALL=C sort)
      [ "$into" != new/disk-1 ] || expected=$(printf '%s\n' "$expected" ./new ./new/disk-0 \
        ./new/disk-0/ONE ./new/disk-0/TWO | LC_ALL=C sort)
      # Run below a shell of its own, whose word of the signal goes nowhere.
      (cd "$work/first" && strace -o /dev/null -e trace=write \
        -e inject=write:error=EINTR:signal="$signal":when="$when" \
        "$getter" "${arguments[@]}" 2>"$work/first-err"
        echo $? >"$work/first-status") 2>/dev/null
      status=$(cat "$work/first-status")
      found=$(cd "$work/first" && find . -mindepth 1 | LC_ALL=C sort)
      if [ "$status" -ne $((128 + $(kill -l "$signal"))) ] || [ -s "$work/first-err" ]; then
        echo "$what: status $status, $(cat "$work/first-err")" >&2
        failed=1
      elif [ "$found" != "$expected" ]; then
        printf '%s: the tree after\n%s\nnot as expected\n%s\n' "$what" "$found" "$expected" >&2
        failed=1
      fi
    done
  done
  echo "signals at the first file: ${#first_cases[@]} cases each of SIGINT, SIGHUP, SIGTERM"
else
  echo "no strace to be run: the signals at the first file are not tried"
fi
image=${IMAGE:-$work/replace.d88}
"$getter" -C "$work/reference" "$image" || { echo "d88get failed on $image" >&2; finish 1; }
"$getter" -C "$work/out" "$image" || finish 1
files=$(find "$work/reference" -type f | wc -l)
[ -n "${IMAGE:-}" ] || [ "$files" -eq 60 ] || { echo "replace.d88 gave $files files" >&2; finish 1; }

# A pause of $1 microseconds, without starting a process.
exec {never}<> <(:)
pause() { read -r -t "$(printf '0.%06d' "$1")" -u "$never" _ 2>/dev/null; }

# Prints what of the folder is neither a file of the reference nor whole: "left NAME" for a
# name the reference does not have, "torn NAME" for a file whose bytes differ.
inspect() {
  local path name
  for path in "$work/out"/* "$work/out"/.[!.]*; do
    [ -e "$path" ] || continue
    name=${path##*/}
    if [ ! -e "$work/reference/$name" ]; then
      echo "left $name"
    elif ! cmp -s -- "$path" "$work/reference/$name"; then
      echo "torn $name"
    fi
  done
}

# SIGQUIT ends a run with a core dump: none is written here.
ulimit -c 0
for signal in INT QUIT HUP TERM ALRM USR1 KILL; do
  left=0 torn=0 after=0
  for ((run = 0; run < runs; run++)); do
    # SIGINT taken as from a terminal: a run in the background is otherwise started to ignore it.
    (trap - INT && exec "$getter" -C "$work/out" "$image" 2>/dev/null) &
    pid=$!
    pause $((RANDOM % 4001))
    kill -s "$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    found=$(inspect)
    run_left=$(grep -c '^left ' <<<"$found")
    # A killed run leaves at most the one temporary it was renaming.
    [ "$run_left" -le 1 ] || [ "$signal" != KILL ] || failed=1
    left=$((left + run_left))
    torn=$((torn + $(grep -c '^torn ' <<<"$found")))
    if [ "$signal" = KILL ] && grep -q '^left ' <<<"$found"; then
      # The next run into the folder removes what a killed run left.
      "$getter" -C "$work/out" "$image" 2>/dev/null
      after=$((after + $(inspect | grep -c .)))
    fi
    # What was left is taken away, so that each run is counted on its own.
    [ -z "$found" ] || {
      rm -rf -- "$work/out"
      cp -R -- "$work/reference" "$work/out"
    }
  done
  echo "SIG$signal: $runs runs, $left temporary files left, $torn files torn, $after left after the next run"
  [ "$torn" -eq 0 ] && [ "$after" -eq 0 ] || failed=1
  [ "$signal" = KILL ] || [ "$left" -eq 0 ] || failed=1
done
[ "$report_only" = 1 ] && finish 0
finish $failed
