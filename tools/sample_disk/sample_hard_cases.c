/*
 * The hard cases of the sample disk (--hard-cases), all in the folder
 * "Hard Cases", each made the way a volume in use comes to hold it:
 *   - "Spread": four thousand one-cluster files with every other one deleted,
 *     then two large files written into the holes, so that their run lists
 *     no longer fit one MFT record and move into extension records through
 *     an $ATTRIBUTE_LIST; one of them deleted, one kept. The deleted small
 *     files' clusters now belong to the large ones.
 * The second phase works on a full volume ("ballast.bin" takes every free
 * cluster): a file written then can only take the clusters just freed.
 *   - "Compressed": a folder marked compressed, holding files the driver
 *     writes compressed (LZNT1): text that compresses, noise that does not,
 *     and a file with a long run of zeros; all but one deleted.
 *   - "overwritten.doc": deleted, then its clusters taken whole by a new
 *     file; "partly overwritten.doc": half of them taken.
 *   - "Old Folder": its file deleted, then the folder, then the folder's MFT
 *     record given to "New Folder"; "Gone Folder": deleted with its file.
 *   - "dated.txt" with set times, and "empty.txt" of no bytes, both deleted.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>

#include <ntfs-3g/layout.h>
#include <ntfs-3g/security.h>

#include "sample_content.h"
#include "sample_cases.h"
#include "sample_disk.h"

/* 100-nanosecond units since 1601 of a Unix time. */
static sle64 ntfs_time_of(u64 unix_seconds) { return cpu_to_sle64((s64)((unix_seconds + 11644473600ULL) * 10000000ULL)); }

static void mark_compressed(ntfs_volume *vol, u64 record) {
    ntfs_inode *ni = ntfs_inode_open(vol, record);
    if (!ni) die("cannot open folder record %llu: %s", (unsigned long long)record, strerror(errno));
    le32 attributes = ni->flags | FILE_ATTR_COMPRESSED;
    if (ntfs_set_ntfs_attrib(ni, (const char *)&attributes, sizeof attributes, 0))
        die("cannot mark the folder compressed: %s", strerror(errno));
    if (ntfs_inode_close(ni)) die("cannot close the compressed folder: %s", strerror(errno));
}

/* What the first phase made and the second phase deletes or writes. */
typedef struct {
    size_t spread, first_filler, compressed[3], whole, part, old, orphan, gone, together, dated, empty;
    OpenFile spread_gone, spread_kept, newcomer, second_newcomer, ballast;
} HardCases;

static const u64 kFillers = 4000;

/* First phase: every file and folder is made before anything is deleted, so
 * that no record the tests judge is given to a later file by chance. The
 * files that are to take freed clusters get their records now and their data
 * in the second phase. */
