# bash completion for d88extract: its one argument is a D88 image, so offer the files whose
# names end in .d88 or .d77, in any case, and folders to look in.
_d88extract() {
  COMPREPLY=()
  [ "$COMP_CWORD" -eq 1 ] || return 0
  local cur=${COMP_WORDS[COMP_CWORD]} name
  local IFS=$'\n'
  for name in $(compgen -f -- "$cur"); do
    if [ -d "$name" ]; then
      COMPREPLY+=("$name")
    else
      case ${name,,} in
        *.d88 | *.d77) COMPREPLY+=("$name") ;;
      esac
    fi
  done
}
complete -o filenames -F _d88extract d88extract
