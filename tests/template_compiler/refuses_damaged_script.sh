#!/usr/bin/env bash
# The template script compiler run as the build runs it: a sound script gives its table, and a
# damaged one fails with the loader's message naming the row at fault, writing nothing. Usage:
#   refuses_damaged_script.sh /path/to/velnor_template_script_compiler /path/to/odd-texts.json
set -euo pipefail
compiler="${1:?path to the compiler}"
script="${2:?path to a sound script}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

"$compiler" odd-texts "$script" "$work/sound.cpp"
grep -q '^const CompiledTemplateScript oddTexts{$' "$work/sound.cpp" ||
  { echo "FAIL: no table for the sound script"; failures=$((failures + 1)); }

# refuses NAME ID SED-EDIT EXPECTED-MESSAGE
refuses() {
  local name="$1" id="$2" edit="$3" expected="$4"
  sed "$edit" "$script" > "$work/$name.json"
  if "$compiler" "$id" "$work/$name.json" "$work/$name.cpp" 2> "$work/$name.err"; then
    echo "FAIL: $name: compiled"; failures=$((failures + 1)); return
  fi
  if ! grep -qF "$expected" "$work/$name.err"; then
    echo "FAIL: $name: said: $(cat "$work/$name.err")"; failures=$((failures + 1))
  fi
  if [ -e "$work/$name.cpp" ]; then
    echo "FAIL: $name: wrote a table"; failures=$((failures + 1))
  fi
}

refuses clock odd-texts 's/"at": "8:01"/"at": "7:59"/' \
  "the template script was refused: odd/a-002: clock time 7:59 does not follow the row before it on its day"
refuses builder odd-texts 's/"builder": "task"/"builder": "chore"/' \
  "the template script was refused: odd/a-007: builder: unknown builder 'chore'"
refuses cast odd-texts 's/{cast:Design lead}/{cast:Nobody}/' \
  "odd/a-002: speaker: no cast member has the role 'Nobody'"
refuses template marketing "s/^//" \
  "the template script was refused: the file is not the script of marketing"
refuses malformed odd-texts 's/"format": 1,/"format": 1/' "the template script was refused: "

[ "$failures" -eq 0 ] && echo "all compiler checks passed"
exit "$failures"
