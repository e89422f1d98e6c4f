/* The calls the sample disk maker and its cases share: the table of what
 * was made, and making, writing and deleting folders and files through
 * libntfs-3g. */
#define _GNU_SOURCE
/* The system's time and type headers before libntfs-3g's, which defines
 * struct timespec itself when they have not. */
#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>

#include <ntfs-3g/volume.h>
#include <ntfs-3g/dir.h>
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/runlist.h>

#include "sample_content.h"
#include "sample_disk.h"

/* The most that write_piece generates and writes in one go, 1 MiB; its caller's buffer must hold
   that much, or the whole range if that is shorter. */
#define PIECE (1u << 20)

/* The table moves when it grows, so an Entry pointer holds only until the next entry is added.
   Indexes stay good, which is why folders and files are handed around by index. */
Entry *entries;
FILE *extents_out;
size_t entry_count;
static size_t entry_capacity;

/* Does not return, so callers go on without a check and release nothing first. It adds the line
   feed itself. */
void die(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fprintf(stderr, "make-sample-disk: ");
    vfprintf(stderr, fmt, ap);
    fprintf(stderr, "\n");
    va_end(ap);
    exit(1);
}

static Entry *new_entry(void) {
    if (entry_count == entry_capacity) {
        entry_capacity = entry_capacity ? entry_capacity * 2 : 1024;
        entries = realloc(entries, entry_capacity * sizeof *entries);
        if (!entries) die("out of memory");
    }
    Entry *e = &entries[entry_count++];
    /* realloc leaves the added room unset. Zeroing makes a folder's kind, size and hash, which
       nobody fills in, empty, and a new entry not deleted. */
    memset(e, 0, sizeof *e);
    return e;
}

/* UTF-8 to the UTF-16LE units NTFS keeps; returns the unit count. */
static int utf16_name(const char *utf8, ntfschar *out, int capacity) {
    int n = 0;
    const unsigned char *p = (const unsigned char *)utf8;
    while (*p) {
        uint32_t c;
        if (*p < 0x80) c = *p++;
        else if ((*p >> 5) == 6) { c = (uint32_t)(*p++ & 0x1F) << 6; c |= *p++ & 0x3F; }
        else if ((*p >> 4) == 14) { c = (uint32_t)(*p++ & 0x0F) << 12; c |= (uint32_t)(*p++ & 0x3F) << 6; c |= *p++ & 0x3F; }
        else { c = (uint32_t)(*p++ & 0x07) << 18; c |= (uint32_t)(*p++ & 0x3F) << 12; c |= (uint32_t)(*p++ & 0x3F) << 6; c |= *p++ & 0x3F; }
        /* Characters above U+FFFF take two units: U+1F600 less 0x10000 is 0xF600, whose upper bits
           give 0xD83D and whose low ten bits give 0xDE00. */
        if (c >= 0x10000) {
            if (n + 2 > capacity) die("name too long: %s", utf8);
            c -= 0x10000;
            out[n++] = (ntfschar)(0xD800 + (c >> 10));
            out[n++] = (ntfschar)(0xDC00 + (c & 0x3FF));
        } else {
            if (n + 1 > capacity) die("name too long: %s", utf8);
            out[n++] = (ntfschar)c;
        }
    }
    return n;
}

