#!/usr/bin/env bash
# Extracts every disk of every D88 image below a folder with d88get, each image into a folder
# of its own, several at once, with d88ls's rows for it beside that folder.
# Installed as d88extract-all; scripts/extract-all.sh in the source tree.
#
#   d88extract-all [-j JOBS] [-q] [-u] SOURCE_DIR OUTPUT_DIR
#   d88extract-all -h | --help | --version
#
# The images are the regular files SOURCE_DIR/PATH whose names end in .d88 or .d77, in any
# case (symbolic links are not followed, and OUTPUT_DIR is skipped when it lies inside
# SOURCE_DIR). Each is first listed with `d88ls --tsv -a` (and -u with -u). An image with no
# disk of this layout (not a D88 image, no disk at all, or every disk of another layout or
# unformatted) gets nothing in OUTPUT_DIR: d88ls's verdict is passed on. Any other image is
# extracted with d88get: an image of one disk into OUTPUT_DIR/PATH/, an image of more with -a,
# disk N into OUTPUT_DIR/PATH/disk-N/; then d88ls's lines go to OUTPUT_DIR/PATH.tsv. A folder
# is made for the first file written into it (d88get makes its own so): a disk or an image of
# which no file is written gets none, and OUTPUT_DIR, when the run made it, goes again if it
# holds nothing at the end; nothing that was there before is removed.
#
# Nothing in OUTPUT_DIR is written through a symbolic link: a link, or anything that is not a
# folder, where one of an image's folders goes, and a link or anything that is not a regular
# file where its report goes, make that image fail before anything is written for it. (The
# check comes before the writes: a link put in place while the image is being written is not
# seen.)
#
# What was written decides the counts: d88get's exit status and its lines. Each line it writes
# on standard error is passed on with "d88extract-all: IMAGE: " in place of its own
# "d88get: IMAGE: ", IMAGE the image's absolute path shown as the programs show paths (control
# bytes escaped; in a UTF-8 locale UTF-8 as it is; every other byte from 0x80 up escaped), so
# that every message is one line and reads as theirs. A file not written in full (short,
# unreadable, empty, damaged, its name not written, a full disk, a file size limit) makes the
# image one "with files not extracted in full", as does a directory that does not read in full
# or an image cut before its last disk's end; a disk of another layout beside disks of this one
# is only told. A failed image is one d88ls or d88get could not open or
# write, a folder d88get could not create, or a report that could not be written.
#
# JOBS images are done at a time (default: the number of processors). Names travel from find to
# xargs NUL-terminated and are only ever quoted. The jobs send their lines, and what became of
# each image, to this shell through one pipe, in pieces short enough to be written whole; this
# shell alone writes to standard error, so that it can keep a progress line, "[k/n] PATH", at
# the bottom of a terminal.
#
# d88get is $D88GET if set, else d88get from PATH; d88ls is $D88LS if set, else d88ls from
# PATH. Exit status: 0 when every image was extracted in full; 1 when an image failed, had files
# not extracted in full, or had no disk of this layout; 2 on a usage error, a program not found,
# a SOURCE_DIR that is not a folder or not read in full, or an OUTPUT_DIR that cannot be made.
set -uo pipefail
prog=${0##*/}
# A write past the file size limit fails as a write, and is reported, here and in every program
# run from here.
trap '' XFSZ
# An interrupt, a hangup or a termination request ends the jobs, if they have started, and the
# run ends with its summary; one that comes before they start starts none.
stopped_by=''
stop_jobs() {
  [ -n "$stopped_by" ] || stopped_by=$1
  [ -z "${job_group:-}" ] || kill -s TERM -- "-$job_group" 2>/dev/null
}
trap 'stop_jobs INT' INT
trap 'stop_jobs TERM' TERM
trap 'stop_jobs HUP' HUP

usage_line="Usage: $prog [-j JOBS] [-q] [-u] [--shared-sectors] SOURCE_DIR OUTPUT_DIR"

print_help() {
  printf '%s\n' "$usage_line" \
    'Extracts every disk of every D88 image (.d88 or .d77, any case) below SOURCE_DIR with' \
    'd88get: an image of one disk into OUTPUT_DIR/PATH/, an image of more disks with disk N' \
    "into OUTPUT_DIR/PATH/disk-N/, and d88ls's lines for it into OUTPUT_DIR/PATH.tsv. An image" \
    'with no disk of this layout leaves nothing in OUTPUT_DIR. No symbolic link in' \
    'OUTPUT_DIR is followed, and no folder is left that holds nothing.' \
    '' \
    '  -j JOBS     extract JOBS images at a time (default: the number of processors)' \
    '  -q          show no progress line' \
    '  -u          write names that are valid Shift_JIS in UTF-8 (--utf8-names to d88get' \
    '              and d88ls)' \
    '  --shared-sectors' \
    '              write too what d88get leaves out by default as a file bomb'"'"'s (a file' \
    '              that reads sectors of a file written, a disk read before)' \
    '  -h, --help  print this help and exit' \
    '  --version   print the version and exit' \
    '' \
    'd88get and d88ls are $D88GET and $D88LS when set, else found in PATH.' \
    '' \
    'Exit status:' \
    '  0  every image was extracted in full' \
    '  1  an image failed, had files not extracted in full, or had no disk of this layout' \
    '  2  a usage error, d88get or d88ls not found, a SOURCE_DIR that is not a folder or' \
    '     cannot be read in full, or an OUTPUT_DIR that cannot be made'
  exit 0
}

# Whether the locale takes UTF-8, as the programs tell it: the character set the C library
# loads for it, or, when it cannot load it, the one its name asks for.
utf8_shown=0
if [ "$(printf '\u00e9')" = $'\xc3\xa9' ]; then
  utf8_shown=1
else
  locale_name=${LC_ALL:-${LC_CTYPE:-${LANG:-}}}
  codeset=${locale_name#*.}
  codeset=${codeset%%@*}
  if [ "$codeset" != "$locale_name" ]; then
    case $codeset in [uU][tT][fF]-8 | [uU][tT][fF]8) utf8_shown=1 ;; esac
  fi
fi

# Sets the variable named $1 to $2 as the programs show a path in their messages: a tab as \t,
# a line feed \n, a carriage return \r, any other byte below 0x20 and 0x7F as \xhh; in a
# UTF-8 locale each well-formed UTF-8 sequence as it is, but those of U+0080 to U+009F; every
# other byte from 0x80 up as \xhh; every other byte, backslash included, as it is.
escape_into() {
  local LC_ALL=C _text=$2 _escaped='' _char _byte _i=0 _length _k _next _low _high
  if [[ $_text != *[![:print:]]* ]]; then
    printf -v "$1" '%s' "$_text"
    return
  fi
  while ((_i < ${#_text})); do
    _char=${_text:_i:1}
    printf -v _byte '%d' "'$_char"
    _length=1
    if ((_byte >= 0x20 && _byte < 0x7f)); then
      _escaped+=$_char
    elif ((_byte < 0x80)); then
      case $_char in
        $'\t') _escaped+='\t' ;;
        $'\n') _escaped+='\n' ;;
        $'\r') _escaped+='\r' ;;
        *) printf -v _char '\\x%02x' "$_byte"; _escaped+=$_char ;;
      esac
    else
      # The length of the well-formed sequence that starts here, 0 for none.
      _length=0 _low=0x80 _high=0xbf
      if ((utf8_shown)); then
        if ((_byte >= 0xc2 && _byte <= 0xdf)); then _length=2
        elif ((_byte >= 0xe0 && _byte <= 0xef)); then _length=3
          ((_byte != 0xe0)) || _low=0xa0
          ((_byte != 0xed)) || _high=0x9f
        elif ((_byte >= 0xf0 && _byte <= 0xf4)); then _length=4
          ((_byte != 0xf0)) || _low=0x90
          ((_byte != 0xf4)) || _high=0x8f
        fi
      fi
      for ((_k = 1; _k < _length; _k++)); do
        printf -v _next '%d' "'${_text:_i+_k:1}"
        if ((_next < _low || _next > _high)); then _length=0; break; fi
        _low=0x80 _high=0xbf
      done
      # U+0080 to U+009F are controls some terminals act on: escaped, as lone bytes are.
      if ((_length == 2 && _byte == 0xc2 && _next < 0xa0)); then
        printf -v _char '\\x%02x\\x%02x' "$_byte" "$_next"
        _escaped+=$_char
      elif ((_length > 0)); then
        _escaped+=${_text:_i:_length}
      else
        printf -v _char '\\x%02x' "$_byte"
        _escaped+=$_char
        _length=1
      fi
    fi
    ((_i += _length))
  done
  printf -v "$1" '%s' "$_escaped"
}

