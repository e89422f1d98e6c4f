#!/bin/sh
# The floors hold: compiled with the include folder the build gives the
# format floor, a header of that floor or of one below it is found, and a
# header of any floor above it is not. Arguments: the C++ compiler and the
# build's folder of floor links.
set -u
compiler=$1 floors=$2
failed=0
# Away from the source tree: a quoted include is looked for beside the file first, here the working folder.
cd "$floors" || exit 1
try() {  # expect (found|refused), floor, header
    if printf '#include "%s"\n' "$3" | "$compiler" -std=c++20 -fsyntax-only -x c++ -I "$floors/$2" - 2>/dev/null; then
        got=found
    else
        got=refused
    fi
    if [ "$got" != "$1" ]; then
        echo "floor $2, $3: $got, expected $1"
        failed=1
    fi
}
try found vantrel_format format/mft_record.h
try found vantrel_format base/little_endian.h
try refused vantrel_format disk/sector_access.h
try refused vantrel_format scan/mft_image.h
try found vantrel_disk format/ntfs_boot_sector.h
try refused vantrel_disk partitions/drive_list.h
try refused vantrel_disk bitlocker/bitlocker_metadata.h
try found vantrel_scan results/scan_results.h
try refused vantrel_scan restore/restore_run.h
try refused vantrel_results scan/mft_image.h
try refused vantrel_restore session/recovery_session.h
try refused vantrel_restore imaging/drive_imaging.h
try found vantrel_imaging restore/restore_destination.h
try refused vantrel_imaging session/recovery_session.h
try refused vantrel_session app/main_window.h
try refused vantrel_util settings/settings.h
exit $failed
