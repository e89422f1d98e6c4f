// ZIP and the formats built on it (DOCX, XLSX, PPTX, ODT, ODS, EPUB, JAR,
// APK): local entries one after the other, each entry's data inflated (or
// read as stored) and its CRC-32 checked, then the central directory and its
// end record. The entries' names tell the narrower kind; the title in the
// document's properties (OOXML, OpenDocument, EPUB) names it.
#include <zlib.h>

#include <algorithm>
#include <string>

#include "carve/format_check.h"
#include "carve/office_title.h"
#include "carve/raw_inflate.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

constexpr uint32_t kLocal = 0x04034B50, kCentral = 0x02014B50, kEnd = 0x06054B50, kDescriptor = 0x08074B50,
                   kZip64End = 0x06064B50, kZip64Locator = 0x07064B50;
constexpr uint16_t kHasDescriptor = 8, kEncrypted = 1;
constexpr size_t kLongestProperties = 1 << 18;  // the properties' XML kept to find the title

// The entries that hold a document's title: OOXML's core properties,
// OpenDocument's meta, an EPUB's package.
bool HoldsTitle(const std::string& name) {
    return name == "docProps/core.xml" || name == "meta.xml" ||
           (name.size() > 4 && name.compare(name.size() - 4, 4, ".opf") == 0);
}

// The values of one local header. Crc is replaced by the descriptor's where the entry has one.
struct Entry {
    uint16_t Flags = 0, Method = 0;
    uint32_t Crc = 0;
    uint64_t Compressed = 0, Size = 0;
    std::string Name;
};

// The entry's data from here: its CRC-32 and the lengths read and made.
// False when the data is broken or cut.
// keep, when given, gets the data's first bytes.
bool CheckData(SourceReader& in, const Entry& e, bool sizesKnown, uint32_t& crcOut, uint64_t& compressed,
               uint64_t& inflated, std::string* keep) {
    const uint64_t begin = in.Offset();
    if (e.Method == 0) {
        unsigned char input[1 << 16];
        uLong crc = crc32(0L, Z_NULL, 0);
        for (uint64_t left = e.Compressed; left > 0;) {
            const size_t n = static_cast<size_t>(left < sizeof input ? left : sizeof input);
            if (!in.Take(input, n)) return false;
            crc = crc32(crc, input, static_cast<uInt>(n));
            if (keep && keep->size() < kLongestProperties)
                keep->append(reinterpret_cast<const char*>(input), std::min(n, kLongestProperties - keep->size()));
            left -= n;
        }
        crcOut = static_cast<uint32_t>(crc);
        compressed = inflated = e.Compressed;
        return true;
    }
    const Inflated made = InflateRaw(in, sizesKnown ? e.Compressed : UINT64_MAX, keep, kLongestProperties);
    crcOut = made.Crc;
    compressed = in.Offset() - begin;
    inflated = made.Bytes;
    return made.Ended;
}

// Goes from the surest sign to the weakest. The Office folders count only beside
// [Content_Types].xml, and the Android manifest is tried before the JAR one because an APK
// commonly holds both.
std::string KindOf(const std::vector<std::string>& names, const std::string& mimetype) {
    // Compares beginnings only, so "word/" is found through "word/document.xml".
    auto has = [&](const std::string& prefix) {
        for (const std::string& n : names)
            if (n.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    };
    if (mimetype == "application/vnd.oasis.opendocument.text") return "odt";
    if (mimetype == "application/vnd.oasis.opendocument.spreadsheet") return "ods";
    if (mimetype == "application/epub+zip") return "epub";
    if (has("[Content_Types].xml")) {
        if (has("word/")) return "docx";
        if (has("xl/")) return "xlsx";
        if (has("ppt/")) return "pptx";
    }
    if (has("AndroidManifest.xml")) return "apk";
    if (has("META-INF/MANIFEST.MF")) return "jar";
    return "zip";
}

}  // namespace

// 30 bytes are the fixed part of a local header; the method is at 8 and the name's length at 26.
bool StartsZip(const unsigned char* head, size_t n) {
    // A local header of an entry of a known method, with a name.
    return n >= 30 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4 &&
           (head[8] == 0 || head[8] == 8) && head[9] == 0 && (head[26] | head[27]) != 0;
}

