#!/usr/bin/env bash
# Builds the packages and checks them as a user's system would take them:
#   - the Debian package (cpack in the Linux build): lintian finds no error,
#     dpkg installs it into an empty folder tree, where the installed
#     programs run, find their language files and restore a file of the test
#     volume, and the desktop entry, the AppStream description and the polkit
#     action are valid;
#   - the Windows zip (cpack in the Windows build, when tools/windows-check.sh
#     has made it): it holds the programs, the language files and the help,
#     and its programs run under Wine from the unpacked folder.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build gui package

cmake -S . -B build -G Ninja >/dev/null
cmake --build build
version=$(sed -n 's/^project(Vantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/vantrel_${version}_amd64.deb
rm -f "$deb"
(cd build && cpack -G DEB >/dev/null)
echo "== $deb"

echo "== lintian"
if ! report=$(lintian --fail-on error "$deb" 2>&1); then
  echo "$report" >&2
  exit 1
fi
grep -v "running with root privileges" <<<"$report" || true

echo "== dpkg -i into an empty folder tree"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The tree holds no other package: the dependencies are the running system's.
dpkg --root="$root" --force-depends --force-not-root -i "$deb" >"$root/dpkg.log" 2>&1 || { cat "$root/dpkg.log" >&2; exit 1; }
for f in usr/bin/vantrel usr/bin/vantrel-cli usr/libexec/vantrel/vantrel-open-drives usr/share/vantrel/English.ini \
  usr/share/vantrel/Vantrel.chm usr/share/vantrel/help/index.html usr/share/man/man1/vantrel.1.gz usr/share/man/man1/vantrel-cli.1.gz \
  usr/share/applications/org.example.vantrel.Vantrel.desktop usr/share/metainfo/org.example.vantrel.Vantrel.metainfo.xml \
  usr/share/polkit-1/actions/org.example.vantrel.open-drives.policy usr/share/icons/hicolor/256x256/apps/vantrel.png \
  usr/share/doc/vantrel/copyright; do
  [ -e "$root/$f" ] || { echo "the package installs no $f" >&2; exit 1; }
done
dpkg --root="$root" -L vantrel | grep -q '^/usr/bin/vantrel-cli$'

echo "== the installed programs"
"$root/usr/bin/vantrel-cli" --version | grep -qx "vantrel-cli $version"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/vantrel" --version | grep -qx "vantrel $version"
volume=build/test-fixtures/volume.img
if [ -f "$volume" ]; then
  home=$(mktemp -d)
  out=$home/restored
  XDG_CONFIG_HOME=$home "$root/usr/bin/vantrel-cli" --drive "0=$volume" restore 1 --quiet --file '0\Old Stuff\old 1.doc' --to "$out" >/dev/null 2>&1
  [ -s "$out/0/Old Stuff/old 1.doc" ] || { echo "the installed vantrel-cli restored nothing" >&2; exit 1; }
  # The programs read their texts from share/vantrel: with German chosen,
  # the scan says how it found the MFT in German.
  mkdir -p "$home/vantrel"
  printf '[HKEY_CURRENT_USER\\SOFTWARE\\Oskerby\\Vantrel]\nLanguage=dword:2\n' >"$home/vantrel/settings.ini"
  said=$(XDG_CONFIG_HOME=$home "$root/usr/bin/vantrel-cli" --drive "0=$volume" scan 1 --name 'old 1.doc' 2>&1 >/dev/null)
  grep -q "MFT laut Bootsektor" <<<"$said" || { echo "the installed vantrel-cli found no language file" >&2; exit 1; }
  mkdir -p "$home/shots"
  XDG_CONFIG_HOME=$home QT_QPA_PLATFORM=offscreen "$root/usr/bin/vantrel" --drive "0=$volume" --screenshots "$home/shots" >/dev/null 2>&1
  [ -s "$home/shots/results-window.png" ] || { echo "the installed vantrel rendered no window" >&2; exit 1; }
  rm -rf "$home"
fi

echo "== desktop entry, AppStream, polkit"
desktop-file-validate "$root/usr/share/applications/org.example.vantrel.Vantrel.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.vantrel.Vantrel.metainfo.xml" >/dev/null
policy=$root/usr/share/polkit-1/actions/org.example.vantrel.open-drives.policy
xmllint --noout "$policy"
# pkexec may start the drive opener alone: no action names another program of the package.
[ "$(grep -o '"org.freedesktop.policykit.exec.path">[^<]*<' "$root"/usr/share/polkit-1/actions/*.policy)" = \
  '"org.freedesktop.policykit.exec.path">/usr/libexec/vantrel/vantrel-open-drives<' ] ||
  { echo "a polkit action names another program than the drive opener" >&2; exit 1; }
grep -q '^Exec=vantrel %F$' "$root/usr/share/applications/org.example.vantrel.Vantrel.desktop"

echo "== the drive opener"
# It links no Qt and answers only to a socket.
if objdump -p "$root/usr/libexec/vantrel/vantrel-open-drives" | grep -q 'NEEDED.*Qt'; then
  echo "the drive opener links Qt" >&2; exit 1
fi
code=0
"$root/usr/libexec/vantrel/vantrel-open-drives" /dev/null >/dev/null 2>&1 || code=$?
[ "$code" = 2 ] || { echo "the drive opener answered to no socket (exit $code)" >&2; exit 1; }

for page in vantrel vantrel-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page(1): $warnings" >&2; exit 1; }
done

if [ -f build-windows/CMakeCache.txt ] && [ -f build-windows/bin/vantrel-cli.exe ]; then
  echo "== the Windows zip"
  zip=build-windows/vantrel-${version}-windows.zip
  rm -f "$zip"
  cmake -S . -B build-windows >/dev/null
  (cd build-windows && cpack -G ZIP >/dev/null)
  listing=$(unzip -Z1 "$zip")
  for f in vantrel-cli.exe English.ini German.ini French.ini Spanish.ini Italian.ini Vantrel.chm; do
    grep -qx "vantrel-${version}-windows/$f" <<<"$listing" || { echo "the zip holds no $f" >&2; exit 1; }
  done
  unpacked=$(mktemp -d)
  unzip -q "$zip" -d "$unpacked"
  export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$PWD/build-windows/wineprefix}"
  wine "$unpacked/vantrel-${version}-windows/vantrel-cli.exe" --version | tr -d '\r' | grep -qx "vantrel-cli $version"
  if grep -qx "vantrel-${version}-windows/vantrel.exe" <<<"$listing"; then
    wine "$unpacked/vantrel-${version}-windows/vantrel.exe" --version | tr -d '\r' | grep -qx "vantrel $version"
  else
    echo "(no vantrel.exe in this Windows build: no Qt for mingw-w64)"
  fi
  rm -rf "$unpacked"
fi
echo "== packages checked"
