# bash completion for d88extract and d88ls, installed under both names. Images are offered as
# the files whose names end in .d88 or .d77, in any case, and folders to look in: for
# d88extract's one argument, and for every argument of d88ls, beside its options.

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

_d88extract() {
  COMPREPLY=()
  [ "$COMP_CWORD" -eq 1 ] || return 0
  _d88_images "${COMP_WORDS[COMP_CWORD]}"
}

_d88ls() {
  COMPREPLY=()
  local cur=${COMP_WORDS[COMP_CWORD]} i
  # After --, a word that starts with a dash is an image too.
  for ((i = 1; i < COMP_CWORD; i++)); do
    [ "${COMP_WORDS[i]}" != -- ] || { _d88_images "$cur"; return 0; }
  done
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '-a --all --tsv --tracks -h --help --version' -- "$cur")
  else
    _d88_images "$cur"
  fi
}

complete -o filenames -F _d88extract d88extract
complete -o filenames -F _d88ls d88ls
