#!/usr/bin/env bash
# The Windows build of the desktop program, run under Wine on an X display of
# Xvfb (part of tools/windows-check.sh, which builds it):
#   - vantrel.exe needs no DLL beyond Windows' own;
#   - vantrel.exe --screenshots renders every window, each the size of the
#     window in docs/screenshots (rendered by the Linux build);
#   - the desktop tests for Windows (title-bar drag, folder chooser, registry
#     icons, options in the registry, captions in five languages with Windows'
#     fonts, the hand-over to a running instance, a whole scan and restore, names
#     in many scripts shown and restored whole);
#   - a second vantrel.exe under the same Wine prefix hands over to the first
#     and ends.
#   tools/windows-desktop-check.sh TEST-VOLUME
set -euo pipefail
cd "$(dirname "$0")/.."
volume=$1
bin=build-windows/bin
export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$PWD/build-windows/wineprefix}"
winpath() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" | tr / '\\\\'; }
# Each run gets a display of its own and a Wine server of its own: a server
# left from the run before (it stays a few seconds) keeps that run's display,
# or none, and the windows of the next run would never be shown.
on_display() {
  wineserver -k 2>/dev/null || true
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

echo "== vantrel.exe: one executable"
dlls=$(x86_64-w64-mingw32-objdump -p $bin/vantrel.exe | sed -n 's/.*DLL Name: //p' | tr -d '\r')
foreign=$(echo "$dlls" | grep -Eiv '^(api-ms-win-.*|(kernel|user|gdi|advapi|shell|ole|oleaut|comdlg|ws2_|crypt|netapi|wtsapi|imm|winmm|version|iphlpapi|userenv|secur|bcrypt|authz|shlwapi|shcore|uxtheme|dwmapi|dwrite|d3d9|d3d11|dxgi|winhttp|msvcrt)[a-z0-9_]*\.dll)$' || true)
if [ -n "$foreign" ]; then
  echo "vantrel.exe needs DLLs Windows does not have: $foreign" >&2
  exit 1
fi
# (grep -c, not -q: a pipe cut short would fail the check under pipefail.)
[ "$(strings -el $bin/vantrel.exe | grep -c 'Vantrel: deleted files back')" -gt 0 ] ||
  { echo "vantrel.exe has no version resource" >&2; exit 1; }
[ "$(grep -c 'requireAdministrator' $bin/vantrel.exe)" -gt 0 ] ||
  { echo "vantrel.exe has no manifest asking for administrator rights" >&2; exit 1; }

echo "== vantrel.exe --screenshots under Wine"
shots=build-windows/screenshots
rm -rf "$shots" && mkdir -p "$shots"
on_display wine $bin/vantrel.exe --drive "0=$(winpath "$volume")" --screenshots "$(winpath "$shots")" >/dev/null 2>&1
size_of() { file "$1" | sed -n 's/.*PNG image data, \([0-9]* x [0-9]*\).*/\1/p'; }
count=0
for reference in docs/screenshots/*.png; do
  name=$(basename "$reference")
  [ -f "$shots/$name" ] || { echo "no $name rendered under Wine" >&2; exit 1; }
  [ "$(size_of "$shots/$name")" = "$(size_of "$reference")" ] ||
    { echo "$name: $(size_of "$shots/$name") under Wine, $(size_of "$reference") on Linux" >&2; exit 1; }
  count=$((count + 1))
done
echo "$count windows rendered, each of its size"

echo "== desktop tests for Windows under Wine"
scripts=build/test-fixtures/geometry/scripts.img  # made by tools/windows-unicode-check.sh
VANTREL_EXE=$(winpath $bin/vantrel.exe) VANTREL_TEST_VOLUME=$(winpath "$volume") VANTREL_SCRIPTS_VOLUME=$(winpath "$scripts") \
  VANTREL_LANGUAGE_FOLDER=$(winpath resources/lang) \
  on_display timeout 900 wine $bin/windows_desktop_test.exe --gtest_brief=1 ||
  { echo "the desktop tests for Windows failed or did not end within 15 minutes" >&2; exit 1; }

echo "== two vantrel.exe under one Wine prefix"
on_display sh -c '
  wine "$1" >/dev/null 2>&1 &
  first=$!
  # The first one is up once its window is.
  for i in $(seq 1 60); do
    xwininfo -root -tree 2>/dev/null | grep -q "\" Vantrel\"" && break
    sleep 1
  done
  # The second finds it, hands over and ends at once.
  if timeout 30 wine "$1" >/dev/null 2>&1 && kill -0 $first 2>/dev/null; then status=0; else status=1; fi
  wineserver -k 2>/dev/null || true
  exit $status
' sh $bin/vantrel.exe || { echo "the second vantrel.exe did not hand over to the first" >&2; exit 1; }
echo "the second vantrel.exe handed over to the first and ended"
