#!/usr/bin/env bash
# Windows is the product's home platform: cross-build the core, vantrel-cli and
# the core's tests with mingw-w64, run the tests under Wine (the real registry,
# device paths opened with the Windows calls), and run vantrel-cli.exe on the
# test volume, checking that it finds and restores what the Linux build does,
# and on a volume of names in many scripts (tools/windows-unicode-check.sh).
# With a static Qt 6 for mingw-w64 (../shared/qt6-mingw/qt6-mingw.tar.xz, or
# the folder QT_MINGW names), it also builds the desktop program vantrel.exe
# and runs it under Wine with Xvfb: every window rendered, the Windows-only
# window paths tested, two vantrel.exe under one Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-dependencies.sh build gui windows

qt_prefix=
qt_archive=../shared/qt6-mingw/qt6-mingw.tar.xz
if [ -n "${QT_MINGW:-}" ]; then
  qt_prefix=$(cd "$QT_MINGW" && pwd)
elif [ -f "$qt_archive" ]; then
  qt_prefix=$PWD/build-windows/qt6-mingw
  if [ ! -f "$qt_prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    mkdir -p build-windows
    tar -xJf "$qt_archive" -C build-windows
  fi
else
  echo "== no Qt for mingw-w64 ($qt_archive missing, QT_MINGW not set): the desktop program is not built for Windows"
fi
qt_options=()
[ -z "$qt_prefix" ] || qt_options=(-DCMAKE_PREFIX_PATH="$qt_prefix" -DQT_HOST_PATH=/usr)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TOOLS=OFF "${qt_options[@]}" >/dev/null
cmake --build build-windows

# The desktop program's sources, Windows-only paths included, must compile for
# Windows: checked by the mingw-w64 compiler against Debian's Qt 6 headers.
echo "== desktop program sources compiled for Windows (syntax)"
qt=/usr/include/x86_64-linux-gnu/qt6
for source in app/*.cpp; do
  x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DQT_STATIC -I. -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" \
    -I"$qt/QtWidgets" -I"$qt/QtNetwork" -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_WIN32_WINNT=0x0601 "$source"
done

export WINEDEBUG=-all WINEPREFIX="${WINEPREFIX:-$PWD/build-windows/wineprefix}"
echo "== core tests under Wine"
wine build-windows/bin/vantrel_core_tests.exe --gtest_brief=1

volume=build/test-fixtures/volume.img
if [ ! -f "$volume" ]; then
  echo "== no test volume yet: making one"
  tools/install-dependencies.sh build
  cmake -S . -B build -G Ninja >/dev/null && cmake --build build --target make-sample-disk vantrel-cli
  mkdir -p build/test-fixtures
  build/bin/make-sample-disk --out "$volume" --files 4000 --deleted 400 --large-mib 110 --seed 7 --quiet
fi
[ -x build/bin/vantrel-cli ] || cmake --build build --target vantrel-cli

echo "== vantrel-cli.exe on the test volume"
wine build-windows/bin/vantrel-cli.exe --drive "0=Z:$PWD/$volume" drives | grep -q "NTFS"
linux=$(XDG_CONFIG_HOME=$(mktemp -d) build/bin/vantrel-cli --drive "0=$volume" scan 1 --deleted-only --quiet | wc -l)
windows=$(wine build-windows/bin/vantrel-cli.exe --drive "0=Z:$PWD/$volume" scan 1 --deleted-only --quiet | wc -l)
echo "deleted files listed: Linux $linux, Windows $windows"
[ "$linux" -gt 0 ] && [ "$linux" -eq "$windows" ]
out=$(mktemp -d)
summary=$(wine build-windows/bin/vantrel-cli.exe --drive "0=Z:$PWD/$volume" restore 1 --deleted-only --quiet --to "Z:$out" | tr -d '\r')
restored=$(find "$out" -type f | wc -l)
rm -rf "$out"
echo "restore under Wine: $summary ($restored files written)"
[ "$summary" = "$restored file(s) restored!" ] && [ "$restored" -gt 0 ]
echo "== a volume read through its drive letter"
# Wine shows a drive letter's raw volume from the device its "Y::" link names:
# the test volume's partition, copied out, stands for a volume such as \\.\C:.
start=$(XDG_CONFIG_HOME=$(mktemp -d) build/bin/vantrel-cli --drive "0=$volume" drives | awk '$1 == 1 {print $6}')
lettered=$(mktemp -d)
dd if="$volume" of="$lettered/volume" bs=512 skip="$start" conv=sparse status=none
ln -sfn "$lettered" "$WINEPREFIX/dosdevices/y:"
ln -sfn "$lettered/volume" "$WINEPREFIX/dosdevices/y::"
wineserver -k || true
listing=$(wine build-windows/bin/vantrel-cli.exe drives 2>&1 | tr -d '\r')
drive=$(echo "$listing" | sed -n 's/^Drive \([0-9]*\) is the volume Y: .*/\1/p')
partition=$(echo "$listing" | awk -v d="$drive" '$2 == d && $3 == "NTFS" {print $1}')
echo "Y: is drive ${drive:-none}, partition ${partition:-none}"
[ -n "$partition" ]
through_letter=$(wine build-windows/bin/vantrel-cli.exe scan "$partition" --deleted-only --quiet | wc -l)
rm -f "$WINEPREFIX/dosdevices/y:" "$WINEPREFIX/dosdevices/y::"
rm -rf "$lettered"
echo "deleted files listed through Y:: $through_letter"
[ "$through_letter" -eq "$linux" ]
tools/windows-unicode-check.sh
[ -z "$qt_prefix" ] || tools/windows-desktop-check.sh "$volume"
echo "Windows check passed."
