/*
 * Files with no record left (--carve-files DIR): every file of DIR written
 * into the folder "Carve" (every third one split by a file in use, in the
 * folder "Spacers", written in turns with it; a PNG, a ZIP, a GZIP and a
 * JPEG split by clusters left free), then deleted, then their MFT records given to small new
 * files in the folder "Notes", whose data stays in their records: the
 * deleted files' clusters stay free and untouched, but no record describes
 * them any more. The manifest lists each file as deleted, with the hash of
 * its bytes and the kind of its name's extension. A file whose name begins
 * with "lost " is written into clusters the bitmap marks in use but no
 * record ever claims (as a crash leaves them), and is in no manifest.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>

#include <ntfs-3g/device.h>
#include <ntfs-3g/lcnalloc.h>

#include "sample_cases.h"
#include "sample_content.h"
#include "sample_disk.h"

static int by_name(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

static unsigned char *read_input(const char *path, u64 *size) {
    FILE *in = fopen(path, "rb");
    if (!in) die("cannot read %s: %s", path, strerror(errno));
    fseek(in, 0, SEEK_END);
    long n = ftell(in);
    fseek(in, 0, SEEK_SET);
    unsigned char *bytes = malloc(n > 0 ? (size_t)n : 1);
    if (!bytes || (n > 0 && fread(bytes, 1, (size_t)n, in) != (size_t)n)) die("cannot read %s", path);
    fclose(in);
    *size = (u64)n;
    return bytes;
}

/* The files written in two parts with free clusters between: formats whose
 * checks cover every byte, which the carving joins across such a gap. */
static int gapped(const char *name) {
    return strcmp(name, "diagram.png") == 0 || strcmp(name, "log.gz") == 0 || strcmp(name, "archive.zip") == 0 ||
           strcmp(name, "photo plain.jpg") == 0;
}

static void write_bytes(OpenFile *f, u64 at, const unsigned char *bytes, u64 n) {
    if (n == 0) return;
    if (ntfs_attr_pwrite(f->na, (s64)at, (s64)n, bytes) != (s64)n)
        die("cannot write %s: %s", entries[f->index].path, strerror(errno));
    entries[f->index].hash = fnv1a64_update(entries[f->index].hash, bytes, (size_t)n);
}

/* Clusters taken from the bitmap and written through the device: no record
 * claims them. */
static void write_lost(ntfs_volume *vol, const char *name, const unsigned char *bytes, u64 size) {
    const s64 clusters = (s64)((size + vol->cluster_size - 1) / vol->cluster_size);
    runlist *rl = ntfs_cluster_alloc(vol, 0, clusters, -1, DATA_ZONE);
    if (!rl) die("cannot take clusters for %s: %s", name, strerror(errno));
    u64 at = 0;
    for (runlist_element *r = rl; r->length && at < size; ++r) {
        u64 n = (u64)r->length * vol->cluster_size;
        if (n > size - at) n = size - at;
        if (ntfs_pwrite(vol->dev, r->lcn << vol->cluster_size_bits, (s64)n, bytes + at) != (s64)n)
            die("cannot write %s: %s", name, strerror(errno));
        at += n;
    }
    free(rl);
}

