#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Vantrel
# need, when they are missing. As root it runs apt-get; otherwise it says what
# to install and stops.
#   tools/install-dependencies.sh [build|gui|test|windows|fuzz|package|bench]...
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libcli11-dev ntfs-3g ntfs-3g-dev zlib1g-dev libewf-dev libvhdi-dev libvmdk-dev libbde-dev libssl-dev)
for need in "$@"; do
  case "$need" in
    build) ;;
    gui) packages+=(qt6-base-dev qt6-base-dev-tools libgl-dev fp-utils adwaita-icon-theme) ;;
    test) packages+=(libgtest-dev googletest sleuthkit fdisk dosfstools exfatprogs ewf-tools qemu-utils xz-utils nbdkit libnbd-bin fuse3 gddrescue python3 libjpeg-turbo-progs testdisk libtiff-tools libgsf-bin lame p7zip-full) ;;
    windows) packages+=(g++-mingw-w64-x86-64 wine wine64 googletest libz-mingw-w64-dev xvfb xauth x11-utils file binutils-mingw-w64-x86-64 locales python3) ;;
    fuzz) packages+=(clang libclang-rt-14-dev fdisk python3 libjpeg-turbo-progs libtiff-tools libgsf-bin lame p7zip-full) ;;
    package) packages+=(lintian appstream desktop-file-utils dpkg-dev libxml2-utils man-db zip unzip) ;;
    bench) packages+=(sleuthkit time bc testdisk ntfs-3g fdisk python3) ;;
    *) echo "unknown dependency group: $need" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Vantrel needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