static void make_all(ntfs_volume *vol, size_t hard, unsigned char *buffer, u64 seed, HardCases *h) {
    const u64 cluster = vol->cluster_size;

    size_t folder = make_folder(vol, hard, "Compressed");
    mark_compressed(vol, entries[folder].record);
    NVolSetCompression(vol);
    h->compressed[0] = make_file(vol, folder, "compressible.txt", "txt", seed * 37 + 1, 300000, buffer);
    h->compressed[1] = make_file(vol, folder, "incompressible.jpg", "jpg", seed * 37 + 2, 150000, buffer);
    /* Zeros between two pieces of text: whole units of zeros keep no clusters. */
    OpenFile zeros = open_new_file(vol, folder, "with zeros.log", "txt", seed * 37 + 3, 400000);
    write_piece(&zeros, 0, 30000, buffer);
    memset(buffer, 0, 300000);
    entries[zeros.index].hash = fnv1a64_update(entries[zeros.index].hash, buffer, 300000);
    if (ntfs_attr_pwrite(zeros.na, 30000, 300000, buffer) != 300000) die("cannot write with zeros.log: %s", strerror(errno));
    write_piece(&zeros, 330000, 400000, buffer);
    close_file(&zeros);
    h->compressed[2] = zeros.index;
    make_file(vol, folder, "kept compressed.txt", "txt", seed * 37 + 4, 100000, buffer);
    NVolClearCompression(vol);

    h->whole = make_file(vol, hard, "overwritten.doc", "doc", seed * 41 + 1, 4 * cluster, buffer);
    h->part = make_file(vol, hard, "partly overwritten.doc", "doc", seed * 41 + 2, 8 * cluster, buffer);
    h->newcomer = open_new_file(vol, hard, "newcomer.doc", "doc", seed * 41 + 3, 4 * cluster);
    h->second_newcomer = open_new_file(vol, hard, "second newcomer.doc", "doc", seed * 41 + 4, 4 * cluster);

    h->old = make_folder(vol, hard, "Old Folder");
    h->orphan = make_file(vol, h->old, "orphan.txt", "txt", seed * 43 + 1, 6000, buffer);
    h->gone = make_folder(vol, hard, "Gone Folder");
    h->together = make_file(vol, h->gone, "together.txt", "txt", seed * 43 + 2, 7000, buffer);

    OpenFile dated = open_new_file(vol, hard, "dated.txt", "txt", seed * 47 + 1, 5000);
    write_piece(&dated, 0, 5000, buffer);
    dated.ni->creation_time = ntfs_time_of(981173106);          /* 2001-02-03T04:05:06Z */
    dated.ni->last_data_change_time = ntfs_time_of(1015218367); /* 2002-03-04T05:06:07Z */
    dated.ni->last_access_time = ntfs_time_of(1049522828);      /* 2003-04-05T06:07:08Z */
    ntfs_inode_mark_dirty(dated.ni);
    close_file(&dated);
    h->dated = dated.index;
    h->empty = make_file(vol, hard, "empty.txt", "txt", seed * 47 + 2, 0, buffer);

    /* The large files' records come before the fillers': their extension
     * records are sought after them, among the records the fillers free. */
    h->spread = make_folder(vol, hard, "Spread");
    h->spread_gone = open_new_file(vol, h->spread, "spread deleted.mp4", "mp4", seed * 31 + 5000, kFillers / 5 * cluster);
    h->spread_kept = open_new_file(vol, h->spread, "spread kept.mp4", "mp4", seed * 31 + 5001, kFillers / 5 * cluster);
    h->first_filler = entry_count;
    for (u64 i = 0; i < kFillers; ++i) {
        char name[32];
        snprintf(name, sizeof name, "filler %04llu.txt", (unsigned long long)i);
        make_file(vol, h->spread, name, "txt", seed * 31 + i, cluster, buffer);
    }
    h->ballast = open_new_file(vol, hard, "ballast.bin", "jpg", seed * 53, 0);
}

/* Second phase: the deletions, and the new data and the new folder that take
 * what they free. */
static void finish_all(ntfs_volume *vol, size_t hard, unsigned char *buffer, HardCases *h) {
    const u64 cluster = vol->cluster_size;
    /* The folder record is freed and given to a new folder at once. */
    delete_entry(vol, h->orphan);
    delete_entry(vol, h->old);
    vol->mft_data_pos = (s64)entries[h->old].record;
    size_t fresh = make_folder(vol, hard, "New Folder");
    if (entries[fresh].record != entries[h->old].record)
        die("New Folder got record %llu, not the freed %llu", (unsigned long long)entries[fresh].record,
            (unsigned long long)entries[h->old].record);

    fill_volume(vol, &h->ballast, buffer);

    /* Every other filler goes; the two large files fill the holes. */
    for (u64 i = 0; i < kFillers; i += 2) delete_entry(vol, h->first_filler + (size_t)i);
    /* A cluster at a time: a larger write asks the full volume for room it
     * does not have in one piece. */
    for (u64 at = 0; at < kFillers / 5 * cluster; at += cluster) {
        write_piece(&h->spread_gone, at, at + cluster, buffer);
        write_piece(&h->spread_kept, at, at + cluster, buffer);
    }
    close_file(&h->spread_gone);
    close_file(&h->spread_kept);

    delete_entry(vol, h->whole);
    write_piece(&h->newcomer, 0, 4 * cluster, buffer);
    close_file(&h->newcomer);
    delete_entry(vol, h->part);
    write_piece(&h->second_newcomer, 0, 4 * cluster, buffer);
    close_file(&h->second_newcomer);

    for (int k = 0; k < 3; ++k) delete_entry(vol, h->compressed[k]);
    delete_entry(vol, h->together);
    delete_entry(vol, h->gone);
    delete_entry(vol, h->dated);
    delete_entry(vol, h->empty);
    delete_entry(vol, h->spread_gone.index);
}

void make_hard_cases(ntfs_volume *vol, unsigned char *buffer, u64 seed) {
    size_t hard = make_folder(vol, (size_t)-1, "Hard Cases");
    HardCases h;
    make_all(vol, hard, buffer, seed, &h);
    finish_all(vol, hard, buffer, &h);
}
