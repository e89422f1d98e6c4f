/*
 * make-sample-disk: builds a whole-disk image (a sparse file) with a master
 * boot record and one NTFS partition starting at sector 2048. The partition
 * is formatted by mkntfs and filled through libntfs-3g, the real NTFS driver,
 * without mounting and without root: nested folders, text files, documents
 * and pictures of many sizes, files small enough to stay resident in their
 * MFT record, fragmented files, names outside ASCII, and then a share of them
 * deleted. A manifest (tab-separated) records every folder and file made.
 *
 * Usage: make-sample-disk --out DISK.img [--size-gib N | --size-mib N] [--files N]
 *        [--deleted N] [--large-mib N] [--seed N] [--manifest PATH] [--quiet]
 *        [--small-files | --tiny-files] [--keep-partition] [--cluster BYTES] [--sector BYTES]
 *        [--fragment-mft] [--check-probe] [--hard-cases] [--recycle-bin] [--unicode-names]
 *        [--preview-files]
 * --small-files keeps the bulk of the files at a sixteenth of their usual
 * size (for images of many files), --tiny-files under 600 bytes, small
 * enough to stay in their MFT records; --keep-partition keeps the partition
 * alone beside the disk as DISK.img.partition, for tools that want it so.
 * --cluster and --sector choose the volume's cluster size (512 to 2 MiB,
 * default 4096) and sector size (512 or 4096: MFT records are then 4096
 * bytes). --check-probe fails (exit 3) when the MFT does not reach the first
 * of the 2000 probes that a scan without a boot sector makes. --hard-cases adds
 * the folder "Hard Cases" (see sample_hard_cases.c): files in several MFT
 * records, compressed files, overwritten files, a reused folder record, set
 * times, an empty file. --recycle-bin adds Recycle Bins as Windows leaves
 * them, with their index files (see sample_recycle_bin.c). --unicode-names
 * adds deleted files named in many scripts and names Windows cannot hold
 * (see sample_unicode_names.c). --preview-files adds a deleted picture, text
 * and program to look at before restoring them (see sample_preview_files.c).
 * --rewritten-files adds the folder "Rewritten" (see sample_rewritten_files.c):
 * deleted files whose clusters files written and deleted after them took.
 * --format-again quick-formats the volume when it is made and writes a file
 * into the new volume over files of the old one, then deletes it.
 * --carve-files DIR writes the files of DIR, deletes them and gives their
 * records to new files (see sample_carve_files.c).
 * DISK.img.extents lists the clusters of the MFT and of every file.
 */
#define _GNU_SOURCE
#include <stddef.h>
#include <stdarg.h>
#include <stdio.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <ntfs-3g/volume.h>
#include <ntfs-3g/dir.h>
#include <ntfs-3g/attrib.h>
#include <ntfs-3g/inode.h>
#include <ntfs-3g/runlist.h>

#include "sample_cases.h"
#include "sample_content.h"
#include "sample_disk.h"

#define PARTITION_START_SECTOR 2048ULL
#define PIECE (1u << 20)

static int quiet;

/* Two files written in turns, 16 KiB at a time, so that each one's clusters
 * interleave with the other's: both end up in many runs. */
static void make_fragmented_pair(ntfs_volume *vol, size_t folder, const char *a, const char *b, u64 seed, u64 size_a,
                                 u64 size_b, unsigned char *buffer, size_t *index_a, size_t *index_b) {
    OpenFile fa = open_new_file(vol, folder, a, "doc", seed, size_a);
    OpenFile fb = open_new_file(vol, folder, b, "jpg", seed + 1, size_b);
    const u64 step = 16384;
    for (u64 at = 0; at < size_a || at < size_b; at += step) {
        if (at < size_a) write_piece(&fa, at, at + step < size_a ? at + step : size_a, buffer);
        if (at < size_b) write_piece(&fb, at, at + step < size_b ? at + step : size_b, buffer);
    }
    close_file(&fa);
    close_file(&fb);
    *index_a = fa.index;
    *index_b = fb.index;
}

