#!/usr/bin/env bash
# Names in every script on Windows (part of tools/windows-check.sh): on the
# sample volume of names in many scripts (make-sample-disk --unicode-names),
# vantrel-cli.exe under Wine, given the image by a name in Cyrillic, restores
# the same tree, names and bytes as the Linux build, prints the same JSON
# (valid UTF-8 when redirected), and restores a file given with --file by a
# Cyrillic path. Run once with Wine's
# usual code page (1252) and once with a Cyrillic one (1251), so that nothing
# depends on the code page.
#   tools/windows-unicode-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$PWD/build-windows/wineprefix}"
volume=build/test-fixtures/geometry/scripts.img
if [ ! -f "$volume" ]; then
  [ -x build/bin/make-sample-disk ] || cmake --build build --target make-sample-disk
  mkdir -p "$(dirname "$volume")"
  build/bin/make-sample-disk --out "$volume" --files 60 --deleted 10 --size-mib 64 --unicode-names --seed 23 --quiet
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
linux_cli() { XDG_CONFIG_HOME="$work/config" build/bin/vantrel-cli --drive "0=$volume" "$@"; }
locale_env=()
on_wine() { env "${locale_env[@]}" wine "$@"; }
# The image is given to the Windows build by a name in Cyrillic: --drive takes any character.
ln -s "$PWD/$volume" "$work/Диск 資料.img"
windows_cli() { on_wine build-windows/bin/vantrel-cli.exe --drive "0=Z:$work/Диск 資料.img" "$@"; }

linux_cli restore 1 --deleted-only --quiet --to "$work/linux" 2>/dev/null >/dev/null
linux_cli scan 1 --all-files --json --quiet > "$work/linux.json" 2>/dev/null
cyrillic='0\Scripts\Фото\Привет мир.mp3'
[ -s "$work/linux/0/Scripts/Фото/Привет мир.mp3" ]

# A Cyrillic ANSI code page: Wine takes it from the locale, which is made
# here without root (LOCPATH) when the system has not got it.
mkdir -p "$work/locales"
localedef -i ru_RU -f UTF-8 "$work/locales/ru_RU.UTF-8" >/dev/null 2>&1 || true
[ -f "$work/locales/ru_RU.UTF-8/LC_CTYPE" ] || { echo "localedef could not make the ru_RU.UTF-8 locale (package locales)"; exit 1; }
for code_page in 1252 1251; do
  if [ "$code_page" = 1251 ]; then locale_env=(LOCPATH="$work/locales" LC_ALL=ru_RU.UTF-8); fi
  wineserver -k 2>/dev/null || true
  echo "== names in every script under Wine, ANSI code page $code_page"
  cat > "$work/acp.c" <<'PROGRAM'
#include <windows.h>
#include <stdio.h>
int main(void) { printf("%u\n", GetACP()); return 0; }
PROGRAM
  x86_64-w64-mingw32-gcc -o "$work/acp.exe" "$work/acp.c"
  actual=$(on_wine "$work/acp.exe" | tr -d '\r')
  [ "$actual" = "$code_page" ] || { echo "Wine runs with code page $actual, not $code_page"; exit 1; }

  rm -rf "$work/windows" "$work/one"
  windows_cli restore 1 --deleted-only --quiet --to "Z:$work/windows" 2> "$work/restore.err" >/dev/null
  diff -r "$work/linux" "$work/windows"
  grep -q 'renamed: 0\\Scripts\\Forbidden\\what?.txt restored as' "$work/restore.err"
  echo "restored tree: $(find "$work/windows" -type f | wc -l) files, the same names and bytes as the Linux build"

  windows_cli scan 1 --all-files --json --quiet > "$work/windows.json" 2>/dev/null
  python3 - "$work/linux.json" "$work/windows.json" <<'COMPARE'
import json, sys
def files(path):
    with open(path, "rb") as f:
        listed = json.loads(f.read().decode("utf-8"))  # strict: valid UTF-8 or an error
    # The date and time texts follow each system's local format; the rest must be equal.
    return [{k: v for k, v in entry.items() if k not in ("date", "time")} for entry in listed]
linux, windows = files(sys.argv[1]), files(sys.argv[2])
assert linux == windows, "the JSON of the two builds differs"
assert any(e["name"] == "Привет мир.mp3" for e in windows)
print(f"--json: {len(windows)} files, valid UTF-8, equal to the Linux build's")
COMPARE

  windows_cli restore 1 --file "$cyrillic" --quiet --to "Z:$work/one" 2>/dev/null >/dev/null
  cmp "$work/linux/0/Scripts/Фото/Привет мир.mp3" "$work/one/0/Scripts/Фото/Привет мир.mp3"
  echo "--file with a Cyrillic path: restored"
done
wineserver -k 2>/dev/null || true
echo "Names in every script: passed."