FormatCheck WalkZip(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    std::vector<std::string> names;  // the first entries' names, to tell the kind
    size_t entries = 0;
    std::string mimetype;
    auto stop = [&](const std::string& why) {
        check.Reason = why;
        check.Length = in.Done();
        check.Kind = KindOf(names, mimetype);
        return check;
    };
    uint32_t signature = 0;
    // The local entries.
    for (;;) {
        const uint64_t entryAt = in.Done();
        check.CheckedTo = entryAt;
        if (!in.Le32(signature)) return stop("the file ends at " + AtByte(entryAt));
        if (signature != kLocal) break;
        Entry e;
        uint16_t version, time, date, nameLength, extraLength;
        uint32_t compressed32, size32;
        if (!in.Le16(version) || !in.Le16(e.Flags) || !in.Le16(e.Method) || !in.Le16(time) || !in.Le16(date) ||
            !in.Le32(e.Crc) || !in.Le32(compressed32) || !in.Le32(size32) || !in.Le16(nameLength) ||
            !in.Le16(extraLength))
            return stop("the file ends inside the entry at " + AtByte(entryAt));
        e.Compressed = compressed32;
        e.Size = size32;
        e.Name.resize(nameLength);
        if (!in.Take(reinterpret_cast<unsigned char*>(e.Name.data()), nameLength) || !in.Skip(extraLength))
            return stop("the file ends inside the entry at " + AtByte(entryAt));
        if (names.size() < 64) names.push_back(e.Name);
        ++entries;
        if (e.Flags & kEncrypted) return stop("entry " + e.Name + " is encrypted: its CRC cannot be checked");
        if (e.Method != 0 && e.Method != 8) return stop("entry " + e.Name + " is compressed by a method not checked");
        if (compressed32 == UINT32_MAX || size32 == UINT32_MAX) return stop("entry " + e.Name + " is of ZIP64 sizes");
        const bool descriptor = (e.Flags & kHasDescriptor) != 0;
        if (descriptor && e.Method == 0) return stop("stored entry " + e.Name + " does not tell its length");
        uint32_t crc = 0;
        uint64_t compressed = 0, inflated = 0;
        const uint64_t dataAt = in.Done();
        std::string properties;
        const bool titled = check.Name.empty() && HoldsTitle(e.Name);
        if (!CheckData(in, e, !descriptor, crc, compressed, inflated, titled ? &properties : nullptr))
            return stop("the data of entry " + e.Name + " is broken or cut at " + AtByte(dataAt));
        if (descriptor) {
            uint32_t first = 0;
            if (!in.Le32(first)) return stop("the file ends inside entry " + e.Name);
            if (first == kDescriptor && !in.Le32(first)) return stop("the file ends inside entry " + e.Name);
            e.Crc = first;
            if (!in.Skip(8)) return stop("the file ends inside entry " + e.Name);
        } else if (compressed != e.Compressed || inflated != e.Size) {
            return stop("entry " + e.Name + " is not as long as its header says");
        }
        if (crc != e.Crc) return stop("the CRC of entry " + e.Name + " does not match");
        if (titled) check.Name = NameFromMetadata(TitleOfXml(properties));
        if (e.Name == "mimetype" && e.Method == 0 && inflated < 128) {
            // Read again: the stored bytes are the type of an OpenDocument or EPUB file.
            const uint64_t end = in.Offset();
            in.MoveTo(end - inflated - (descriptor ? 16 : 0));
            mimetype.resize(static_cast<size_t>(inflated));
            in.Take(reinterpret_cast<unsigned char*>(mimetype.data()), mimetype.size());
            in.MoveTo(end);
        }
    }
    // The central directory, one record per entry, then the end records.
    size_t central = 0;
    check.CheckedTo = in.Done() - 4;
    while (signature == kCentral) {
        unsigned char fixed[42];
        if (!in.Take(fixed, sizeof fixed)) return stop("the file ends inside its central directory");
        const uint32_t more = uint32_t{fixed[24]} | uint32_t{fixed[25]} << 8;
        const uint32_t extra = uint32_t{fixed[26]} | uint32_t{fixed[27]} << 8;
        const uint32_t comment = uint32_t{fixed[28]} | uint32_t{fixed[29]} << 8;
        if (!in.Skip(uint64_t{more} + extra + comment) || !in.Le32(signature))
            return stop("the file ends inside its central directory");
        ++central;
    }
    if (signature == kZip64End) {
        uint64_t size = 0;
        if (!in.Le64(size) || size > (1u << 20) || !in.Skip(size) || !in.Le32(signature))
            return stop("the file ends inside its end records");
        if (signature == kZip64Locator && (!in.Skip(16) || !in.Le32(signature)))
            return stop("the file ends inside its end records");
    }
    if (signature != kEnd) return stop("no end record after the central directory");
    unsigned char end[18];
    if (!in.Take(end, sizeof end) || !in.Skip(uint32_t{end[16]} | uint32_t{end[17]} << 8))
        return stop("the file ends inside its end record");
    check.Length = in.Done();
    check.Kind = KindOf(names, mimetype);
    if (central != entries) check.Reason = "its central directory lists another number of entries";
    else if (central == 0) check.Reason = "it holds no entry";
    else check.Complete = true;
    return check;
}

}  // namespace vantrel