void make_carve_files(ntfs_volume *vol, unsigned char *buffer, u64 seed, const char *dir_path) {
    DIR *dir = opendir(dir_path);
    if (!dir) die("cannot read the folder %s: %s", dir_path, strerror(errno));
    char **names = NULL;
    size_t count = 0;
    for (struct dirent *d; (d = readdir(dir));) {
        if (d->d_name[0] == '.') continue;
        names = realloc(names, (count + 1) * sizeof *names);
        names[count++] = strdup(d->d_name);
    }
    closedir(dir);
    qsort(names, count, sizeof *names, by_name);

    size_t carve = make_folder(vol, (size_t)-1, "Carve");
    size_t notes = make_folder(vol, (size_t)-1, "Notes");
    size_t spacers = make_folder(vol, (size_t)-1, "Spacers");
    /* Room in the notes' folder index, made now: the notes written later
     * then take no cluster the deleted files free. */
    size_t *placeholders = malloc((count + 8) * sizeof *placeholders);
    for (size_t i = 0; i < count + 8; ++i) {
        char name[64];
        snprintf(name, sizeof name, "placeholder %04zu.txt", i);
        placeholders[i] = make_file(vol, notes, name, "txt", seed * 83 + i, 100, buffer);
    }
    for (size_t i = 0; i < count + 8; ++i) delete_entry(vol, placeholders[i]);
    free(placeholders);

    size_t *made = calloc(count + 1, sizeof *made);
    for (size_t i = 0; i < count; ++i) {
        char path[4096];
        snprintf(path, sizeof path, "%s/%s", dir_path, names[i]);
        u64 size = 0;
        unsigned char *bytes = read_input(path, &size);
        if (strncmp(names[i], "lost ", 5) == 0) {
            write_lost(vol, names[i], bytes, size);
            made[i] = (size_t)-1;
            free(bytes);
            continue;
        }
        const char *dot = strrchr(names[i], '.');
        OpenFile f = open_new_file(vol, carve, names[i], dot ? strdup(dot + 1) : "bin", 0, size);
        entries[f.index].hash = FNV1A64_INIT;
        if (gapped(names[i]) && size > 2 * vol->cluster_size) {
            /* Split by a gap: its first part, then the rest past two
             * clusters held meanwhile, then let go: they stay free and no
             * record claims them, holding bytes of no format. */
            const u64 first = size * 2 / 5;
            write_bytes(&f, 0, bytes, first);
            if (ntfs_attr_map_whole_runlist(f.na)) die("cannot map %s: %s", names[i], strerror(errno));
            LCN next = 0;
            for (runlist_element *rl = f.na->rl; rl && rl->length; ++rl)
                if (rl->lcn >= 0) next = rl->lcn + rl->length;
            runlist *held = ntfs_cluster_alloc(vol, 0, 2, next, DATA_ZONE);
            if (!held || held[0].lcn != next) die("cannot hold the clusters after the first part of %s", names[i]);
            /* The rest right after them, as a small file written between
             * two writes of a large one and deleted since leaves it. */
            vol->data1_zone_pos = next + 2;
            write_bytes(&f, first, bytes + first, size - first);
            if (ntfs_cluster_free_from_rl(vol, held)) die("cannot let go of the clusters held for %s", names[i]);
            free(held);
        } else if (i % 3 == 2) {
            /* Split: 16 KiB of it, 16 KiB of a file kept, in turns. */
            char spacer_name[64];
            snprintf(spacer_name, sizeof spacer_name, "spacer %04zu.bin", i);
            OpenFile spacer = open_new_file(vol, spacers, spacer_name, "jpg", seed * 89 + i, size);
            for (u64 at = 0; at < size; at += 16384) {
                const u64 n = size - at < 16384 ? size - at : 16384;
                write_bytes(&f, at, bytes + at, n);
                write_piece(&spacer, at, at + n, buffer);
            }
            close_file(&spacer);
        } else {
            write_bytes(&f, 0, bytes, size);
        }
        close_file(&f);
        made[i] = f.index;
        free(bytes);
    }
    /* Deleted: the first third from the first name on, each entry's bytes
     * overwritten as the entries after it move down in the folder's index;
     * then the rest from the last name back, each entry leaving the index
     * from its end, its bytes left in the index block's slack. Then each one's record given to a
     * note: the driver takes the first free record from where it is told to
     * look. */
    for (size_t i = 0; i < count / 3; ++i)
        if (made[i] != (size_t)-1) delete_entry(vol, made[i]);
    for (size_t i = count; i-- > count / 3;)
        if (made[i] != (size_t)-1) delete_entry(vol, made[i]);
    for (size_t i = 0; i < count; ++i) {
        if (made[i] == (size_t)-1) continue;
        char name[64];
        snprintf(name, sizeof name, "note %04zu.txt", i);
        vol->mft_data_pos = (s64)entries[made[i]].record;
        size_t note = make_file(vol, notes, name, "txt", seed * 97 + i, 200, buffer);
        if (entries[note].record != entries[made[i]].record)
            die("%s got record %llu, not the freed %llu", name, (unsigned long long)entries[note].record,
                (unsigned long long)entries[made[i]].record);
    }
    for (size_t i = 0; i < count; ++i) free(names[i]);
    free(names);
    free(made);
}
