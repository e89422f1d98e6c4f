/*
 * The rewritten files of the sample disk (--rewritten-files), all in the
 * folder "Rewritten": deleted files whose clusters files written after them
 * took, those deleted in turn, so that the cluster bitmap calls every one of
 * those clusters free. Made on a full volume: each file written then takes
 * exactly the clusters the deletion before it freed.
 *   - "old NNN.doc" and "new NNN.doc": pairs, each new file in its old
 *     file's clusters;
 *   - "chain 1.doc", "chain 2.doc", "chain 3.doc": each in the clusters of
 *     the one before;
 *   - "partly old.doc" of 8 clusters, 4 of them taken by "partly new.doc";
 *   - "logged old.doc" and "logged new.doc": every time of both records made
 *     equal, and $LogFile sequence numbers 1000 and 2000 written into their
 *     headers, as Windows keeps them (the driver here writes none);
 *   - "tied old.doc" and "tied new.doc": every time made equal, no sequence
 *     number: nothing tells which was written last;
 *   - "untouched NNN.doc": deleted, and no file written after them.
 * DISK.img.overwritten lists, a line each, "PATH\tPATH OF A FILE WRITTEN
 * LATER IN ITS CLUSTERS\tCLUSTERS TAKEN\tCLUSTERS", or "?" in place of the
 * clusters taken for the tied pair, whose order nothing tells.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>

#include <ntfs-3g/layout.h>
#include <ntfs-3g/mft.h>

#include "sample_cases.h"
#include "sample_content.h"
#include "sample_disk.h"

enum { kPairs = 150, kUntouched = 20 };

/* Writes the file a cluster at a time (a larger write asks the full volume
 * for room it does not have in one piece) and closes it. */
static void write_by_clusters(ntfs_volume *vol, OpenFile *f, u64 clusters, unsigned char *buffer) {
    for (u64 c = 0; c < clusters; ++c) write_piece(f, c * vol->cluster_size, (c + 1) * vol->cluster_size, buffer);
    entries[f->index].size = clusters * vol->cluster_size;
    close_file(f);
}

/* Every time the record keeps, in $STANDARD_INFORMATION and $FILE_NAME, set
 * to one value, and the header's $LogFile sequence number to lsn: written
 * into the deleted record as it lies in the MFT. */
static void set_record_order(ntfs_volume *vol, u64 record, s64 lsn, sle64 time) {
    MFT_RECORD *m = malloc(vol->mft_record_size);
    if (!m || ntfs_mft_record_read(vol, MK_MREF(record, 0), m)) die("cannot read record %llu", (unsigned long long)record);
    m->lsn = cpu_to_sle64(lsn);
    u8 *end = (u8 *)m + le32_to_cpu(m->bytes_in_use);
    ATTR_RECORD *a = (ATTR_RECORD *)((u8 *)m + le16_to_cpu(m->attrs_offset));
    while ((u8 *)a + 8 <= end && a->type != AT_END && le32_to_cpu(a->length) > 0) {
        u8 *value = (u8 *)a + le16_to_cpu(a->value_offset);
        if (a->type == AT_STANDARD_INFORMATION) {
            STANDARD_INFORMATION *si = (STANDARD_INFORMATION *)value;
            si->creation_time = si->last_data_change_time = si->last_mft_change_time = si->last_access_time = time;
        } else if (a->type == AT_FILE_NAME) {
            FILE_NAME_ATTR *fn = (FILE_NAME_ATTR *)value;
            fn->creation_time = fn->last_data_change_time = fn->last_mft_change_time = fn->last_access_time = time;
        }
        a = (ATTR_RECORD *)((u8 *)a + le32_to_cpu(a->length));
    }
    if (ntfs_mft_record_write(vol, MK_MREF(record, 0), m)) die("cannot write record %llu", (unsigned long long)record);
    free(m);
}

static void list_overwritten(FILE *out, size_t lost, size_t later, const char *taken, u64 clusters) {
    fprintf(out, "%s\t%s\t%s\t%llu\n", entries[lost].path, entries[later].path, taken, (unsigned long long)clusters);
}

