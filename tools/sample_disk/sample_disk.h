/* What the sample disk maker keeps of the folders and files it makes, and
 * the calls that make, write and delete them through libntfs-3g
 * (sample_disk.c); shared by the maker and its cases. */
#ifndef VANTREL_SAMPLE_DISK_H
#define VANTREL_SAMPLE_DISK_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/types.h>

#include <ntfs-3g/volume.h>
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/inode.h>

typedef struct {
    char path[1024];     /* from the root, '/' between names */
    u64 record;          /* MFT record number */
    u64 parent;          /* MFT record number of the folder */
    int is_dir;
    int deleted;
    u64 size;
    u64 hash;
    const char *kind;
    u64 seed;
} Entry;

/* Every folder and file made, in order: the manifest. */
extern Entry *entries;
extern size_t entry_count;
/* Where close_file writes each file's runs ("record lcn length" a line);
 * none when null. */
extern FILE *extents_out;

typedef struct {
    ntfs_inode *ni;
    ntfs_attr *na;
    size_t index;
} OpenFile;

void die(const char *fmt, ...);
/* parent_index (size_t)-1 is the root folder. */
size_t make_folder(ntfs_volume *vol, size_t parent_index, const char *name);
OpenFile open_new_file(ntfs_volume *vol, size_t folder_index, const char *name, const char *kind, u64 seed, u64 size);
/* Writes the bytes [from, to) of the file's content. */
void write_piece(OpenFile *f, u64 from, u64 to, unsigned char *buffer);
void close_file(OpenFile *f);
size_t make_file(ntfs_volume *vol, size_t folder, const char *name, const char *kind, u64 seed, u64 size,
                 unsigned char *buffer);
void delete_entry(ntfs_volume *vol, size_t index);
/* Writes the ballast until the volume has no free cluster left, and closes it:
 * a file written after that can only take the clusters a deletion frees. */
void fill_volume(ntfs_volume *vol, OpenFile *ballast, unsigned char *buffer);

#endif
