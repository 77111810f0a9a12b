#!/usr/bin/env bash
# Runs the Windows Kurnex under wine and the Linux Kurnex on the same
# instructions (FEX, VIE, VERS, in an instruction file and in direct mode)
# and compares every file they write, byte for byte.
#
#   scripts/windows/check-kurnex.sh [LINUX_KURNEX] [WINDOWS_KURNEX]
#
# Defaults: build/release/bin/kurnex and build/windows/bin/kurnex.exe (the
# `release` and `windows` presets). Wine runs in a prefix of its own under
# the Windows build folder (scripts/windows/wine-env.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
linux=$(realpath "${1:-build/release/bin/kurnex}")
windows=$(realpath "${2:-build/windows/bin/kurnex.exe}")
for f in "$linux" "$windows"; do
  [[ -x "$f" || -f "$f" ]] || { echo "check-kurnex: missing $f" >&2; exit 2; }
done

build=$(dirname "$(dirname "$windows")")
work=$build/check-kurnex
rm -rf "$work"
mkdir -p "$work"

source scripts/windows/wine-env.sh "$build"
# The session ends with the script, however that ends.
kurno_wine_start
trap kurno_wine_stop EXIT
winpath() { kurno_winpath "$@"; }

prepare() {  # prepare <dir> <folder-as-the-program-sees-it> <separator> <kurnex.exe-as-seen>
  local dir=$1 demo=$2 sep=$3
  mkdir -p "$dir/Temp"
  cp -r samples/kurnex/arquivos/. "$dir/"
  # The version resource read is that of a program built for the tests.
  cp tests/fixtures/pe/versao_pe32.exe "$dir/programa.exe"
  # A name outside ASCII: arguments and ANSI instruction files must reach
  # the file system as the same name.
  printf '<nota/>\r\n' >"$dir/NFE/ação.xml"
  printf 'FEX|%s%sNFE%sação.xml\r\n' "$demo" "$sep" "$sep" | iconv -f UTF-8 -t CP1252 >"$dir/acentos.txt"
  # COP, then DIRF on the folder that Dir.InI names (its listing file too).
  printf 'COP|%s%sNFE%snota.xml|%s%sNFE%snota-copia.xml\r\n' "$demo" "$sep" "$sep" "$demo" "$sep" \
    "$sep" >"$dir/copia.txt"
  printf 'DIRF|%s%s|*.xml/*.InI\r\n' "$demo" "$sep" >"$dir/listagem.txt"
  # VERS on the Windows program itself (the Linux build reads the same file).
  mkdir -p "$dir/proprio"
  cp samples/kurnex/arquivos/Version.InI "$dir/proprio/"
  printf 'VERS|%s%sproprio%s|%s\r\n' "$demo" "$sep" "$sep" "$4" >"$dir/proprio.txt"
  local d=${demo//\\/\\\\}
  sed -i "s|{DEMO}/|$d${sep//\\/\\\\}|g" "$dir/Dir.InI"
  printf 'FEX|%s%sNFE%snota.xml\r\nFEX|%s%sNFE%sfalta.xml\r\nVIE|24.000.004-8|AL\r\nVIE|24.000.004-9|AL\r\nVERS|%s%s|%s%sprograma.exe\r\n' \
    "$demo" "$sep" "$sep" "$demo" "$sep" "$sep" "$demo" "$sep" "$demo" "$sep" >"$dir/instrucoes.txt"
}

runs() {  # runs <dir> <folder-as-seen> <separator> <program...>
  local dir=$1 demo=$2 sep=$3
  shift 3
  local n=0
  run1() {
    n=$((n + 1))
    set +e
    "$@" 2>"$dir/stderr.$n" >"$dir/stdout.$n"
    echo $? >"$dir/rc.$n"
    set -e
    # The direct mode's answer file is rewritten by every call: keep each.
    [[ -f "$dir/Temp/FUNCOES.txt" ]] && mv "$dir/Temp/FUNCOES.txt" "$dir/funcoes.$n"
    true
  }
  run1 "$@" "$demo${sep}instrucoes.txt"
  run1 "$@" FEX "$demo${sep}NFE${sep}nota.xml"
  run1 "$@" FEX "$demo${sep}NFE"
  run1 "$@" VIE 24.000.004-8 AL
  run1 "$@" VIE 24.000.004-9 AL
  run1 "$@" VIE "ação" SP
  run1 "$@" FEX "$demo${sep}NFE${sep}ação.xml"
  run1 "$@" "$demo${sep}acentos.txt"
  run1 "$@" "$demo${sep}copia.txt"
  run1 "$@" "$demo${sep}listagem.txt"
  run1 "$@" "$demo${sep}proprio.txt"
}

prepare "$work/linux" "$work/linux" / "$windows"
prepare "$work/win" "$(winpath "$work/win")" '\' "$(winpath "$windows")"
KURNEX_UI=console KURNEX_TEMP_DIR="$work/linux/Temp" runs "$work/linux" "$work/linux" / "$linux"
KURNEX_UI=console KURNEX_TEMP_DIR="$(winpath "$work/win/Temp")" \
  WINEDEBUG=-all runs "$work/win" "$(winpath "$work/win")" '\' wine "$windows"

# Every file either side wrote, compared byte for byte.
status=0
compared=0
while IFS= read -r f; do
  compared=$((compared + 1))
  if [[ ! -f "$work/win/$f" ]]; then
    echo "only on Linux: $f"
    status=1
  elif ! cmp -s "$work/linux/$f" "$work/win/$f"; then
    echo "differs: $f"
    diff <(od -c "$work/linux/$f") <(od -c "$work/win/$f") | head -20
    status=1
  fi
done < <(cd "$work/linux" && find . -type f ! -name instrucoes.txt ! -name acentos.txt ! -name copia.txt ! -name listagem.txt ! -name Dir.InI ! -name proprio.txt | sort)
while IFS= read -r f; do
  [[ -f "$work/linux/$f" ]] || { echo "only on Windows: $f"; status=1; }
done < <(cd "$work/win" && find . -type f ! -name instrucoes.txt ! -name acentos.txt ! -name copia.txt ! -name listagem.txt ! -name Dir.InI ! -name proprio.txt | sort)
echo "check-kurnex: $compared files compared, $([[ $status == 0 ]] && echo all equal || echo DIFFERENCES)"
exit $status
