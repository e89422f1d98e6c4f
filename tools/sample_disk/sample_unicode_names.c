/*
 * Names in many scripts on the sample disk (--unicode-names), all deleted
 * files in folders that stay: under "Scripts", the folders "Zoë",
 * "Übersicht", "Фото", "資料", "Ελληνικά" and "عربي", holding names with Latin
 * accents, Cyrillic, CJK, Greek, Arabic, emoji (surrogate pairs in UTF-16),
 * a combining mark beside the same letter precomposed, names that differ only
 * in letter case (Latin and Cyrillic), and, in "Forbidden", names NTFS holds
 * but a Windows file name may not ("*:<>?\| and a control character,
 * trailing dots and spaces, device names such as CON and NUL). The folder
 * "Ελληνικά" is deleted with its files.
 */
#define _GNU_SOURCE
#include <stddef.h>
#include <stdio.h>
#include <time.h>
#include <sys/types.h>
#include <sys/stat.h>

#include "sample_cases.h"
#include "sample_disk.h"

void make_unicode_names(ntfs_volume *vol, unsigned char *buffer, u64 seed) {
    size_t gone[64];
    size_t count = 0;
    u64 n = 0;
#define FILE_IN(folder, name, kind, size) \
    (gone[count++] = make_file(vol, folder, name, kind, seed * 71 + ++n, size, buffer))

    size_t scripts = make_folder(vol, (size_t)-1, "Scripts");
    size_t zoe = make_folder(vol, scripts, "Zoë");
    FILE_IN(zoe, "Café crème.txt", "txt", 900);
    FILE_IN(zoe, "naïve résumé.doc", "doc", 5000);
    size_t overview = make_folder(vol, scripts, "Übersicht");
    FILE_IN(overview, "Über uns.txt", "txt", 1500);
    FILE_IN(overview, "Straße Ärger Öl.txt", "txt", 2100);
    size_t photos = make_folder(vol, scripts, "Фото");
    FILE_IN(photos, "Привет мир.mp3", "mp3", 70000);
    FILE_IN(photos, "фото.jpg", "jpg", 30000);
    FILE_IN(photos, "ФОТО.JPG", "jpg", 31000);  /* the same name in another case: one of the two is listed */
    size_t papers = make_folder(vol, scripts, "資料");
    FILE_IN(papers, "日本の夏.jpg", "jpg", 45000);
    FILE_IN(papers, "報告書.doc", "doc", 12000);
    size_t greek = make_folder(vol, scripts, "Ελληνικά");
    FILE_IN(greek, "Αθήνα.txt", "txt", 800);
    size_t arabic = make_folder(vol, scripts, "عربي");
    FILE_IN(arabic, "ملف.txt", "txt", 650);
    size_t signs = make_folder(vol, scripts, "Signs");
    FILE_IN(signs, "smile😀.txt", "txt", 400);
    FILE_IN(signs, "🎉 party.txt", "txt", 410);
    FILE_IN(signs, "école.txt", "txt", 420);        /* é precomposed */
    FILE_IN(signs, "e\xcc\x81" "cole.txt", "txt", 430);  /* e and a combining acute accent: another name */
    FILE_IN(signs, "Report.txt", "txt", 440);
    FILE_IN(signs, "REPORT.TXT", "txt", 450);        /* the same name in another case */
    size_t forbidden = make_folder(vol, scripts, "Forbidden");
    FILE_IN(forbidden, "what?.txt", "txt", 300);
    FILE_IN(forbidden, "a:b.txt", "txt", 301);
    FILE_IN(forbidden, "star*.txt", "txt", 302);
    FILE_IN(forbidden, "lt<gt>.txt", "txt", 303);
    FILE_IN(forbidden, "pipe|.txt", "txt", 304);
    FILE_IN(forbidden, "quote\".txt", "txt", 305);
    FILE_IN(forbidden, "back\\slash.txt", "txt", 306);
    FILE_IN(forbidden, "bell\x07.txt", "txt", 307);
    FILE_IN(forbidden, "trailing dot.", "txt", 308);
    FILE_IN(forbidden, "trailing space ", "txt", 309);
    FILE_IN(forbidden, "CON", "txt", 310);
    FILE_IN(forbidden, "nul.txt", "txt", 311);
    FILE_IN(forbidden, "COM1.log", "txt", 312);
    FILE_IN(forbidden, "50% off.txt", "txt", 313);   /* a name Windows holds: kept as it is */
#undef FILE_IN

    for (size_t k = 0; k < count; ++k) delete_entry(vol, gone[k]);
    delete_entry(vol, greek);
}
