# The usage of the bash scripts, sourced by each of them before it does
# anything: --help or -h prints the script's usage, its header comment (the
# comment lines after "#!"), and exits 0; an option the script does not take,
# or more words than it takes, prints what is wrong and the usage on stderr
# and exits 2. Nothing else runs in either case.
#   . "$(dirname "$0")/usage.bash"
#   usage_check MOST [OPTION...] -- "$@"
# MOST is the number of words (operands) the script takes at most, or "any";
# each OPTION is an option it takes besides --help. Words after the checked
# ones that belong to another program (cmake's, libFuzzer's) are left out by
# the caller ("${@:1:2}").

# The script's name as typed from the source folder: scripts/test, .ci/run.
usage_name() { printf '%s/%s\n' "$(basename "$(dirname "$0")")" "$(basename "$0")"; }

usage_text() { awk 'NR == 1 && /^#!/ { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$0"; }

# Prints what is wrong and the usage on stderr, and exits 2.
usage_error() {
  {
    echo "$(usage_name): $1"
    usage_text
  } >&2
  exit 2
}

usage_check() {
  local most="$1" word operands=0
  shift
  local options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  [ $# -gt 0 ] && shift
  for word in "$@"; do
    case "$word" in
      --help | -h)
        usage_text
        exit 0 ;;
    esac
  done
  for word in "$@"; do
    if [[ "$word" == -?* ]]; then
      [[ " ${options[*]} " == *" $word "* ]] || usage_error "unknown option \"$word\""
    else
      operands=$((operands + 1))
    fi
  done
  if [ "$most" != any ] && [ "$operands" -gt "$most" ]; then
    if [ "$most" -eq 0 ]; then
      usage_error "takes no arguments (given: $*)"
    fi
    usage_error "takes at most $most argument(s) (given: $*)"
  fi
}
