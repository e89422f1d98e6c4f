/*
 * The Recycle Bins of the sample disk (--recycle-bin), laid out as Windows
 * leaves them, with the index files it writes:
 *   "$Recycle.Bin/S-1-5-21-1001/" (Vista and later):
 *     - "$RBUDGET.xlsx" with "$IBUDGET.xlsx" (version 2) for
 *       C:\Users\Alice\Documents\Budget.xlsx: sent to the bin, then emptied;
 *     - "$RNOTES.txt" with "$INOTES.txt" (version 1) for C:\Old Place\notes.txt:
 *       still in the bin;
 *     - the folder "$RPLAN" (holding "a.txt" and "Sub/b.txt") with "$IPLAN"
 *       for C:\Projects\Plan: emptied;
 *     - "$RREPORT1.doc" and "$RREPORT2.doc", both for
 *       C:\Users\Alice\Documents\report.doc, deleted at two times: emptied;
 *     - "$RSIZE.txt" whose index tells another size: emptied;
 *     - "$RBAD.doc" whose index has a version no Windows writes: emptied.
 *   "RECYCLER/S-1-5-21-1002/" (2000, XP): "INFO2" naming "Dc1.doc" for
 *     C:\Documents and Settings\Bob\letter.doc: emptied.
 *   "$money.xlsx" at the root, a user's file whose name begins with "$":
 *     deleted.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>

#include "sample_content.h"
#include "sample_cases.h"
#include "sample_disk.h"

/* Deletion times (file times, UTC): 2024-01-17 21:20:00 and a day earlier. */
static const u64 kLater = 133500000000000000ULL;
static const u64 kEarlier = 133499136000000000ULL;

static void put_le(unsigned char *b, size_t at, u64 v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = (unsigned char)(v >> (8 * i));
}

/* An ASCII path as UTF-16 at b + at; answers the units written. */
static size_t put_utf16(unsigned char *b, size_t at, const char *text) {
    size_t n = strlen(text);
    for (size_t i = 0; i < n; ++i) put_le(b, at + 2 * i, (unsigned char)text[i], 2);
    return n;
}

/* A "$I" file: version 1 (544 bytes) or 2 (28 bytes and the path with its NUL). */
static size_t index_bytes(unsigned char *b, u64 version, const char *path, u64 size, u64 deleted) {
    size_t length = version == 1 ? 24 + 520 : 28 + 2 * (strlen(path) + 1);
    memset(b, 0, length);
    put_le(b, 0, version, 8);
    put_le(b, 8, size, 8);
    put_le(b, 16, deleted, 8);
    if (version == 1) {
        put_utf16(b, 24, path);
    } else {
        put_le(b, 24, strlen(path) + 1, 4);
        put_utf16(b, 28, path);
    }
    return length;
}

/* A file of the given bytes, with its hash in the manifest. */
static size_t make_raw_file(ntfs_volume *vol, size_t folder, const char *name, const unsigned char *bytes,
                            size_t length) {
    OpenFile f = open_new_file(vol, folder, name, "bin", 0, length);
    Entry *e = &entries[f.index];
    e->hash = fnv1a64_update(e->hash, bytes, length);
    if (length && ntfs_attr_pwrite(f.na, 0, (s64)length, bytes) != (s64)length)
        die("cannot write %s: %s", e->path, strerror(errno));
    close_file(&f);
    return f.index;
}