usage_error() {
  printf '%s: %s\n%s\nTry '\''%s --help'\'' for more information.\n' \
    "$prog" "$1" "$usage_line" "$prog" >&2
  exit 2
}

# Prints the absolute path of the program $1 names (a path, or a name looked up in PATH), or
# names it on standard error and exits with 2 when there is none.
find_program() {
  local name=$1 found shown
  if [[ $name == */* ]]; then
    [ -f "$name" ] && [ -x "$name" ] &&
      found=$(cd -- "$(dirname -- "$name")" && pwd -P)/${name##*/}
  else
    found=$(command -v -- "$name")
  fi || {
    escape_into shown "$name"
    printf '%s: %s not found\n' "$prog" "$shown" >&2
    exit 2
  }
  printf '%s\n' "$found"
}
# Prints "d88extract-all VERSION", the version of the d88get it runs, as its siblings print
# theirs, and exits.
print_version() {
  local getter version
  getter=$(find_program "${D88GET:-d88get}") || exit 2
  version=$("$getter" --version) || exit 2
  printf 'd88extract-all %s\n' "${version##* }"
  exit 0
}

jobs=
jobs_given=0
quiet=0
utf8=0
shared=0
while getopts ':j:quh-:' option; do
  case $option in
    j) jobs=$OPTARG jobs_given=1 ;;
    q) quiet=1 ;;
    u) utf8=1 ;;
    h) print_help ;;
    -)
      [ "$OPTARG" = help ] && print_help
      [ "$OPTARG" = version ] && print_version
      if [ "$OPTARG" = shared-sectors ]; then
        shared=1
        continue
      fi
      escape_into shown "--$OPTARG"
      usage_error "$shown: unknown option" ;;
    :) usage_error "-$OPTARG: a value is needed" ;;
    *)
      escape_into shown "-$OPTARG"
      usage_error "$shown: unknown option" ;;
  esac