static const char *base_name(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

/* Creates a folder or file named name in the folder parent; returns its open inode. */
static ntfs_inode *create_inode(ntfs_volume *vol, const Entry *parent_entry, u64 parent, const char *name,
                                mode_t type, Entry **made) {
    ntfschar uname[256];
    /* 255 units is the longest name NTFS allows, and the most the u8 length passed below can
       carry. */
    int len = utf16_name(name, uname, 255);
    ntfs_inode *dir = ntfs_inode_open(vol, parent);
    if (!dir) die("cannot open folder record %llu: %s", (unsigned long long)parent, strerror(errno));
    ntfs_inode *ni = ntfs_create(dir, const_cpu_to_le32(0), uname, (u8)len, type);
    if (!ni) die("cannot create %s: %s", name, strerror(errno));
    ntfs_inode_close(dir);
    char path[sizeof entries[0].path];
    if (snprintf(path, sizeof path, "%s%s%s", parent_entry ? parent_entry->path : "", parent_entry ? "/" : "", name) >=
        (int)sizeof path)
        die("path too long: %s", name);
    Entry *e = new_entry();  /* may move the table, and parent_entry with it */
    memcpy(e->path, path, sizeof path);
    /* The record number is how later calls find the file again: delete_entry opens it by this, and
       make_carve_files checks that a note received it. */
    e->record = ni->mft_no;
    e->parent = parent;
    e->is_dir = type == S_IFDIR;
    *made = e;
    return ni;
}

/* A parent_index of (size_t)-1 puts the folder in the volume's root, and its path then has no
   slash. The result is the index to pass as the parent of what goes inside. */
size_t make_folder(ntfs_volume *vol, size_t parent_index, const char *name) {
    Entry *made;
    const Entry *parent = parent_index == (size_t)-1 ? NULL : &entries[parent_index];
    u64 parent_record = parent ? parent->record : FILE_root;
    ntfs_inode *ni = create_inode(vol, parent, parent_record, name, S_IFDIR, &made);
    ntfs_inode_close(ni);
    return (size_t)(made - entries);
}

/* Creates the file empty and leaves it open: the caller writes its data, then calls close_file.
   The kind pointer is kept, not copied, so the string must live as long as the table. size is only
   recorded here, not reserved or compared with what is written. */
OpenFile open_new_file(ntfs_volume *vol, size_t folder_index, const char *name, const char *kind, u64 seed,
                              u64 size) {
    OpenFile f;
    Entry *made;
    const Entry *parent = folder_index == (size_t)-1 ? NULL : &entries[folder_index];
    f.ni = create_inode(vol, parent, parent ? parent->record : FILE_root, name, S_IFREG, &made);
    made->kind = kind;
    made->seed = seed;
    made->size = size;
    made->hash = FNV1A64_INIT;
    f.index = (size_t)(made - entries);
    f.na = ntfs_attr_open(f.ni, AT_DATA, AT_UNNAMED, 0);
    if (!f.na) die("cannot open the data of %s: %s", name, strerror(errno));
    return f;
}

/* Writes the bytes [from, to) of the file's content. The file's times are
 * those of the write, as the driver sets them when a program writes. */
void write_piece(OpenFile *f, u64 from, u64 to, unsigned char *buffer) {
    Entry *e = &entries[f->index];
    /* Once per call and not per piece; an empty range leaves the times alone. */
    if (from < to) ntfs_inode_update_times(f->ni, NTFS_UPDATE_MCTIME);
    while (from < to) {
        size_t n = (size_t)((to - from) < PIECE ? (to - from) : PIECE);
        sample_fill(e->kind, e->seed, from, buffer, n);
        /* The hash takes bytes in the order they are written, while sample_fill goes by position.
           It is therefore the file's hash only if the ranges start at 0 and rise without gap or
           overlap, as the spacers' 16 KiB turns do. */
        e->hash = fnv1a64_update(e->hash, buffer, n);
        if (ntfs_attr_pwrite(f->na, (s64)from, (s64)n, buffer) != (s64)n)
            die("cannot write %s: %s", e->path, strerror(errno));
        from += n;
    }
}

/* The file's runs, "record lcn length" per line, into DISK.img.extents. */
static void write_extents(ntfs_attr *na, u64 record) {
    /* Data small enough to stay inside the MFT record has no runs, so such a file gets no line;
       nor does one whose run list cannot be mapped. */
    if (!extents_out || !NAttrNonResident(na) || ntfs_attr_map_whole_runlist(na)) return;
    /* A length of zero ends the list. A negative lcn marks a run with no clusters on disk, such as
       a hole. */
    for (runlist_element *rl = na->rl; rl && rl->length; ++rl)
        if (rl->lcn >= 0) fprintf(extents_out, "%llu\t%lld\t%lld\n", (unsigned long long)record, (long long)rl->lcn, (long long)rl->length);
}

/* The runs are listed after the last write, when they are final, and while the attribute is still
   open. The attribute must be closed before the inode it belongs to. */
void close_file(OpenFile *f) {
    write_extents(f->na, entries[f->index].record);
    ntfs_attr_close(f->na);
    if (ntfs_inode_close(f->ni)) die("cannot close %s: %s", entries[f->index].path, strerror(errno));
}

size_t make_file(ntfs_volume *vol, size_t folder, const char *name, const char *kind, u64 seed, u64 size,
                        unsigned char *buffer) {
    OpenFile f = open_new_file(vol, folder, name, kind, seed, size);
    write_piece(&f, 0, size, buffer);
    close_file(&f);
    return f.index;
}

/* The entry stays in the table with its path, hash and record number, so the manifest can still
   describe the file. Call it only while the record still belongs to this entry. */
void delete_entry(ntfs_volume *vol, size_t index) {
    Entry *e = &entries[index];
    ntfschar uname[256];
    int len = utf16_name(base_name(e->path), uname, 255);
    ntfs_inode *ni = ntfs_inode_open(vol, e->record);
    ntfs_inode *dir = ntfs_inode_open(vol, e->parent);
    if (!ni || !dir) die("cannot open %s to delete it", e->path);
    /* ntfs_delete closes both inodes itself, so they must not be closed again here. */
    if (ntfs_delete(vol, e->path, ni, dir, uname, (u8)len)) die("cannot delete %s: %s", e->path, strerror(errno));
    e->deleted = 1;
}

/* Writes the ballast until the volume has no free cluster left. */
void fill_volume(ntfs_volume *vol, OpenFile *ballast, unsigned char *buffer) {
    Entry *e = &entries[ballast->index];
    u64 at = 0;
    /* When a size no longer fits, half of it is tried, down to one cluster: with 4096-byte
       clusters, nine sizes from 1 MiB to 4 KiB. The buffer must hold 1 MiB, and the ballast must
       be empty at the start, since writing begins at 0. */
    for (u64 piece = 1u << 20; piece >= vol->cluster_size; piece /= 2) {
        for (;;) {
            sample_fill(e->kind, e->seed, at, buffer, piece);
            s64 written = ntfs_attr_pwrite(ballast->na, (s64)at, (s64)piece, buffer);
            /* A failed write is the expected end here, not an error: it only moves on to the next
               smaller size. */
            if (written <= 0) break;
            e->hash = fnv1a64_update(e->hash, buffer, (size_t)written);
            at += (u64)written;
            /* A short write still counts for what it stored; the next size carries on from there
               with the right content, because sample_fill depends on position alone. */
            if ((u64)written < piece) break;
        }
    }
    /* Known only now, so it replaces the size given when the ballast was opened. */
    e->size = at;
    close_file(ballast);
}