void make_rewritten_files(ntfs_volume *vol, unsigned char *buffer, u64 seed, const char *list_path) {
    const u64 cluster = vol->cluster_size;
    size_t folder = make_folder(vol, (size_t)-1, "Rewritten");
    char name[64];

    /* Every record first, so that no record is given to a later file. */
    size_t old[kPairs], untouched[kUntouched];
    OpenFile fresh[kPairs];
    for (int i = 0; i < kPairs; ++i) {
        snprintf(name, sizeof name, "old %03d.doc", i);
        old[i] = make_file(vol, folder, name, "doc", seed * 59 + (u64)i, 4 * cluster, buffer);
    }
    for (int i = 0; i < kPairs; ++i) {
        snprintf(name, sizeof name, "new %03d.doc", i);
        fresh[i] = open_new_file(vol, folder, name, "doc", seed * 61 + (u64)i, 4 * cluster);
    }
    size_t chain1 = make_file(vol, folder, "chain 1.doc", "doc", seed * 67 + 1, 4 * cluster, buffer);
    OpenFile chain2 = open_new_file(vol, folder, "chain 2.doc", "doc", seed * 67 + 2, 4 * cluster);
    OpenFile chain3 = open_new_file(vol, folder, "chain 3.doc", "doc", seed * 67 + 3, 4 * cluster);
    size_t partly = make_file(vol, folder, "partly old.doc", "doc", seed * 67 + 4, 8 * cluster, buffer);
    OpenFile partlyNew = open_new_file(vol, folder, "partly new.doc", "doc", seed * 67 + 5, 4 * cluster);
    size_t logged = make_file(vol, folder, "logged old.doc", "doc", seed * 67 + 6, 4 * cluster, buffer);
    OpenFile loggedNew = open_new_file(vol, folder, "logged new.doc", "doc", seed * 67 + 7, 4 * cluster);
    size_t tied = make_file(vol, folder, "tied old.doc", "doc", seed * 67 + 8, 4 * cluster, buffer);
    OpenFile tiedNew = open_new_file(vol, folder, "tied new.doc", "doc", seed * 67 + 9, 4 * cluster);
    for (int i = 0; i < kUntouched; ++i) {
        snprintf(name, sizeof name, "untouched %03d.doc", i);
        untouched[i] = make_file(vol, folder, name, "doc", seed * 71 + (u64)i, 3 * cluster, buffer);
    }
    OpenFile ballast = open_new_file(vol, folder, "ballast.bin", "jpg", seed * 73, 0);
    fill_volume(vol, &ballast, buffer);

    /* Each deletion frees the only clusters the next write can take. */
    for (int i = 0; i < kPairs; ++i) {
        delete_entry(vol, old[i]);
        write_by_clusters(vol, &fresh[i], 4, buffer);
    }
    delete_entry(vol, chain1);
    write_by_clusters(vol, &chain2, 4, buffer);
    delete_entry(vol, chain2.index);
    write_by_clusters(vol, &chain3, 4, buffer);
    delete_entry(vol, logged);
    write_by_clusters(vol, &loggedNew, 4, buffer);
    delete_entry(vol, tied);
    write_by_clusters(vol, &tiedNew, 4, buffer);
    /* Last: the 4 clusters it leaves free would go to the next write. */
    delete_entry(vol, partly);
    write_by_clusters(vol, &partlyNew, 4, buffer);

    for (int i = 0; i < kPairs; ++i) delete_entry(vol, fresh[i].index);
    delete_entry(vol, chain3.index);
    delete_entry(vol, loggedNew.index);
    delete_entry(vol, tiedNew.index);
    delete_entry(vol, partlyNew.index);
    for (int i = 0; i < kUntouched; ++i) delete_entry(vol, untouched[i]);

    /* 2020-01-01T00:00:00Z */
    const sle64 same = cpu_to_sle64((s64)((1577836800ULL + 11644473600ULL) * 10000000ULL));
    set_record_order(vol, entries[logged].record, 1000, same);
    set_record_order(vol, entries[loggedNew.index].record, 2000, same);
    set_record_order(vol, entries[tied].record, 0, same);
    set_record_order(vol, entries[tiedNew.index].record, 0, same);

    FILE *out = fopen(list_path, "w");
    if (!out) die("cannot write %s: %s", list_path, strerror(errno));
    for (int i = 0; i < kPairs; ++i) list_overwritten(out, old[i], fresh[i].index, "4", 4);
    list_overwritten(out, chain1, chain2.index, "4", 4);
    list_overwritten(out, chain1, chain3.index, "4", 4);
    list_overwritten(out, chain2.index, chain3.index, "4", 4);
    list_overwritten(out, partly, partlyNew.index, "4", 8);
    list_overwritten(out, logged, loggedNew.index, "4", 4);
    list_overwritten(out, tied, tiedNew.index, "?", 4);
    if (fclose(out)) die("cannot write %s", list_path);
}
