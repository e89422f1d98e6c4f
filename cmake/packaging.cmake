# The packages: `cpack -G DEB` in a Linux build makes the Debian package
# vantrel_<version>_<arch>.deb; `cpack -G ZIP` in the Windows build makes
# vantrel-<version>-windows.zip. Both hold what `cmake --install` installs
# (the programs, the language files, the help and, on Linux, the desktop's
# parts); tools/package-check.sh builds and checks them.
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <support@vantrel.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find deleted files on NTFS disks and restore them")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vantrel.example.org/")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vantrel-${PROJECT_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The desktop program starts its drive opener through pkexec; it shows file
  # types by the icon theme's pictures, where the desktop has one.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "pkexec")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "adwaita-icon-theme | hicolor-icon-theme")
  # The synopsis is the summary above; this is the extended description.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vantrel reads whole disks sector by sector, without asking a mounted file
system, lists their partitions, finds the Master File Table of the partition
chosen and lists the deleted files it still describes, in their folders. The
files ticked are written into a restore folder on another disk; the disk
being read is never written.

It reads GPT and MBR disks, 4096-byte sectors, every cluster size, disk
images (raw, split, E01, VHD, VHDX, VMDK) and BitLocker volumes unlocked with
their keys, finds files emptied from the Recycle Bin, deleted partitions and
the files of quick-formatted volumes.

The package holds the desktop program vantrel (Qt) and the command-line
program vantrel-cli.")
endif()
include(CPack)