static void run_mkntfs(const char *partition, u64 cluster, u64 sector) {
    char cluster_text[32], sector_text[32], hidden_text[32];
    snprintf(cluster_text, sizeof cluster_text, "%llu", (unsigned long long)cluster);
    snprintf(sector_text, sizeof sector_text, "%llu", (unsigned long long)sector);
    /* The hidden sectors: where the partition starts, in the volume's sectors. */
    snprintf(hidden_text, sizeof hidden_text, "%llu", (unsigned long long)(PARTITION_START_SECTOR * 512 / sector));
    pid_t pid = fork();
    if (pid < 0) die("fork: %s", strerror(errno));
    if (pid == 0) {
        if (quiet) {
            int null = open("/dev/null", O_WRONLY);
            if (null >= 0) { dup2(null, 1); dup2(null, 2); }
        }
        execlp("mkntfs", "mkntfs", "-q", "-Q", "-F", "-s", sector_text, "-c", cluster_text, "-p", hidden_text, "-H",
               "255", "-S", "63", "-L", "Sample", partition, (char *)NULL);
        execl("/usr/sbin/mkntfs", "mkntfs", "-q", "-Q", "-F", "-s", sector_text, "-c", cluster_text, "-p", hidden_text,
              "-H", "255", "-S", "63", "-L", "Sample", partition, (char *)NULL);
        fprintf(stderr, "make-sample-disk: cannot run mkntfs (Debian package ntfs-3g): %s\n", strerror(errno));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("mkntfs failed on %s", partition);
}

/* Copies the partition file into the disk image at sector 2048, skipping holes. */
static void assemble_disk(const char *partition, const char *disk, u64 partition_sectors) {
    int in = open(partition, O_RDONLY);
    int out = open(disk, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) die("cannot open %s or %s: %s", partition, disk, strerror(errno));
    const off_t base = (off_t)(PARTITION_START_SECTOR * 512);
    if (ftruncate(out, base + (off_t)(partition_sectors * 512))) die("cannot size %s: %s", disk, strerror(errno));

    unsigned char mbr[512] = {0};
    unsigned char *entry = mbr + 446;
    entry[0] = 0x00;
    entry[4] = 0x07; /* NTFS */
    u64 start = PARTITION_START_SECTOR, count = partition_sectors;
    for (int i = 0; i < 4; ++i) {
        entry[8 + i] = (unsigned char)(start >> (8 * i));
        entry[12 + i] = (unsigned char)(count >> (8 * i));
    }
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    if (pwrite(out, mbr, 512, 0) != 512) die("cannot write the master boot record: %s", strerror(errno));

    static unsigned char buffer[PIECE];
    off_t end = lseek(in, 0, SEEK_END), at = 0;
    while (at < end) {
        off_t data = lseek(in, at, SEEK_DATA);
        if (data < 0) break;
        off_t hole = lseek(in, data, SEEK_HOLE);
        for (off_t p = data; p < hole;) {
            size_t n = (size_t)(hole - p < (off_t)PIECE ? hole - p : (off_t)PIECE);
            ssize_t got = pread(in, buffer, n, p);
            if (got <= 0 || pwrite(out, buffer, (size_t)got, base + p) != got) die("copy failed: %s", strerror(errno));
            p += got;
        }
        at = hole;
    }
    close(in);
    if (close(out)) die("cannot close %s: %s", disk, strerror(errno));
}

/* A scan without a boot sector finds the MFT only where one of its probes
 * lands: the first probe is at cluster (clusters / 2000). */
static int mft_reaches_first_probe(ntfs_volume *vol, u64 partition_sectors, u64 cluster, u64 *probe,
                                   u64 *mft_clusters) {
    u64 clusters = (partition_sectors - 1) * 512 / cluster;
    *probe = clusters / 2000;
    *mft_clusters = 0;
    if (ntfs_attr_map_whole_runlist(vol->mft_na)) return 0;
    int reached = 0;
    for (runlist_element *rl = vol->mft_na->rl; rl && rl->length; ++rl) {
        if (rl->lcn < 0) continue;
        if (extents_out) fprintf(extents_out, "0\t%lld\t%lld\n", (long long)rl->lcn, (long long)rl->length);
        *mft_clusters += (u64)rl->length;
        if ((u64)rl->lcn <= *probe && *probe < (u64)(rl->lcn + rl->length)) reached = 1;
    }
    return reached;
}

static void write_manifest(const char *path) {
    FILE *out = fopen(path, "w");
    if (!out) die("cannot write %s: %s", path, strerror(errno));
    fprintf(out, "deleted\trecord\tparent\tkind\tsize\tfnv1a64\tpath\n");
    for (size_t i = 0; i < entry_count; ++i) {
        const Entry *e = &entries[i];
        fprintf(out, "%d\t%llu\t%llu\t%s\t%llu\t%016llx\t%s\n", e->deleted, (unsigned long long)e->record,
                (unsigned long long)e->parent, e->is_dir ? "dir" : e->kind, (unsigned long long)e->size,
                (unsigned long long)(e->is_dir ? 0 : e->hash), e->path);
    }
    if (fclose(out)) die("cannot write %s", path);
}

/* Quick-formats the volume again and writes one file into the new volume,
 * then deletes it: "after format.bin", of 2 MiB, where the new volume puts its
 * first data, over files of the volume before. Its runs go to
 * DISK.img.after-format.extents; the manifest keeps the files before. */
static void write_after_format(const char *partition, const char *out_path, u64 cluster, u64 sector, u64 seed,
                               unsigned char *buffer) {
    run_mkntfs(partition, cluster, sector);
    char path[4096];
    snprintf(path, sizeof path, "%s.after-format.extents", out_path);
    extents_out = fopen(path, "w");
    if (!extents_out) die("cannot write %s: %s", path, strerror(errno));
    fprintf(extents_out, "record\tlcn\tclusters\n");
    ntfs_volume *vol = ntfs_mount(partition, NTFS_MNT_NONE);
    if (!vol) die("libntfs-3g cannot open %s again: %s", partition, strerror(errno));
    const size_t before = entry_count;
    OpenFile f = open_new_file(vol, (size_t)-1, "after format.bin", "jpg", seed * 79, 2u << 20);
    write_piece(&f, 0, 2u << 20, buffer);
    close_file(&f);
    delete_entry(vol, f.index);
    entry_count = before;  /* a file of the new volume, not of the manifest's */
    if (ntfs_umount(vol, FALSE)) die("cannot close the volume: %s", strerror(errno));
    if (fclose(extents_out)) die("cannot write %s", path);
    extents_out = NULL;
}

static const char *const kFirstNames[] = {"Alice", "Bob", "Carol"};
static const char *const kUserFolders[] = {"Documents", "Pictures", "Downloads"};

int main(int argc, char **argv) {
    const char *out_path = NULL, *manifest_path = NULL;
    u64 size_gib = 6, size_mib = 0, files = 4000, deleted = 400, large_mib = 0, seed = 1;
    u64 cluster = 4096, sector = 512;
    int small_files = 0, tiny_files = 0, keep_partition = 0, check_probe = 0, fragment_mft = 0, hard_cases = 0,
        recycle_bin = 0, unicode_names = 0, preview_files = 0, rewritten_files = 0, format_again = 0;
    const char *carve_files = NULL;
    static const struct option options[] = {
        {"out", required_argument, 0, 'o'},   {"size-gib", required_argument, 0, 'g'}, {"size-mib", required_argument, 0, 'M'},
        {"files", required_argument, 0, 'f'}, {"deleted", required_argument, 0, 'd'},
        {"large-mib", required_argument, 0, 'l'}, {"seed", required_argument, 0, 's'},
        {"manifest", required_argument, 0, 'm'}, {"quiet", no_argument, 0, 'q'},
        {"small-files", no_argument, 0, 'S'}, {"tiny-files", no_argument, 0, 'T'}, {"keep-partition", no_argument, 0, 'K'},
        {"cluster", required_argument, 0, 'c'}, {"sector", required_argument, 0, 'b'},
        {"check-probe", no_argument, 0, 'P'}, {"fragment-mft", no_argument, 0, 'F'},
        {"hard-cases", no_argument, 0, 'H'}, {"recycle-bin", no_argument, 0, 'R'},
        {"unicode-names", no_argument, 0, 'U'}, {"preview-files", no_argument, 0, 'V'},
        {"rewritten-files", no_argument, 0, 'W'}, {"format-again", no_argument, 0, 'A'},
        {"carve-files", required_argument, 0, 'X'},
        {"help", no_argument, 0, 'h'},        {0, 0, 0, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "", options, NULL)) != -1) {
        switch (c) {
            case 'o': out_path = optarg; break;
            case 'g': size_gib = strtoull(optarg, NULL, 10); break;
            case 'M': size_mib = strtoull(optarg, NULL, 10); break;
            case 'f': files = strtoull(optarg, NULL, 10); break;
            case 'd': deleted = strtoull(optarg, NULL, 10); break;
            case 'l': large_mib = strtoull(optarg, NULL, 10); break;
            case 's': seed = strtoull(optarg, NULL, 10); break;
            case 'm': manifest_path = optarg; break;
            case 'q': quiet = 1; break;
            case 'S': small_files = 1; break;
            case 'T': tiny_files = 1; break;
            case 'K': keep_partition = 1; break;
            case 'c': cluster = strtoull(optarg, NULL, 10); break;
            case 'b': sector = strtoull(optarg, NULL, 10); break;
            case 'P': check_probe = 1; break;
            case 'F': fragment_mft = 1; break;
            case 'H': hard_cases = 1; break;
            case 'R': recycle_bin = 1; break;
            case 'U': unicode_names = 1; break;
            case 'V': preview_files = 1; break;
            case 'W': rewritten_files = 1; break;
            case 'A': format_again = 1; break;
            case 'X': carve_files = optarg; break;
            default:
                printf("usage: make-sample-disk --out DISK.img [--size-gib N (6) | --size-mib N] [--files N (4000)] "
                       "[--deleted N (400)] [--large-mib N (0)] [--seed N (1)] [--manifest PATH] [--quiet] "
                       "[--small-files | --tiny-files] [--keep-partition] [--cluster BYTES (4096)] [--sector BYTES (512)] "
                       "[--fragment-mft] [--check-probe] [--hard-cases] [--recycle-bin] [--unicode-names] "
                       "[--preview-files] [--rewritten-files] [--format-again] [--carve-files DIR]\n");
                return c == 'h' ? 0 : 2;
        }
    }
    if (!out_path) die("--out DISK.img is required (see --help)");
    if (size_gib < 1 || size_gib > 1000) die("--size-gib must be from 1 to 1000");
    if (size_mib && (size_mib < 16 || size_mib > 1024 * 1024)) die("--size-mib must be from 16 to 1048576");
    if (deleted > files) deleted = files;
    if (cluster < 512 || cluster > (2u << 20) || (cluster & (cluster - 1))) die("--cluster must be a power of two from 512 to 2097152");
    if (sector != 512 && sector != 4096) die("--sector must be 512 or 4096");
    if (cluster < sector) die("--cluster must be at least --sector");

    char partition[4096], manifest_default[4096];
    snprintf(partition, sizeof partition, "%s.partition", out_path);
    snprintf(manifest_default, sizeof manifest_default, "%s.manifest.tsv", out_path);
    if (!manifest_path) manifest_path = manifest_default;

    /* One sector more than whole GiB (or MiB): the partition is listed with Size = size_gib. */
    u64 partition_sectors = (size_mib ? size_mib * 2048ULL : size_gib * 2097152ULL) + 1;
    partition_sectors -= partition_sectors % 8;  /* whole 4096-byte sectors */
    int fd = open(partition, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ftruncate(fd, (off_t)(partition_sectors * 512)) || close(fd))
        die("cannot make %s: %s", partition, strerror(errno));
    run_mkntfs(partition, cluster, sector);

    char extents_path[4096];
    snprintf(extents_path, sizeof extents_path, "%s.extents", out_path);
    extents_out = fopen(extents_path, "w");
    if (!extents_out) die("cannot write %s: %s", extents_path, strerror(errno));
    fprintf(extents_out, "record\tlcn\tclusters\n");

    ntfs_volume *vol = ntfs_mount(partition, NTFS_MNT_NONE);
    if (!vol) die("libntfs-3g cannot open %s: %s", partition, strerror(errno));
    if (fragment_mft) {
        /* No room kept for the MFT: data follows it, and each growth of the MFT lands after that data. */
        LCN mft_end = vol->mft_lcn + (LCN)(vol->mft_na->allocated_size >> vol->cluster_size_bits);
        vol->mft_zone_end = mft_end;
        vol->mft_zone_pos = mft_end;
        vol->data1_zone_pos = mft_end;
    }
    unsigned char *buffer = malloc(PIECE);
    if (!buffer) die("out of memory");
    SampleRandom rnd;
    sample_random_seed(&rnd, seed);

    /* Folders. */
    size_t *leaves = NULL, leaf_count = 0, leaf_capacity = 0;
#define ADD_LEAF(i) do { if (leaf_count == leaf_capacity) { leaf_capacity = leaf_capacity ? 2 * leaf_capacity : 256; \
        leaves = realloc(leaves, leaf_capacity * sizeof *leaves); } leaves[leaf_count++] = (i); } while (0)
    size_t users = make_folder(vol, (size_t)-1, "Users");
    for (int u = 0; u < 3; ++u) {
        size_t user = make_folder(vol, users, kFirstNames[u]);
        for (int k = 0; k < 3; ++k) ADD_LEAF(make_folder(vol, user, kUserFolders[k]));
    }
    size_t photos = make_folder(vol, (size_t)-1, "Photos");
    for (int y = 2019; y <= 2024; ++y) {
        char name[16];
        snprintf(name, sizeof name, "%d", y);
        size_t year = make_folder(vol, photos, name);
        for (int m = 1; m <= 12; ++m) {
            snprintf(name, sizeof name, "%02d", m);
            ADD_LEAF(make_folder(vol, year, name));
        }
    }
    size_t projects = make_folder(vol, (size_t)-1, "Projects");
    u64 project_count = files / 150 > 10 ? files / 150 : 10;
    for (u64 p = 1; p <= project_count; ++p) {
        char name[32];
        snprintf(name, sizeof name, "Project %03llu", (unsigned long long)p);
        size_t project = make_folder(vol, projects, name);
        ADD_LEAF(project);
        if (p % 4 == 0) ADD_LEAF(make_folder(vol, project, "Drafts"));
    }
    size_t music = make_folder(vol, (size_t)-1, "Music");
    ADD_LEAF(music);
    size_t deep = make_folder(vol, (size_t)-1, "Deep");
    for (int level = 1; level <= 13; ++level) {
        char name[16];
        snprintf(name, sizeof name, "L%02d", level);
        deep = make_folder(vol, deep, name);
    }
    size_t old_stuff = make_folder(vol, (size_t)-1, "Old Stuff");
    size_t alice_docs = leaves[0];

    /* Files that each show one case the scan and the restore must get right;
     * every one of them is deleted below. */
    size_t special[32], special_count = 0;
    special[special_count++] = make_file(vol, (size_t)-1, "root note.txt", "txt", seed * 7 + 1, 300, buffer);
    special[special_count++] = make_file(vol, alice_docs, "a=b.txt", "txt", seed * 7 + 2, 5000, buffer);
    special[special_count++] = make_file(vol, alice_docs, "Ünïcödé ½ файл 文件.txt", "txt", seed * 7 + 3, 9000, buffer);
    special[special_count++] = make_file(vol, alice_docs, "emoji 😀 note.txt", "txt", seed * 7 + 4, 700, buffer);
    special[special_count++] = make_file(vol, alice_docs, "report.doc", "doc", seed * 7 + 5, 15360, buffer);
    special[special_count++] = make_file(vol, alice_docs, "Report.DOC", "doc", seed * 7 + 6, 20480, buffer);
    special[special_count++] = make_file(vol, deep, "deep file.txt", "txt", seed * 7 + 7, 12345, buffer);
    special[special_count++] = make_file(vol, music, "tiny.txt", "txt", seed * 7 + 8, 37, buffer);
    for (int k = 0; k < 5; ++k) {
        char name[32];
        snprintf(name, sizeof name, "old %d.doc", k + 1);
        special[special_count++] = make_file(vol, old_stuff, name, "doc", seed * 7 + 10 + (u64)k, 4096 * (u64)(k + 1) + 100, buffer);
    }
    size_t frag_a, frag_b;
    make_fragmented_pair(vol, leaves[1], "fragmented a.doc", "fragmented b.jpg", seed * 7 + 20, 300000, 250000,
                         buffer, &frag_a, &frag_b);
    special[special_count++] = frag_a;
    size_t large = (size_t)-1;
    if (large_mib) {
        large = make_file(vol, music, "large video.mp4", "mp4", seed * 7 + 30, large_mib << 20, buffer);
        special[special_count++] = large;
    }

    /* The bulk: files of every size over the leaf folders, fragmented pairs among them. */
    size_t first_bulk = entry_count;
    for (u64 i = 0; i < files; ++i) {
        size_t folder = leaves[sample_random_next(&rnd) % leaf_count];
        u64 pick = sample_random_next(&rnd) % 100, size;
        const char *kind;
        if (pick < 25) { kind = "txt"; size = sample_random_range(&rnd, 1, 600); }
        else if (pick < 55) { kind = (pick & 1) ? "txt" : "csv"; size = sample_random_range(&rnd, 1024, 65536); }
        else if (pick < 75) { kind = (pick & 1) ? "doc" : "pdf"; size = sample_random_range(&rnd, 8192, 262144); }
        else if (pick < 97) { kind = (pick & 1) ? "jpg" : "png"; size = sample_random_range(&rnd, 32768, 524288); }
        else { kind = "log"; size = sample_random_range(&rnd, 65536, 1048576); }
        if (small_files && size > 600) size = size / 16 + 1;
        if (tiny_files) size = size % 600 + 1;
        char name[64];
        snprintf(name, sizeof name, "file %06llu.%s", (unsigned long long)i, kind);
        if (i % 97 == 5 && i + 1 < files) {
            char other[64];
            snprintf(other, sizeof other, "file %06llu.jpg", (unsigned long long)(i + 1));
            size_t a, b;
            make_fragmented_pair(vol, folder, name, other, seed * 1000003 + i, 65536 + size % 200000,
                                 98304 + size % 150000, buffer, &a, &b);
            ++i;
            continue;
        }
        make_file(vol, folder, name, kind, seed * 1000003 + i, size, buffer);
        if (!quiet && i % 1000 == 999) fprintf(stderr, "\r%llu files made", (unsigned long long)(i + 1));
    }
    if (!quiet) fprintf(stderr, "\r%llu files made\n", (unsigned long long)files);

    /* The hard cases give freed clusters and records to new files on purpose,
     * before any other file is deleted. */
    if (hard_cases) make_hard_cases(vol, buffer, seed);
    /* The bins are emptied as they are made: nothing is made after them that could take what they free. */
    if (recycle_bin) make_recycle_bin(vol, buffer, seed);
    /* Deleted at once too: their folders stay, named in several scripts. */
    if (unicode_names) make_unicode_names(vol, buffer, seed);
    if (preview_files) make_preview_files(vol, buffer, seed);
    /* Their records are given to new files at once: made before the other deletions free any. */
    if (carve_files) make_carve_files(vol, buffer, seed, carve_files);
    /* On a full volume of its own making: made before the other deletions free anything. */
    if (rewritten_files) {
        char list_path[4096];
        snprintf(list_path, sizeof list_path, "%s.overwritten", out_path);
        make_rewritten_files(vol, buffer, seed, list_path);
    }

    /* Deletions come last, so no freed cluster or record is used again. */
    for (size_t k = 0; k < special_count; ++k) delete_entry(vol, special[k]);
    delete_entry(vol, old_stuff);
    size_t bulk = entry_count - first_bulk;
    u64 to_delete = deleted > special_count ? deleted - special_count : 0;
    for (u64 k = 0; k < to_delete && bulk > 0; ++k) {
        size_t index = first_bulk + (size_t)(k * bulk / to_delete);
        if (!entries[index].deleted && !entries[index].is_dir) delete_entry(vol, index);
    }

    u64 probe, mft_clusters;
    int reached = mft_reaches_first_probe(vol, partition_sectors, cluster, &probe, &mft_clusters);
    if (ntfs_umount(vol, FALSE)) die("cannot close the volume: %s", strerror(errno));
    if (extents_out && fclose(extents_out)) die("cannot write %s", extents_path);
    extents_out = NULL;
    if (format_again) write_after_format(partition, out_path, cluster, sector, seed, buffer);
    assemble_disk(partition, out_path, partition_sectors);
    if (!keep_partition) unlink(partition);
    write_manifest(manifest_path);
    free(buffer);
    free(leaves);

    u64 deleted_made = 0;
    for (size_t i = 0; i < entry_count; ++i) deleted_made += entries[i].deleted;
    if (!quiet)
        printf("%s: %llu MiB NTFS partition at sector %llu, %zu entries (%llu deleted); MFT of %llu clusters, "
               "first probe at cluster %llu\n",
               out_path, (unsigned long long)(partition_sectors >> 11), PARTITION_START_SECTOR, entry_count,
               (unsigned long long)deleted_made, (unsigned long long)mft_clusters, (unsigned long long)probe);
    if (!reached && check_probe) {
        fprintf(stderr,
                "make-sample-disk: the MFT (%llu clusters) does not reach cluster %llu, the first probe of a scan "
                "without a boot sector: such a scan would not find it. Make more files (--files) or a smaller "
                "partition.\n",
                (unsigned long long)mft_clusters, (unsigned long long)probe);
        return 3;
    }
    return 0;
}
