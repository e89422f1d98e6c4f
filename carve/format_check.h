#pragma once
// The formats a carving looks for, each a small decoder of its own (one file
// per format): a start check on a cluster's first bytes, a walk through the
// file's structure to its end, and the checks the format carries (CRCs,
// lengths, offsets that must point at the right bytes). A file is complete
// only when every check passed to its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "carve/byte_source.h"

namespace vantrel {

struct FormatCheck {
    uint64_t Length = 0;    // bytes from the start: to the end, or to where the walk stopped
    bool Complete = false;  // every check passed, the end was reached
    std::string Reason;     // why not: what failed where ("CRC of chunk IDAT at byte 4,107")
    std::string Kind;       // when the walk tells a narrower kind than the format's ("docx" of a ZIP)
    // What the file's own metadata calls it, when it says: a photo's date and
    // camera, a document's title (made fit for a file name, no extension).
    std::string Name;
    // Bytes from the start that every check passed over: a break in a file
    // that ends short lies past them (and before Length).
    uint64_t CheckedTo = 0;
    // Complete by its structure alone: its data passed no check of its own
    // (a JPEG coded arithmetically, a RAR whose files are packed), so that
    // another file's bytes in its place, or a wrong join, could pass too.
    bool DataUnchecked = false;
};

struct CarvedFormat {
    const char* Kind;  // the kind and extension of its files
    // The first bytes of a cluster start a file of this format.
    bool (*Starts)(const unsigned char* head, size_t n);
    // The walk from start, reading no byte at or past limit.
    FormatCheck (*Walk)(const ByteSource& source, uint64_t start, uint64_t limit);
    // Its checks reach into its data all along (a CRC, a decode, a frame or
    // page header every few hundred bytes), so that another file's cluster in
    // its place breaks them; false where they check only its structure (a BMP's
    // pixels, a PDF's streams, the packed data of a 7z).
    bool ChecksData = true;
};

// Every format, in the order the carver tries them.
const std::vector<CarvedFormat>& CarvedFormats();

// The format a kind is found through: its own, or the one whose walk tells
// it ("docx" through "zip", "nef" through "tif"); null for a kind none knows.
const CarvedFormat* FormatOfKind(const std::string& kind);

// The walks, one per format file.
bool StartsPng(const unsigned char* head, size_t n);
FormatCheck WalkPng(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsJpeg(const unsigned char* head, size_t n);
FormatCheck WalkJpeg(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsGif(const unsigned char* head, size_t n);
FormatCheck WalkGif(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsZip(const unsigned char* head, size_t n);
FormatCheck WalkZip(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsGzip(const unsigned char* head, size_t n);
FormatCheck WalkGzip(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsPdf(const unsigned char* head, size_t n);
FormatCheck WalkPdf(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsBmp(const unsigned char* head, size_t n);
FormatCheck WalkBmp(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsSqlite(const unsigned char* head, size_t n);
FormatCheck WalkSqlite(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsRiff(const unsigned char* head, size_t n);
FormatCheck WalkRiff(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsTiff(const unsigned char* head, size_t n);
FormatCheck WalkTiff(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsOle2(const unsigned char* head, size_t n);
FormatCheck WalkOle2(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsMp4(const unsigned char* head, size_t n);
FormatCheck WalkMp4(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsMp3(const unsigned char* head, size_t n);
FormatCheck WalkMp3(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsSevenZip(const unsigned char* head, size_t n);
FormatCheck WalkSevenZip(const ByteSource& source, uint64_t start, uint64_t limit);
bool StartsRar(const unsigned char* head, size_t n);
FormatCheck WalkRar(const ByteSource& source, uint64_t start, uint64_t limit);

// Text from a file's metadata made fit for a file name: characters no file
// system takes, and control characters, become "_"; spaces at either end go;
// at most 100 bytes, cut between characters.
std::string NameFromMetadata(const std::string& text);

// "byte 4,107" of a file: where a check failed, for a Reason.
std::string AtByte(uint64_t offset);

}  // namespace vantrel
