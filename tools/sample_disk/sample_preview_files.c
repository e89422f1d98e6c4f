/*
 * Files to look at before restoring them (--preview-files), all deleted, in
 * the folder "Preview" that stays: "sunset.bmp", a picture every picture
 * reader opens (64 x 48 pixels); "letter.txt", lines of words; and
 * "setup.exe", bytes that are no text.
 */
#define _GNU_SOURCE
#include <stddef.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>

#include "sample_content.h"
#include "sample_cases.h"
#include "sample_disk.h"

void make_preview_files(ntfs_volume *vol, unsigned char *buffer, u64 seed) {
    size_t preview = make_folder(vol, (size_t)-1, "Preview");
    size_t gone[] = {
        make_file(vol, preview, "sunset.bmp", "bmp", seed * 73 + 1, SAMPLE_BMP_BYTES, buffer),
        make_file(vol, preview, "letter.txt", "txt", seed * 73 + 2, 100000, buffer),
        make_file(vol, preview, "setup.exe", "exe", seed * 73 + 3, 20000, buffer),
    };
    for (size_t k = 0; k < sizeof gone / sizeof gone[0]; ++k) delete_entry(vol, gone[k]);
}
