/* Deterministic contents for the sample disk's files, and the hash that the
 * manifest keeps of each (FNV-1a, 64 bits). */
#ifndef VANTREL_SAMPLE_CONTENT_H
#define VANTREL_SAMPLE_CONTENT_H

#include <stddef.h>
#include <stdint.h>

typedef struct {
    uint64_t state;
} SampleRandom;

void sample_random_seed(SampleRandom *r, uint64_t seed);
uint64_t sample_random_next(SampleRandom *r);
/* A number in [low, high]. */
uint64_t sample_random_range(SampleRandom *r, uint64_t low, uint64_t high);

/* Fills buf with count bytes of the content of kind ("txt", "doc", "jpg", ...)
 * for the given seed; offset is where in the file the bytes belong, so a file
 * may be made in pieces. */
void sample_fill(const char *kind, uint64_t seed, uint64_t offset, unsigned char *buf, size_t count);

/* The size of a "bmp" file: its header and 64 x 48 pixels of three bytes. */
#define SAMPLE_BMP_BYTES 9270

uint64_t fnv1a64_update(uint64_t hash, const unsigned char *data, size_t count);
#define FNV1A64_INIT 0xcbf29ce484222325ULL

#endif
