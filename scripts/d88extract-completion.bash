# bash completion for d88extract, d88ls, d88get and d88extract-all, installed under each name.
# Images are offered as the files whose names end in .d88 or .d77, in any case, and folders to
# look in: for d88extract's one argument, for every argument of d88ls, and for d88get's first
# operand, beside their options; d88get's -C takes a folder. d88extract-all takes its options,
# then two folders.

# Sets COMPREPLY to the images and folders whose names start with $1.
_d88_images() {
  local name
  local IFS=$'\n'
  for name in $(compgen -f -- "$1"); do
    if [ -d "$name" ]; then
      COMPREPLY+=("$name")
    else
      case ${name,,} in
        *.d88 | *.d77) COMPREPLY+=("$name") ;;
      esac
    fi
  done
}

# Reads the words before the one being completed as the program's parser would, and sets the
# caller's operands (the operands among them), options (options are still taken: no -- yet)
# and value (the word being completed is an option's value). $1: the long options, spelled out
# and by prefix, that take a value, separated by spaces; $2: the letters whose options take
# one (a bundle whose last letter is one takes the next word); $3: "on" when options may follow
# operands (getopt_long), "off" when the first operand ends them (getopts).
_d88_words() {
  local word i
  operands=0 options=true value=false
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if $value; then
      value=false
    elif $options && [ "$word" = -- ]; then
      options=false
    elif $options && [[ $word == --* ]]; then
      [[ " $1 " != *" $word "* ]] || value=true
    elif $options && [[ $word == -?* ]]; then
      [[ -z $2 || $word != *["$2"] ]] || value=true
    else
      [ "$3" = on ] || options=false
      operands=$((operands + 1))
    fi
  done
}

_d88extract() {
  COMPREPLY=()
  [ "$COMP_CWORD" -eq 1 ] || return 0
  _d88_images "${COMP_WORDS[COMP_CWORD]}"
}

_d88ls() {
  COMPREPLY=()
  local cur=${COMP_WORDS[COMP_CWORD]} operands options value
  _d88_words '' '' on
  # After --, a word that starts with a dash is an image too.
  if $options && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-a --all -u --utf8-names --tsv --json --tracks -h --help
      --version' -- "$cur")
  else
    _d88_images "$cur"
  fi
}

# d88get: its options; a folder after -C and --directory; nothing after -d and --disk (a
# number) or after the image (the names of files on the disk).
_d88get() {
  COMPREPLY=()
  local cur=${COMP_WORDS[COMP_CWORD]} operands options value
  _d88_words '--directory --disk --dir --di --dis' Cd on
  if $value; then
    case ${COMP_WORDS[COMP_CWORD - 1]} in
      -d | --disk | --dis | *d) return 0 ;;
    esac
    local IFS=$'\n'
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    return 0
  fi
  if $options && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-C -d -a -n -p -u -v -h --directory --disk --all-disks
      --no-clobber --stdout --utf8-names --verbose --shared-sectors --help --version' -- "$cur")
  elif [ "$operands" -eq 0 ]; then
    _d88_images "$cur"
  fi
}

# d88extract-all: its options until the first folder (it parses them with getopts, which stops
# there), nothing after -j (a number), and two folders.
_d88extract_all() {
  COMPREPLY=()
  local cur=${COMP_WORDS[COMP_CWORD]} operands options value
  _d88_words '' j off
  $value && return 0
  if $options && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-j -q -u --shared-sectors -h --help --version' -- "$cur")
  elif [ "$operands" -lt 2 ]; then
    local IFS=$'\n'
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  fi
}

complete -o filenames -F _d88extract d88extract
complete -o filenames -F _d88ls d88ls
complete -o filenames -F _d88get d88get
complete -o filenames -F _d88extract_all d88extract-all