done
shift $((OPTIND - 1))
if [ $# -ne 2 ]; then
  [ $# -eq 1 ] && operands='1 operand' || operands="$# operands"
  usage_error "SOURCE_DIR and OUTPUT_DIR needed, $operands given"
fi

if [ $jobs_given -eq 0 ]; then
  jobs=$(nproc 2>/dev/null || echo 1)
else
  escape_into shown "$jobs"
  case $jobs in *[!0-9]*) usage_error "-j: not a positive number: $shown" ;; esac
  while [ "${jobs#0}" != "$jobs" ]; do jobs=${jobs#0}; done
  [ -n "$jobs" ] || usage_error "-j: not a positive number: $shown"
  # No more jobs than images, below; a count that bash's arithmetic cannot hold is as many.
  [ ${#jobs} -le 9 ] || jobs=999999999
fi

getter=$(find_program "${D88GET:-d88get}") || exit 2
lister=$(find_program "${D88LS:-d88ls}") || exit 2

# The absolute, physical path of a folder, whatever bytes its name holds (a trailing newline
# would be lost to a plain command substitution).
absolute_dir() {
  local path
  path=$(cd -- "$1" && pwd -P && echo .) || return 1
  path=${path%.}
  printf '%s' "${path%$'\n'}"
}

if [ ! -d "$1" ]; then
  escape_into shown "$1"
  # The system's words for why, as cd gives them.
  reason=$(CDPATH='' cd -- "$1" 2>&1) && reason='Not a directory'
  printf '%s: %s: %s\n' "$prog" "$shown" "${reason##*: }" >&2
  exit 2
fi
source_dir=$(absolute_dir "$1") || exit 2
# The folders the run makes for OUTPUT_DIR, outermost first: those of them that hold nothing
# at the end go again, so that a run that writes nothing leaves the tree as it found it.
made_folders=()
path=$2
while [ ! -e "$path" ] && [ ! -L "$path" ]; do
  made_folders=("$path" "${made_folders[@]}")
  parent=$path
  while [[ $parent == */ && $parent != / ]]; do parent=${parent%/}; done
  case $parent in
    */*) parent=${parent%/*} ;;
    *) parent=. ;;
  esac
  [ -n "$parent" ] || parent=/
  [ "$parent" != "$path" ] || break
  path=$parent
done
remove_made_folders() {
  local i
  for ((i = ${#made_folders[@]} - 1; i >= 0; i--)); do
    rmdir -- "${made_folders[i]}" 2>/dev/null || break
  done
}
if ! reason=$(mkdir -p -- "$2" 2>&1); then
  remove_made_folders
  # A file where the folder goes: the words d88get gives for it, rather than mkdir's.
  if [ -e "$2" ] && [ ! -d "$2" ]; then reason='Not a directory'; fi
  escape_into shown "$2"
  printf '%s: %s: cannot create the folder: %s\n' "$prog" "$shown" "${reason##*: }" >&2
  exit 2
fi
output_dir=$(absolute_dir "$2") || exit 2

# Removes what runs of d88get that ended without cleaning up (killed outright) left in
# OUTPUT_DIR: regular files named as d88get names its temporary files, .d88-partial-PID-N,
# whose process PID no longer runs. Another run's, still going, are left alone.
remove_temporaries() {
  local path name pid
  while IFS= read -r -d '' path; do
    name=${path##*/}
    [[ $name =~ ^\.d88-partial-([0-9]{1,10})-[0-9]{1,10}$ ]] || continue
    pid=$((10#${BASH_REMATCH[1]}))
    if [ -d /proc/self ]; then
      [ -e "/proc/$pid" ] && continue
    else
      kill -0 "$pid" 2>/dev/null && continue
    fi
    [ -f "$path" ] && [ ! -L "$path" ] && rm -f -- "$path"
  done < <(LC_ALL=C find "$output_dir" -type f -name '.d88-partial-*' -print0 2>/dev/null)
}

tally=$(mktemp -d) || exit 2
# Clears the progress line, when there is one.
shown_progress=0
clear_progress() {
  [ $shown_progress -eq 0 ] || printf '\r\e[K' >&2
  shown_progress=0
}
# An interrupted run leaves no progress line behind either.
trap 'clear_progress; rm -rf -- "$tally"; remove_made_folders' EXIT
remove_temporaries


# The jobs' side. Each job is a bash given the settings below and then images, each as
# "INDEX:SIZE PATH": PATH an absolute path below source_dir, SIZE its length in bytes and INDEX
# its place in the list. It writes lines of three kinds to standard output, each with one
# write, so that no two jobs' lines mix: "p INDEX TEXT", a part of a message line; "l INDEX
# TEXT", the last part of one; and "r INDEX OUTCOME" once the image is done, OUTCOME one of
# extracted, partial (with files not extracted in full), failed and nolayout.
extract_batch() {
  prog=$1 lister=$2 getter=$3 source_dir=$4 output_dir=$5 utf8=$6 tally=$7 utf8_shown=$8
  shared=$9
  shift 9
  # A report that is not there is created only where nothing is (O_EXCL), so that a link put
  # in its place since it was checked is not followed.
  set -C
  local item index rest
  for item; do
    index=${item%%:*}
    rest=${item#*:}
    extract_one "$index" "${rest%% *}" "${rest#* }"
  done
  return 0
}

# Writes message line $2 about image number $1, in parts short enough for one write each.
message() {
  local LC_ALL=C text=$2
  local -r kPart=2048
  while [ ${#text} -gt $kPart ]; do
    printf 'p %s %s\n' "$1" "${text:0:kPart}"
    text=${text:kPart}
  done
  printf 'l %s %s\n' "$1" "$text"
}

# Passes on the lines program $2 wrote on standard error about image number $1 ($3, one message
# a line), each with "PROGRAM: IMAGE: " in its own words (or "PROGRAM: " for a line that names
# no image) replaced by "d88extract-all: IMAGE: ". Sets verdicts to the disks the lines find
# of another layout or unformatted (" N" each), no_disk to 1 when they say that the image holds
# no disk, and other_lines to the count of the other lines.
pass_on() {
  local index=$1 program=$2 line tail
  verdicts='' no_disk=0 other_lines=0
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    tail=${line#"$program: $shown: "}
    [ "$tail" != "$line" ] || tail=${line#"$program: "}
    message "$index" "$prog: $shown: $tail"
    if [[ $tail =~ ^(disk ([0-9]+): )?(not this layout|unformatted):\  ]]; then
      verdicts+=" ${BASH_REMATCH[2]:-0}"
    elif [[ $tail == 'not a D88 image' || $tail == 'not a D88 image ('* ||
      $tail == 'no disk in the image' ]]; then
      no_disk=1
    else
      other_lines=$((other_lines + 1))
    fi
  done <<<"$3"
}

# Sets disks to the number of disks image $1 ($2 bytes long) holds, as the reader counts them:
# the disks lie end to end, the 32-bit size at offset 28 of each header giving the offset of
# the next, and a disk is there when its 688-byte header is there in full. Only the first
# header is read here; for an image of more disks than one, d88get tells the count.
disk_count() {
  local LC_ALL=C image=$1 size=$2 byte value=0 i answer
  local -r kHeaderSize=688 kSizeOffset=28 kSizeEnd=32
  disks=0
  [ "$size" -ge $kHeaderSize ] || return 0
  disks=1
  {
    for ((i = 0; i < kSizeEnd; i++)); do
      # One byte: empty when it is the delimiter, a NUL.
      IFS= read -r -d '' -n 1 byte || return 0
      [ $i -ge $kSizeOffset ] || continue
      if [ -n "$byte" ]; then printf -v byte '%d' "'$byte"; else byte=0; fi
      value=$((value | byte << 8 * (i - kSizeOffset)))
    done
  } <"$image"
  [ $((value + kHeaderSize)) -le "$size" ] || return 0
  # "d88get: IMAGE: no disk 999999: the image holds K disks", as no image holds that disk.
  answer=$("$getter" -p -d 999999 -- "$image" 2>&1 >/dev/null)
  answer=${answer##*: the image holds }
  answer=${answer%% disk*}
  case $answer in '' | *[!0-9]*) disks=2 ;; *) disks=$answer ;; esac
}

# Says why image number $1 failed, about path $2 of OUTPUT_DIR, and that it failed.
fail_at() {
  local shown_path
  escape_into shown_path "$2"
  message "$1" "$prog: $shown: $shown_path: $3"
  printf 'r %s failed\n' "$1"
}

# Extracts image $3, $2 bytes long, number $1 of the list.
extract_one() {
  local index=$1 size=$2 image=$3
  local rel=${image#"$source_dir"/}
  local folder="$output_dir/$rel" report="$output_dir/$rel.tsv"
  local errors="$tally/errors.$$"
  local shown rows lines status verdicts no_disk other_lines disks
  escape_into shown "$image"

  # The rows come through a pipe, so that a file size limit cannot cut them short before they
  # reach the report.
  local list_options=(--tsv -a)
  [ "$utf8" -eq 0 ] || list_options+=(--utf8-names)
  rows=$("$lister" "${list_options[@]}" -- "$image" 2>|"$errors")
  status=$?
  lines=''
  IFS= read -r -d '' lines <"$errors"
  if [ $status -ge 2 ]; then
    pass_on "$index" d88ls "$lines"
    [ $status -eq 2 ] || message "$index" "$prog: $shown: d88ls ended with status $status"
    printf 'r %s failed\n' "$index"
    return
  fi
  # Only what d88ls says of an image with no disk of this layout is passed on; of the others
  # d88get says the same, and what it wrote.
  pass_on "$index" d88ls "$lines" >/dev/null
  disks=0
  [ $no_disk -eq 1 ] || disk_count "$image" "$size"
  local -A other_layout=()
  local disk
  for disk in $verdicts; do other_layout[$disk]=1; done
  if [ "$disks" -le ${#other_layout[@]} ]; then
    pass_on "$index" d88ls "$lines"
    printf 'r %s nolayout\n' "$index"
    return
  fi

  # Every folder on the way, the image's own included, is a folder and not a link to one; those
  # that are missing are made, one level at a time, by d88get for the first file it writes into
  # them, and here for the report.
  local path=$output_dir part rest=$rel
  while :; do
    part=${rest%%/*}
    path+=/$part
    if [ -L "$path" ]; then
      fail_at "$index" "$path" 'is a symbolic link, not followed'
      return
    fi
    [ -e "$path" ] || break
    if [ ! -d "$path" ]; then
      fail_at "$index" "$path" 'is not a folder'
      return
    fi
    [ "$rest" != "$part" ] || break
    rest=${rest#*/}
  done
  if [ -L "$report" ]; then
    fail_at "$index" "$report" 'is a symbolic link, not followed'
    return
  elif [ -e "$report" ] && [ ! -f "$report" ]; then
    fail_at "$index" "$report" 'is not a regular file'
    return
  fi

  local options=(--directory="$folder")
  [ "$utf8" -eq 0 ] || options+=(--utf8-names)
  [ "$disks" -eq 1 ] || options+=(--all-disks)
  [ "$shared" -eq 0 ] || options+=(--shared-sectors)
  lines=$("$getter" "${options[@]}" -- "$image" 2>&1 >/dev/null)
  status=$?
  pass_on "$index" d88get "$lines"
  case $status in
    0) ;;
    1) ;;
    2)
      printf 'r %s failed\n' "$index"
      return ;;
    *)
      message "$index" "$prog: $shown: d88get ended with status $status"
      printf 'r %s failed\n' "$index"
      return ;;
  esac

  # The folders above the report that d88get did not make, as it made none for an image whose
  # files it could not write.
  local reason
  path=$output_dir
  rest=$rel
  while [[ $rest == */* ]]; do
    path+=/${rest%%/*}
    rest=${rest#*/}
    [ -d "$path" ] && [ ! -L "$path" ] && continue
    if ! reason=$(mkdir -- "$path" 2>&1); then
      fail_at "$index" "$path" "cannot create the folder: ${reason##*: }"
      return
    fi
  done

  # A report from an earlier run is replaced; a new one is made only where nothing is.
  local written=0
  [ -z "$rows" ] || rows+=$'\n'
  if [ -f "$report" ]; then
    { printf '%s' "$rows" >|"$report" && written=1; } 2>|"$errors"
  else
    { printf '%s' "$rows" >"$report" && written=1; } 2>|"$errors"
  fi
  if [ $written -eq 0 ]; then
    reason=''
    IFS= read -r -d '' reason <"$errors"
    reason=${reason%$'\n'}
    # A write that failed leaves the report in part: it goes. One that could not be opened
    # made nothing.
    if [[ $reason == *'write error: '* ]]; then
      rm -f -- "$report"
      reason=${reason##*write error: }
    else
      reason=${reason##*: }
    fi
    fail_at "$index" "$report" "cannot write the report: ${reason:-unknown error}"
    return
  fi
  # d88get's lines besides the verdicts on disks of another layout are of files or
  # directories not written in full.
  if [ $status -eq 1 ] && [ $other_lines -gt 0 ]; then
    printf 'r %s partial\n' "$index"
  else
    printf 'r %s extracted\n' "$index"
  fi
}
export -f extract_batch message pass_on disk_count fail_at extract_one escape_into

# The images, "SIZE PATH" each. Paths from find start with source_dir, an absolute path, so
# that none can be taken for an option.
run_status=0
LC_ALL=C find "$source_dir" -samefile "$output_dir" -prune -o -type f \
  \( -iname '*.d88' -o -iname '*.d77' \) -printf '%s %p\0' \
  >"$tally/images" 2>"$tally/find-errors" || run_status=2
while IFS= read -r line; do
  printf '%s: %s\n' "$prog" "$line" >&2
done <"$tally/find-errors"
mapfile -d '' -t images <"$tally/images"
count=${#images[@]}

[ "$jobs" -le "$count" ] || jobs=$count
# Several images to a job when there are many, so that few bashes are started; enough jobs
# that the last ones end close together.
batch=1
[ "$jobs" -eq 0 ] || batch=$((count / (4 * jobs)))
[ "$batch" -ge 1 ] || batch=1
[ "$batch" -le 32 ] || batch=32

progress=0
columns=80
if [ $quiet -eq 0 ] && [ -t 2 ]; then
  progress=1
  size=$(stty size <&2 2>/dev/null) && [ "${size#* }" -gt 0 ] 2>/dev/null && columns=${size#* }
fi

# Draws "[k/n] PATH" over the line the cursor is on, cut to fit on it, for image number $1.
draw_progress() {
  local path=${images[$1]#* } prefix="[$finished/$count] " room
  escape_into path "${path#"$source_dir"/}"
  room=$((columns - 1 - ${#prefix}))
  # A character can take two columns; a path of ASCII only takes one a character.
  [[ $path == *[![:ascii:]]* ]] && room=$((room / 2))
  if [ ${#path} -gt "$room" ]; then
    if [ "$room" -gt 3 ]; then path="...${path: -$((room - 3))}"; else path=''; fi
  fi
  printf '\r%s%s\e[K' "$prefix" "$path" >&2
  shown_progress=1
}

finished=0 extracted=0 failed=0 partial=0 nolayout=0
pending=()
# The jobs run in a process group of their own (job control, for them alone), which an
# interrupt, a hangup or a termination request ends as a whole: each d88get removes the
# temporary file it holds as it ends, and what was done is told below as ever.
mkfifo "$tally/records" || exit 2
if [ -n "$stopped_by" ]; then
  # Stopped before the jobs start: none is started.
  echo 'x 0' >"$tally/records" &
else
  set -m
  {
    for ((i = 0; i < count; i++)); do printf '%s:%s\0' "$i" "${images[i]}"; done |
      xargs -0 -r -n "$batch" -P "$jobs" "$BASH" -c 'extract_batch "$@"' "$prog" \
        "$prog" "$lister" "$getter" "$source_dir" "$output_dir" "$utf8" "$tally" "$utf8_shown" \
        "$shared"
    echo "x $?"
  } >"$tally/records" &
  job_group=$!
  set +m
fi
[ -z "$stopped_by" ] || stop_jobs "$stopped_by"
xargs_status=0
while :; do
  IFS= read -r record
  read_status=$?
  # A signal taken while waiting: the jobs are told to end, and what they still say is read.
  [ $read_status -gt 128 ] && continue
  [ $read_status -eq 0 ] || break
    kind=${record%% *}
    record=${record#* }
    index=${record%% *}
    text=${record#* }
    case $kind in
      p) pending[index]+=$text ;;
      l) pending[index]+=$text$'\n' ;;
      r)
        if [ -n "${pending[index]+set}" ]; then
          clear_progress
          printf '%s' "${pending[index]}" >&2
          unset 'pending[index]'
        fi
        finished=$((finished + 1))
        case $text in
          extracted) extracted=$((extracted + 1)) ;;
          partial) partial=$((partial + 1)) ;;
          failed) failed=$((failed + 1)) ;;
          nolayout) nolayout=$((nolayout + 1)) ;;
        esac
        [ $progress -eq 0 ] || draw_progress "$index" ;;
      x) xargs_status=$record ;;
    esac
done <"$tally/records"
wait
trap - INT TERM HUP
clear_progress
# What a job that ended early said of its image.
[ ${#pending[@]} -eq 0 ] || printf '%s' "${pending[@]}" >&2
if [ -n "$stopped_by" ]; then
  # Whatever a job killed outright may have left.
  remove_temporaries
  printf '%s: stopped by SIG%s\n' "$prog" "$stopped_by" >&2
elif [ "$xargs_status" -ne 0 ]; then
  printf '%s: xargs ended with status %s\n' "$prog" "$xargs_status" >&2
  run_status=2
fi
if [ $finished -lt "$count" ]; then
  printf '%s: %d of %d images not done\n' "$prog" $((count - finished)) "$count" >&2
  run_status=2
fi

extracted=$((extracted + partial))
[ $extracted -eq 1 ] && images_extracted='1 image' || images_extracted="$extracted images"
printf '%s: %s extracted, %d failed, %d with files not extracted in full, %d with %s\n' \
  "$prog" "$images_extracted" $failed $partial $nolayout 'no disk of this layout' >&2
if [ -n "$stopped_by" ]; then
  # Ended as the signal ends a program, once the summary is out.
  trap - EXIT
  clear_progress
  rm -rf -- "$tally"
  remove_made_folders
  trap - "$stopped_by"
  kill -s "$stopped_by" $$
fi
[ $run_status -eq 0 ] || exit $run_status
[ $((failed + partial + nolayout)) -eq 0 ] || exit 1
exit 0
