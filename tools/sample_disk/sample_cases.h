/* The folders the maker adds on request, each in a file of its own: the
 * cases that test a recovery tool hardest (sample_hard_cases.c), Recycle
 * Bins (sample_recycle_bin.c), names in many scripts
 * (sample_unicode_names.c), files to preview (sample_preview_files.c), files
 * written over by files deleted later (sample_rewritten_files.c). */
#ifndef VANTREL_SAMPLE_CASES_H
#define VANTREL_SAMPLE_CASES_H

#include <stdarg.h>
#include <stddef.h>
#include <time.h>
#include <sys/types.h>

#include <ntfs-3g/volume.h>

void make_hard_cases(ntfs_volume *vol, unsigned char *buffer, u64 seed);
void make_recycle_bin(ntfs_volume *vol, unsigned char *buffer, u64 seed);
void make_unicode_names(ntfs_volume *vol, unsigned char *buffer, u64 seed);
void make_preview_files(ntfs_volume *vol, unsigned char *buffer, u64 seed);
/* list_path receives which file took clusters of which. */
void make_rewritten_files(ntfs_volume *vol, unsigned char *buffer, u64 seed, const char *list_path);
/* The files of dir_path, deleted, their records given to other files. */
void make_carve_files(ntfs_volume *vol, unsigned char *buffer, u64 seed, const char *dir_path);

#endif