void make_recycle_bin(ntfs_volume *vol, unsigned char *buffer, u64 seed) {
    size_t gone[32];
    size_t count = 0;
    unsigned char index[1024];
    size_t length;

    size_t bin = make_folder(vol, (size_t)-1, "$Recycle.Bin");
    size_t user = make_folder(vol, bin, "S-1-5-21-1001");
    gone[count++] = make_file(vol, user, "$RBUDGET.xlsx", "doc", seed * 53 + 1, 5000, buffer);
    length = index_bytes(index, 2, "C:\\Users\\Alice\\Documents\\Budget.xlsx", 5000, kLater);
    gone[count++] = make_raw_file(vol, user, "$IBUDGET.xlsx", index, length);

    make_file(vol, user, "$RNOTES.txt", "txt", seed * 53 + 2, 700, buffer);
    length = index_bytes(index, 1, "C:\\Old Place\\notes.txt", 700, kLater);
    make_raw_file(vol, user, "$INOTES.txt", index, length);

    size_t plan = make_folder(vol, user, "$RPLAN");
    size_t plan_a = make_file(vol, plan, "a.txt", "txt", seed * 53 + 3, 1200, buffer);
    size_t sub = make_folder(vol, plan, "Sub");
    size_t plan_b = make_file(vol, sub, "b.txt", "txt", seed * 53 + 4, 2500, buffer);
    length = index_bytes(index, 2, "C:\\Projects\\Plan", 3700, kLater);
    size_t plan_index = make_raw_file(vol, user, "$IPLAN", index, length);

    gone[count++] = make_file(vol, user, "$RREPORT1.doc", "doc", seed * 53 + 5, 4196, buffer);
    length = index_bytes(index, 2, "C:\\Users\\Alice\\Documents\\report.doc", 4196, kEarlier);
    gone[count++] = make_raw_file(vol, user, "$IREPORT1.doc", index, length);
    gone[count++] = make_file(vol, user, "$RREPORT2.doc", "doc", seed * 53 + 6, 8000, buffer);
    length = index_bytes(index, 2, "C:\\Users\\Alice\\Documents\\report.doc", 8000, kLater);
    gone[count++] = make_raw_file(vol, user, "$IREPORT2.doc", index, length);

    gone[count++] = make_file(vol, user, "$RSIZE.txt", "txt", seed * 53 + 7, 300, buffer);
    length = index_bytes(index, 2, "C:\\Users\\Alice\\size.txt", 999, kLater);
    gone[count++] = make_raw_file(vol, user, "$ISIZE.txt", index, length);

    gone[count++] = make_file(vol, user, "$RBAD.doc", "doc", seed * 53 + 8, 2000, buffer);
    length = index_bytes(index, 2, "C:\\Users\\Alice\\bad.doc", 2000, kLater);
    put_le(index, 0, 3, 8);
    gone[count++] = make_raw_file(vol, user, "$IBAD.doc", index, length);

    /* XP: INFO2 with one record of 800 bytes after its 20-byte header. */
    size_t recycler = make_folder(vol, (size_t)-1, "RECYCLER");
    size_t xp_user = make_folder(vol, recycler, "S-1-5-21-1002");
    gone[count++] = make_file(vol, xp_user, "Dc1.doc", "doc", seed * 53 + 9, 3000, buffer);
    static unsigned char info2[20 + 800];
    memset(info2, 0, sizeof info2);
    put_le(info2, 0, 5, 4);
    put_le(info2, 12, 800, 4);
    const char *letter = "C:\\Documents and Settings\\Bob\\letter.doc";
    memcpy(info2 + 20, letter, strlen(letter));
    put_le(info2, 20 + 0x104, 1, 4);
    put_le(info2, 20 + 0x108, 2, 4);
    put_le(info2, 20 + 0x10C, kLater, 8);
    put_le(info2, 20 + 0x114, 3000, 4);
    put_utf16(info2, 20 + 0x118, letter);
    gone[count++] = make_raw_file(vol, xp_user, "INFO2", info2, sizeof info2);

    gone[count++] = make_file(vol, (size_t)-1, "$money.xlsx", "doc", seed * 53 + 10, 1500, buffer);

    /* Emptying the bins: the files, then the folder sent to the bin. */
    for (size_t k = 0; k < count; ++k) delete_entry(vol, gone[k]);
    delete_entry(vol, plan_b);
    delete_entry(vol, sub);
    delete_entry(vol, plan_a);
    delete_entry(vol, plan);
    delete_entry(vol, plan_index);
}
