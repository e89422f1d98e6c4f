#include "sample_content.h"

#include <string.h>

void sample_random_seed(SampleRandom *r, uint64_t seed) { r->state = seed * 0x9E3779B97F4A7C15ULL + 1; }

uint64_t sample_random_next(SampleRandom *r) {
    /* splitmix64 */
    uint64_t z = (r->state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t sample_random_range(SampleRandom *r, uint64_t low, uint64_t high) {
    return low + sample_random_next(r) % (high - low + 1);
}

static const char *const kWords[] = {"disk", "sector", "cluster", "record", "folder", "restore", "report",
                                     "budget", "holiday", "meeting", "invoice", "draft", "letter", "summary",
                                     "photo", "archive", "notes", "plan", "review", "minutes"};

static int is_text_kind(const char *kind) {
    return strcmp(kind, "txt") == 0 || strcmp(kind, "csv") == 0 || strcmp(kind, "log") == 0;
}

static const unsigned char *binary_header(const char *kind) {
    static const unsigned char jpg[] = {0xFF, 0xD8, 0xFF, 0xE0};
    static const unsigned char png[] = {0x89, 'P', 'N', 'G'};
    static const unsigned char pdf[] = {'%', 'P', 'D', 'F'};
    static const unsigned char doc[] = {0xD0, 0xCF, 0x11, 0xE0};
    return strcmp(kind, "jpg") == 0 ? jpg : strcmp(kind, "png") == 0 ? png : strcmp(kind, "pdf") == 0 ? pdf : doc;
}

/* One 64-byte line of words (the last byte a line feed) of a text file. */
static void text_line(uint64_t seed, uint64_t line, unsigned char out[64]) {
    SampleRandom r;
    sample_random_seed(&r, seed * 31 + line);
    size_t n = 0;
    while (n < 63) {
        const char *w = kWords[sample_random_next(&r) % (sizeof kWords / sizeof kWords[0])];
        while (*w && n < 63) out[n++] = (unsigned char)*w++;
        if (n < 63) out[n++] = ' ';
    }
    out[63] = '\n';
}

/* The header of a "bmp" file: a picture of 64 x 48 pixels in 24 bits, whose
 * pixels are the noise that follows (a file of kSampleBmpBytes). */
static const unsigned char kBmpHeader[54] = {
    'B', 'M', 0x36, 0x24, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,       /* file of 9270 bytes, pixels at 54 */
    40, 0, 0, 0, 64, 0, 0, 0, 48, 0, 0, 0, 1, 0, 24, 0,      /* 64 x 48, one plane, 24 bits */
    0, 0, 0, 0, 0, 0x24, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

/* Each byte depends only on (kind, seed, position), so pieces written in any
 * order give the same file. Text kinds are lines of words; the others a
 * four-byte header (a picture's whole header for "bmp") followed by noise. */
void sample_fill(const char *kind, uint64_t seed, uint64_t offset, unsigned char *buf, size_t count) {
    const int text = is_text_kind(kind);
    const unsigned char *head = text ? NULL : binary_header(kind);
    size_t i = 0;
    while (i < count) {
        uint64_t pos = offset + i;
        unsigned char block[64];
        size_t width, at;
        if (text) {
            text_line(seed, pos / 64, block);
            width = 64;
            at = pos % 64;
        } else {
            SampleRandom r;
            sample_random_seed(&r, seed ^ ((pos / 8) * 0x100000001B3ULL));
            uint64_t word = sample_random_next(&r);
            for (int b = 0; b < 8; ++b) block[b] = (unsigned char)(word >> (8 * b));
            if (pos / 8 == 0) memcpy(block, head, 4);
            if (strcmp(kind, "bmp") == 0 && pos < sizeof kBmpHeader)
                for (int b = 0; b < 8 && pos / 8 * 8 + b < sizeof kBmpHeader; ++b) block[b] = kBmpHeader[pos / 8 * 8 + b];
            width = 8;
            at = pos % 8;
        }
        while (at < width && i < count) buf[i++] = block[at++];
    }
}

uint64_t fnv1a64_update(uint64_t hash, const unsigned char *data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3ULL;
    }
    return hash;
}
