// OLE2 compound files (DOC, XLS, PPT, MSG and the rest): the header (its
// sector sizes, the FAT's sectors in the header's list and the DIFAT chain),
// the FAT itself, whose last sector in use ends the file, then the directory's
// chain, the mini stream and mini FAT, and every stream's chain: each exactly
// as long as its stream, ending where the FAT says, no sector past the file.
// The streams' names tell the kind; the summary information's title (an
// MSG's subject) names the file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "carve/format_check.h"
#include "carve/office_title.h"
#include "carve/source_reader.h"
#include "platform/text_encoding.h"

namespace vantrel {
namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kFree = 0xFFFFFFFF, kEndOfChain = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kDifatSector = 0xFFFFFFFC;
// Numbers above this one are markers such as the four above, not places in the file.
constexpr uint32_t kLastRegular = 0xFFFFFFFA;
constexpr uint64_t kLargestCompound = uint64_t{4} << 30;
// The list starts at byte 76 of the header and fills it: 76 + 109 * 4 = 512.
constexpr size_t kHeaderFatSectors = 109;
// At 128 bytes an entry this allows a directory of 8 MiB.
constexpr uint32_t kMostDirectoryEntries = 1 << 16;
constexpr uint64_t kLongestTitleStream = 1 << 16;  // a summary's or a subject's: they are small

uint32_t Le32(const unsigned char* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// A directory entry's name, as ASCII where it is (the names that tell a kind are).
std::string EntryName(const unsigned char* entry) {
    // The length at byte 64 is in bytes and counts the terminator; the cap keeps a wrong one
    // inside the name's 64 bytes.
    const unsigned length = std::min<unsigned>(entry[64] | entry[65] << 8, 64);
    std::string name;
    // Stops before the terminator: "Book" has length 10, and i takes 0, 2, 4 and 6. A unit beyond
    // ASCII becomes '?', so it cannot match a known name by its low byte.
    for (unsigned i = 0; i + 1 < length; i += 2)
        if (entry[i] != 0 || entry[i + 1] != 0) name += entry[i + 1] == 0 && entry[i] < 0x80 ? static_cast<char>(entry[i]) : '?';
    return name;
}

// Null means that the name tells nothing, which is so for most streams of any document.
const char* KindOfStream(const std::string& name) {
    if (name == "WordDocument") return "doc";
    if (name == "Workbook" || name == "Book") return "xls";
    if (name == "PowerPoint Document") return "ppt";
    if (name.rfind("__substg1.0_", 0) == 0) return "msg";
    return nullptr;
}

// Each step of Run fills what the next one reads: Fat gives fat_ and length_, Directory and
// MiniFat follow chains in fat_, and Streams needs all three tables. The first step that fails
// leaves its words in reason_.
class CompoundWalk {
public:
    CompoundWalk(const ByteSource& source, uint64_t start, uint64_t limit) : start_(start), in_(source, start, limit) {
        const uint64_t end = std::min(limit, source.Size());
        available_ = end > start ? end - start : 0;
    }

    FormatCheck Run() {
        unsigned char header[512];
        if (!Read(0, header, sizeof header)) return Fail("the file ends inside its header", available_);
        const unsigned shift = header[30] | header[31] << 8;
        // Streams and StreamBytes have the 64-byte mini sector and the 4096-byte limit of small
        // streams written in, so a header that says otherwise must be refused here.
        if ((shift != 9 && shift != 12) || (header[32] | header[33] << 8) != 6 || Le32(header + 56) != 4096)
            return Fail("its header tells no sector size", 512);
        sector_ = uint32_t{1} << shift;
        if (!Fat(header) || !Directory(Le32(header + 48)) || !MiniFat(Le32(header + 60), Le32(header + 64)) || !Streams())
            return Fail(reason_, std::min(length_, available_));
        FormatCheck check;
        check.Length = length_;
        check.Complete = true;
        check.Kind = kind_;
        // Read last, when Streams has already checked the chains that lead to the title.
        check.Name = NameFromMetadata(Title());
        return check;
    }

private:
    // The header takes up the space of one sector, hence the + 1: with 512-byte sectors, sector 0
    // is at 512 and sector 3 at 2048. Widened first, so that a marker's number cannot wrap.
    uint64_t SectorAt(uint32_t n) const { return (uint64_t{n} + 1) * sector_; }
    bool Read(uint64_t offset, unsigned char* into, size_t n) {
        if (offset > available_ || available_ - offset < n) return false;
        in_.MoveTo(start_ + offset);
        return in_.Take(into, n);
    }
    bool Sector(uint32_t n, std::vector<unsigned char>& into) {
        into.resize(sector_);
        // Tells a number that no file could hold from one that only this cut file lacks, which the
        // next test reports.
        if (n > kLastRegular || SectorAt(n) + sector_ > kLargestCompound) {
            reason_ = "sector " + std::to_string(n) + " lies outside any file";
            return false;
        }
        if (!Read(SectorAt(n), into.data(), sector_)) {
            reason_ = "the file ends before its sector " + std::to_string(n);
            return false;
        }
        return true;
    }
    // Keeps the kind found so far, so a broken file may still be reported as a "doc" or "xls".
    FormatCheck Fail(std::string reason, uint64_t length) const {
        FormatCheck check;
        check.Reason = std::move(reason);
        check.Length = std::min(length, available_);
        check.Kind = kind_;
        return check;
    }

    // The FAT's sectors from the header and the DIFAT chain, then the FAT.
    bool Fat(const unsigned char* header) {
        const uint32_t fatSectors = Le32(header + 44), perSector = sector_ / 4;
        // One FAT sector of 512 bytes describes 128 sectors, or 64 KiB, so at most 262144 of them
        // pass. This bounds the memory that the lists and fat_ can take.
        if (fatSectors == 0 || uint64_t{fatSectors} * perSector * sector_ > kLargestCompound * 4) {
            reason_ = "its header tells no FAT";
            return false;
        }
        std::vector<uint32_t> list, difat;
        for (size_t i = 0; i < std::min<size_t>(fatSectors, kHeaderFatSectors); ++i) list.push_back(Le32(header + 76 + 4 * i));
        std::vector<unsigned char> bytes;
        // Not entered when the header's list is enough. For 300 FAT sectors of 512 bytes the
        // header gives 109, a first DIFAT sector 127 and a second the last 64.
        for (uint32_t next = Le32(header + 68), hops = 0; list.size() < fatSectors; ++hops) {
            if (next == kEndOfChain || next == kFree || hops > fatSectors || !Sector(next, bytes)) {
                // Sector may have told a more exact reason already, which is kept.
                if (reason_.empty()) reason_ = "its DIFAT chain ends before the FAT's sectors are listed";
                return false;
            }
            difat.push_back(next);
            // A DIFAT sector's last 4 bytes are no entry but the number of the next DIFAT sector.
            for (uint32_t i = 0; i + 1 < perSector && list.size() < fatSectors; ++i) list.push_back(Le32(&bytes[4 * i]));
            next = Le32(&bytes[sector_ - 4]);
        }
        fat_.reserve(size_t{fatSectors} * perSector);
        // The list's order matters: the entry for sector n is found at fat_[n] only if the FAT's
        // sectors are joined as listed.
        for (const uint32_t n : list) {
            if (!Sector(n, bytes)) return false;
            for (uint32_t i = 0; i < perSector; ++i) fat_.push_back(Le32(&bytes[4 * i]));
        }
        // Free entries at the FAT's end lie past the file. If entry 199 is the last in use, used
        // is 200 and the file ends at 201 * 512 = 102912.
        size_t used = fat_.size();
        while (used > 0 && fat_[used - 1] == kFree) --used;
        length_ = SectorAt(static_cast<uint32_t>(used));
        // A FAT put together from the wrong sectors would hardly mark them as its own, so this
        // catches a false list before any chain is followed.
        for (const uint32_t n : list)
            if (n >= fat_.size() || fat_[n] != kFatSector) {
                reason_ = "the FAT does not mark its own sector " + std::to_string(n);
                return false;
            }
        for (const uint32_t n : difat)
            if (n >= fat_.size() || fat_[n] != kDifatSector) {
                reason_ = "the FAT does not mark the DIFAT's sector " + std::to_string(n);
                return false;
            }
        // Comes after length_ is set and the marks are checked, so a cut file is reported as such
        // only when its FAT holds together.
        if (length_ > available_) {
            reason_ = "the file ends before its last sector";
            return false;
        }
        return true;
    }

    // The sectors of a chain in a table, from first to its end: false when it
    // leaves the table, loops, or is longer than most.
    bool Chain(const std::vector<uint32_t>& table, uint32_t first, uint64_t most, std::vector<uint32_t>& chain,
               const std::string& what) {
        chain.clear();
        for (uint32_t n = first; n != kEndOfChain;) {
            // A chain with more links than the table has entries must have come round to one of
            // them, so the bound also ends loops. Markers other than the end of a chain are larger
            // than any table and fail the first test.
            if (n >= table.size() || chain.size() >= std::min<uint64_t>(most, table.size())) {
                reason_ = "the chain of " + what + " is broken";
                return false;
            }
            chain.push_back(n);
            n = table[n];
        }
        return true;
    }

    bool Directory(uint32_t first) {
        std::vector<uint32_t> chain;
        // 65536 entries fill 16384 sectors of 512 bytes or 2048 of 4096.
        if (!Chain(fat_, first, kMostDirectoryEntries * 128 / sector_, chain, "the directory")) return false;
        std::vector<unsigned char> bytes;
        for (const uint32_t n : chain) {
            if (!Sector(n, bytes)) return false;
            directory_.insert(directory_.end(), bytes.begin(), bytes.end());
        }
        // The root must be the first entry, with type 5: Streams and StreamBytes rely on finding
        // it there. An empty chain fails by the size.
        if (directory_.size() < 128 || directory_[66] != 5) {
            reason_ = "its directory has no root";
            return false;
        }
        return true;
    }

    bool MiniFat(uint32_t first, uint32_t sectors) {
        // Without a mini FAT, first is not looked at. A small stream that is not empty then fails
        // in Streams, as miniFat_ has no entry for it.
        if (sectors == 0) return true;
        std::vector<uint32_t> chain;
        if (!Chain(fat_, first, sectors, chain, "the mini FAT") || chain.size() != sectors) {
            // Chain gives its own reason when it fails; this one is for a chain that ends too
            // soon.
            if (reason_.empty()) reason_ = "the mini FAT's chain is not as long as its header says";
            return false;
        }
        std::vector<unsigned char> bytes;
        for (const uint32_t n : chain) {
            if (!Sector(n, bytes)) return false;
            for (uint32_t i = 0; i < sector_ / 4; ++i) miniFat_.push_back(Le32(&bytes[4 * i]));
        }
        return true;
    }

    // Every stream's chain holds exactly its bytes: the root's (the mini
    // stream) and the others' in the FAT, or in the mini FAT when small.
    bool Streams() {
        std::vector<uint32_t> chain;
        uint64_t miniStream = 0;
        for (size_t at = 0; at + 128 <= directory_.size(); at += 128) {
            const unsigned char* entry = &directory_[at];
            const uint8_t type = entry[66];
            // Only streams (2) and the root (5) own sectors.
            if (type != 2 && type != 5) continue;
            const uint32_t first = Le32(entry + 116);
            // With 512-byte sectors the upper half of the size is not used, so what stands there
            // is ignored.
            const uint64_t size = sector_ == 512 ? Le32(entry + 120) : Le32(entry + 120) | uint64_t{Le32(entry + 124)} << 32;
            const std::string name = EntryName(entry);
            // The first stream that tells a kind decides, and does so before its chain is checked,
            // so that a failure below can still report it.
            if (type == 2)
                if (const char* kind = KindOfStream(name); kind && kind_ == "ole") kind_ = kind;
            // The root is left out whatever its size: it holds the mini sectors, so it cannot lie
            // in them.
            const bool mini = type == 2 && size < 4096;
            const uint64_t unit = mini ? 64 : sector_;
            // Rounds up: 1000 bytes take 16 mini sectors, 5000 bytes take 10 sectors of 512.
            const uint64_t sectors = (size + unit - 1) / unit;
            // An empty stream owns no chain, so its first sector is not read.
            if (size == 0) continue;
            // One sector more than needed is allowed, so that a chain too long by one gets the
            // clearer reason below.
            if (!Chain(mini ? miniFat_ : fat_, first, sectors + 1, chain, "stream " + name)) return false;
            if (chain.size() != sectors) {
                reason_ = "the chain of stream " + name + " is not as long as the stream";
                return false;
            }
            // The root is entry 0, so its size is known before any small stream is compared with
            // it. A chain ending in mini sector 15 needs a mini stream of at least 1024 bytes.
            if (type == 5) miniStream = size;
            else if (mini && (chain.back() + 1) * uint64_t{64} > miniStream) {
                reason_ = "stream " + name + " lies past the mini stream";
                return false;
            }
        }
        return true;
    }

    // The document's title: its summary information's, or an MSG's subject.
    std::string Title() {
        std::vector<unsigned char> bytes;
        for (size_t at = 0; at + 128 <= directory_.size(); at += 128) {
            const unsigned char* entry = &directory_[at];
            if (entry[66] != 2) continue;
            const std::string name = EntryName(entry);
            // The first of the two streams that can be read decides, even when its title turns out
            // empty; one that cannot be read is passed over.
            if (name == "\x05SummaryInformation" && StreamBytes(entry, bytes)) return TitleOfPropertySet(bytes);
            if (name == "__substg1.0_0037001F" && StreamBytes(entry, bytes))
                return platform::Utf8FromUtf16Le(bytes.data(), bytes.size() / 2);
        }
        return {};
    }

    // A small stream's bytes, through its chain (checked whole by Streams).
    bool StreamBytes(const unsigned char* entry, std::vector<unsigned char>& out) {
        // The limit on the next line keeps a file's name from costing a large read.
        const uint64_t size = Le32(entry + 120);
        if (size == 0 || size > kLongestTitleStream) return false;
        std::vector<uint32_t> chain;
        std::vector<unsigned char> bytes;
        out.clear();
        if (size >= 4096) {
            // The name is left empty because a failure here only means no title: Run does not
            // report reason_ after this point.
            if (!Chain(fat_, Le32(entry + 116), size / sector_ + 1, chain, "")) return false;
            for (const uint32_t n : chain) {
                if (!Sector(n, bytes)) return false;
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        } else {
            // In the mini stream: the root's chain in the FAT, 64 bytes a mini sector.
            const unsigned char* root = &directory_[0];
            std::vector<uint32_t> rootChain;
            // size / 64 + 1 is never less than the sectors needed: 100 bytes give 2, and 128 bytes
            // give 3 where 2 are enough.
            if (!Chain(miniFat_, Le32(entry + 116), size / 64 + 1, chain, "") ||
                !Chain(fat_, Le32(root + 116), Le32(root + 120) / sector_ + 1, rootChain, ""))
                return false;
            for (const uint32_t mini : chain) {
                // Mini sector 20 is at byte 1280 of the mini stream: with 512-byte sectors, at 256
                // in the third sector of the root's chain. As 64 divides the sector size, a mini
                // sector never spans two sectors.
                const uint64_t at = uint64_t{mini} * 64;
                if (at / sector_ >= rootChain.size() || !Sector(rootChain[at / sector_], bytes)) return false;
                out.insert(out.end(), bytes.begin() + static_cast<long>(at % sector_),
                           bytes.begin() + static_cast<long>(at % sector_ + 64));
            }
        }
        // Cuts off the unused rest of the last sector.
        out.resize(static_cast<size_t>(size));
        return true;
    }

    const uint64_t start_;
    // length_ becomes the file's true length in Fat.
    uint64_t available_ = 0, length_ = 512;
    SourceReader in_;
    uint32_t sector_ = 512;
    std::vector<uint32_t> fat_, miniFat_;
    // The directory's sectors joined in chain order, so that entry i starts at byte 128 * i.
    std::vector<unsigned char> directory_;
    // "ole" also marks that no stream has told a kind yet; Streams tests for it.
    std::string kind_ = "ole", reason_;
};

}  // namespace

// Needs the byte-order mark FE FF and major version 3 or 4 besides the signature, which makes a
// chance match less likely. The sector sizes are left to the walk.
bool StartsOle2(const unsigned char* head, size_t n) {
    return n >= 32 && std::memcmp(head, kSignature, sizeof kSignature) == 0 && head[28] == 0xFE && head[29] == 0xFF &&
           (head[26] == 3 || head[26] == 4) && head[27] == 0;
}

FormatCheck WalkOle2(const ByteSource& source, uint64_t start, uint64_t limit) {
    return CompoundWalk(source, start, limit).Run();
}

}  // namespace vantrel
