// Files with no record left, found by their content. The format walks on real
// files made at test time (cjpeg, Python's zipfile and gzip, PNG, GIF and PDF
// written by their rules): whole, cut, and damaged where their checks look.
// Then volumes written by libntfs-3g whose files were deleted and their
// records given to new files, with clusters of 512 bytes, 4 KiB and 64 KiB:
// every file comes back byte-exact but those split by free clusters in a
// format whose checks do not cover every byte; a file is called complete only
// when it is (one in pieces whose format checks only its structure is listed
// partial, and restored when asked); none that the undelete restores is
// carved again; most take the names the folder's index kept; and PhotoRec,
// run on the same image, restores no more of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "carve/format_check.h"
#include "carve/gap_join.h"
#include "results/carved_file.h"
#include "support/cli_run.h"
#include "support/sample_volume.h"
#include "support/temp_dir.h"

namespace vantrel {
namespace {

std::string Fixtures() { return VANTREL_GEOMETRY_VOLUMES; }
std::string Inputs() { return Fixtures() + "/carve-inputs"; }

std::vector<unsigned char> Input(const std::string& name) { return test::ReadWholeFile(Inputs() + "/" + name); }

const CarvedFormat* FormatOf(const std::string& name) {
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "sqlite") return FormatOfKind("sqlite");
    return FormatOfKind(ext);
}

FormatCheck Walk(const CarvedFormat& format, const std::vector<unsigned char>& bytes) {
    const MemorySource source(bytes.data(), bytes.size());
    return format.Walk(source, 0, bytes.size());
}

std::vector<std::string> InputNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Inputs())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// What the files' own metadata calls them: EXIF, a PDF's document
// information, the title in an Office document's properties.
const std::map<std::string, std::string> kMetadataNames = {
    {"camera photo.jpg", "2024-05-17 14.03.22 NIKON D750"},
    {"camera.nef", "2023-08-09 10.11.12 D750"},
    {"letter.pdf", "Letter to the bank (copy)"},
    {"document.docx", "Minutes of the May meeting & plans"},
    {"sheet.ods", "Budget 2025 \u2013 Q3"},
    {"letter.doc", "Lettre \u00e0 la banque"},
};

TEST(CarvedFormats, EveryWholeFileIsCompleteToItsLastByte) {
    ASSERT_GE(InputNames().size(), 26u);
    for (const std::string& name : InputNames()) {
        const CarvedFormat* format = FormatOf(name);
        ASSERT_NE(format, nullptr) << name;
        std::vector<unsigned char> bytes = Input(name);
        EXPECT_TRUE(format->Starts(bytes.data(), bytes.size())) << name;
        const size_t size = bytes.size();
        // What follows in free space: another file's bytes, or zeros.
        for (int i = 0; i < 9000; ++i) bytes.push_back(static_cast<unsigned char>(i * 37 + 11));
        const FormatCheck check = Walk(*format, bytes);
        EXPECT_TRUE(check.Complete) << name << ": " << check.Reason;
        EXPECT_EQ(check.Length, size) << name;
        // A narrower kind ("docx", "nef", "mov") is told by the walk.
        const std::string ext = name.substr(name.rfind('.') + 1);
        if (ext != format->Kind) {
            EXPECT_EQ(check.Kind, ext) << name;
        }
        EXPECT_EQ(check.Name, kMetadataNames.count(name) ? kMetadataNames.at(name) : "") << name;
    }
}

TEST(CarvedFormats, ACutFileIsNeverComplete) {
    for (const std::string& name : InputNames()) {
        const std::vector<unsigned char> whole = Input(name);
        for (const size_t keep : {whole.size() * 3 / 4, whole.size() / 2, size_t{600}}) {
            const std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
            const FormatCheck check = Walk(*FormatOf(name), cut);
            EXPECT_FALSE(check.Complete) << name << " cut to " << keep;
            EXPECT_FALSE(check.Reason.empty()) << name;
            EXPECT_LE(check.Length, keep) << name;
        }
    }
}

// A byte changed where the format's own checks look: a CRC, a length, an
// offset, a restart marker's number.
TEST(CarvedFormats, DamageTheChecksSeeMakesAFilePartial) {
    struct Case {
        const char* name;
        const char* where;  // bytes searched for, the first one changed
        size_t from;        // searched for from this byte on
        const char* reason;  // a part of the reason told
    };
    const Case cases[] = {
        {"diagram.png", "IDAT", 1000, "CRC of chunk IDAT"},
        {"archive.zip", "notes/b.txt", 0, "entry notes/b.txt"},
        {"document.docx", "word/document.xml", 0, "entry word/document.xml"},
        {"log.gz", nullptr, 60000, ""},
        {"photo restart.jpg", "\xFF\xD3", 0, "restart marker out of order"},
        {"report.pdf", "startxref\n", 0, "no end"},
        {"contacts.sqlite", nullptr, 4096 * 3, "is none of the file's"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = Input(c.name);
        size_t at = c.from;
        if (c.where) {
            const std::string text(c.where);
            const std::vector<unsigned char> where(text.begin(), text.end());
            at = static_cast<size_t>(std::search(bytes.begin() + static_cast<long>(c.from), bytes.end(), where.begin(),
                                                 where.end()) -
                                     bytes.begin());
            ASSERT_LT(at, bytes.size()) << c.name;
            at += where.size() - 1;  // the last byte looked for: a name's, a marker's number, the offset's first digit
            if (std::string(c.name) == "report.pdf") ++at;
            if (std::string(c.name) == "diagram.png") at += 100;  // inside the chunk's data
            if (std::string(c.name).find("zip") != std::string::npos || std::string(c.name).find("docx") != std::string::npos)
                at += 200;  // inside the entry's compressed data
        }
        bytes[at] ^= std::string(c.name) == "contacts.sqlite" ? 0x40 : 0x01;
        if (std::string(c.name) == "photo restart.jpg") bytes[at] = 0xD5;  // RST5 where RST3 belongs
        const FormatCheck check = Walk(*FormatOf(c.name), bytes);
        EXPECT_FALSE(check.Complete) << c.name;
        EXPECT_NE(check.Reason.find(c.reason), std::string::npos) << c.name << ": " << check.Reason;
    }
}

size_t Find(const std::vector<unsigned char>& bytes, const std::string& text) {
    const std::vector<unsigned char> wanted(text.begin(), text.end());
    return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), wanted.begin(), wanted.end()) - bytes.begin());
}

// libjpeg's djpeg, run on the same bytes, judges the decode: a JPEG whose
// image data it finds corrupt (a warning) or cannot decode is never complete.
// Bytes are changed at many places in each image's scan data, one at a time.
TEST(CarvedFormats, NoJpegDjpegFindsCorruptIsComplete) {
    test::TempDir work;
    const std::string damaged = work.File("damaged.jpg");
    size_t damages = 0, caught = 0;
    for (const char* name : {"photo plain.jpg", "photo restart.jpg", "photo progressive.jpg", "camera photo.jpg"}) {
        const std::vector<unsigned char> whole = Input(name);
        const size_t scan = Find(whole, "\xFF\xDA");
        ASSERT_LT(scan + 100, whole.size()) << name;
        uint32_t seed = 38;
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            const size_t at = scan + 20 + (seed >> 8) % (whole.size() - scan - 30);
            std::vector<unsigned char> bytes = whole;
            // Neither a marker made nor one broken: the damage is to the data.
            if (bytes[at] == 0xFF || bytes[at - 1] == 0xFF) continue;
            bytes[at] = static_cast<unsigned char>((bytes[at] + 1 + (seed >> 20) % 200) % 0xFF);
            {
                std::ofstream out(damaged, std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            const bool djpegComplains =
                !test::CommandOutput("djpeg -outfile /dev/null '" + damaged + "' 2>&1 || echo failed").empty();
            const FormatCheck check = Walk(*FormatOf(name), bytes);
            ++damages;
            caught += !check.Complete;
            if (djpegComplains) {
                EXPECT_FALSE(check.Complete) << name << " changed at byte " << at;
            }
        }
    }
    // A byte changed may decode as other pixels, which nothing can tell; some are caught.
    EXPECT_GT(caught, 0u);
    EXPECT_GT(damages, 100u);
}

// What a fragment's break puts in a JPEG's data: a sector of another file's
// bytes (or of zeros) in place of its own. Each is caught, near where it is.
TEST(CarvedFormats, ASectorOfOtherBytesInAJpegsDataIsCaughtNearIt) {
    const std::vector<unsigned char> other = Input("log.gz");
    for (const char* name : {"photo plain.jpg", "photo restart.jpg", "photo progressive.jpg", "camera photo.jpg"}) {
        const std::vector<unsigned char> whole = Input(name);
        const size_t scan = Find(whole, "\xFF\xDA");
        for (size_t at = (scan + 1024) / 512 * 512; at + 1024 < whole.size(); at += 4096) {
            for (const bool zeros : {false, true}) {
                std::vector<unsigned char> bytes = whole;
                for (size_t i = 0; i < 512; ++i) bytes[at + i] = zeros ? 0 : other[at + i];
                const FormatCheck check = Walk(*FormatOf(name), bytes);
                const std::string what = std::string(name) + (zeros ? " zeros at " : " other bytes at ") + std::to_string(at);
                EXPECT_FALSE(check.Complete) << what;
                EXPECT_GE(check.Length, at) << what;
            }
        }
    }
}

// Formats with no end marker and no CRC over their data: what tells their end
// (a directory's place, a chain, a count of frames, a table of offsets) is
// what a damaged byte breaks.
TEST(CarvedFormats, DamageToWhatTellsTheEndMakesAFilePartial) {
    struct Case {
        const char* name;
        size_t (*where)(const std::vector<unsigned char>&);  // the byte changed
        const char* reason;
    };
    const Case cases[] = {
        // The first directory's offset moved 16 MiB on.
        {"print.tif", [](const auto&) -> size_t { return 7; }, "directory"},
        {"print big-endian.tif", [](const auto&) -> size_t { return 5; }, "directory"},
        // The size of the stream WordDocument, in its directory entry.
        {"letter.doc", [](const auto& b) { return Find(b, std::string("W\0o\0r\0d\0D", 9)) + 122; },
         "chain of stream WordDocument"},
        // The sync of the 31st frame (576 bytes each at 64 kbit/s and 8 kHz).
        {"song.mp3", [](const auto&) -> size_t { return 576 * 30; }, "frames its header counts"},
        // The first chunk's offset, 16 MiB on.
        {"clip.mp4", [](const auto& b) { return Find(b, "stco") + 12; }, "outside its media data"},
        // A byte of the header at the archive's end.
        {"backup.7z", [](const auto& b) { return b.size() - 10; }, "CRC of its header"},
        // RAR: a file's name in its header, a byte of a file stored, the end block.
        {"backup.rar", [](const auto& b) { return Find(b, "notes.txt"); }, "CRC of the header"},
        {"backup.rar", [](const auto& b) { return Find(b, "notes.txt") + 500; }, "CRC of the data"},
        {"old backup.rar", [](const auto& b) { return Find(b, "table.bin") + 300; }, "CRC of the data"},
        {"old backup.rar", [](const auto& b) { return b.size() - 3; }, "CRC of the block"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = Input(c.name);
        const size_t at = c.where(bytes);
        ASSERT_LT(at, bytes.size()) << c.name;
        bytes[at] ^= 0x01;
        const FormatCheck check = Walk(*FormatOf(c.name), bytes);
        EXPECT_FALSE(check.Complete) << c.name;
        EXPECT_NE(check.Reason.find(c.reason), std::string::npos) << c.name << ": " << check.Reason;
    }
}

// A file split in two by clusters of other bytes: where its checks cover
// every byte, the two fragments are found by trying where the first ends and
// how far on the second starts, and joined byte-exact; a format whose checks
// do not cover every byte is never joined.
TEST(CarvedFormats, AFileSplitByAGapIsJoinedWhereItsChecksCoverEveryByte) {
    struct Case {
        const char* name;
        uint32_t cluster;
        size_t splitCluster;  // the first fragment's clusters
        size_t gapClusters;
        unsigned char fill;  // the gap's bytes: a pattern from this seed, or zeros
        bool joined;
    };
    const Case cases[] = {
        {"diagram.png", 4096, 40, 2, 0, true},       {"diagram.png", 512, 300, 7, 91, true},
        {"archive.zip", 4096, 12, 3, 17, true},      {"document.docx", 512, 60, 1, 0, true},
        {"log.gz", 4096, 13, 2, 0, true},            {"log.gz", 65536, 1, 2, 201, true},
        {"photo plain.jpg", 4096, 5, 2, 33, true},   {"photo restart.jpg", 512, 90, 11, 71, true},
        {"photo progressive.jpg", 4096, 7, 3, 140, true}, {"camera photo.jpg", 512, 20, 4, 0, true},
        {"diagram.png", 4096, 40, 40, 5, true},
        // Past the gaps looked for: left partial.
        {"diagram.png", 4096, 40, 5000, 5, false},
        // A format whose checks leave bytes unchecked is never joined.
        {"report.pdf", 4096, 3, 2, 33, false},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> whole = Input(c.name);
        const size_t split = c.splitCluster * c.cluster;
        ASSERT_LT(split, whole.size()) << c.name;
        std::vector<unsigned char> disk(whole.begin(), whole.begin() + static_cast<long>(split));
        for (size_t i = 0; i < c.gapClusters * c.cluster; ++i)
            disk.push_back(c.fill ? static_cast<unsigned char>((i * 131 + c.fill) ^ (i >> 7)) : 0);
        disk.insert(disk.end(), whole.begin() + static_cast<long>(split), whole.end());
        disk.resize((disk.size() / c.cluster + 3) * c.cluster, 0x5A);
        const MemorySource source(disk.data(), disk.size());
        const CarvedFormat& format = *FormatOf(c.name);
        const FormatCheck broken = format.Walk(source, 0, disk.size());
        ASSERT_FALSE(broken.Complete) << c.name;
        const GapJoin join = JoinAcrossGap(format, source, c.cluster, 0, disk.size(), broken);
        const std::string what = std::string(c.name) + " split after " + std::to_string(c.splitCluster) + " clusters";
        EXPECT_EQ(join.Check.Complete, c.joined) << what;
        if (!c.joined) continue;
        EXPECT_EQ(join.Split, split) << what;
        EXPECT_EQ(join.Gap, c.gapClusters * c.cluster) << what;
        EXPECT_EQ(join.Check.Length, whole.size()) << what;
    }
}

// The three volumes: their carved files against the files written, and PhotoRec.
class CarveVolume : public ::testing::TestWithParam<const char*> {
protected:
    std::string Image() const { return Fixtures() + "/" + GetParam() + ".img"; }
    // As make_geometry_volumes.sh makes them.
    uint64_t ClusterBytes() const {
        const std::string name = GetParam();
        return name == "carve" ? 4096 : std::stoull(name.substr(name.find("-c") + 2));
    }
};

// The files in a folder's tree: the names of those of each hash.
std::map<uint64_t, std::vector<std::string>> FilesUnder(const std::filesystem::path& folder) {
    std::map<uint64_t, std::vector<std::string>> files;
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[test::Fnv1a64(test::ReadWholeFile(entry.path().string()))].push_back(entry.path().filename());
    return files;
}

// The records of the files whose clusters, in their order, leap over clusters
// the volume now calls free: their parts lie apart with free clusters between
// (the maker splits four so; the driver's allocator may split others), each
// with the clusters its first such leap passes over (UINT64_MAX when it
// leaps back). The extents the maker wrote down (the last written of each
// record: a record freed earlier may have held another file) against the
// volume's $Bitmap.
std::map<uint64_t, uint64_t> SplitByFreeClusters(const std::string& image) {
    std::map<uint64_t, std::vector<test::SampleExtent>> runs;
    uint64_t lastRecord = UINT64_MAX;
    for (const test::SampleExtent& e : test::ReadExtents(image)) {
        if (e.record != lastRecord) runs[e.record].clear();
        runs[e.record].push_back(e);
        lastRecord = e.record;
    }
    const std::vector<unsigned char> bitmap = test::SleuthKitContent(image, 6);
    auto free = [&](uint64_t c) { return c / 8 < bitmap.size() && !(bitmap[c / 8] >> (c % 8) & 1); };
    std::map<uint64_t, uint64_t> split;
    for (const auto& [record, extents] : runs)
        for (size_t i = 1; i < extents.size() && !split.count(record); ++i) {
            const uint64_t from = extents[i - 1].lcn + extents[i - 1].clusters, to = extents[i].lcn;
            const uint64_t leap = to > from ? to - from : UINT64_MAX;
            for (uint64_t c = from; c < (to > from ? to : bitmap.size() * 8) && !split.count(record); ++c)
                if (free(c)) split[record] = leap;
            for (uint64_t c = 0; to < from && c < to && !split.count(record); ++c)
                if (free(c)) split[record] = leap;
        }
    return split;
}

// How many pieces each record's file lies in (the last file written with it).
std::map<uint64_t, size_t> PiecesOf(const std::string& image) {
    std::map<uint64_t, size_t> pieces;
    uint64_t lastRecord = UINT64_MAX, end = 0;
    for (const test::SampleExtent& e : test::ReadExtents(image)) {
        if (e.record != lastRecord) pieces[e.record] = 0;
        else if (e.lcn == end) --pieces[e.record];  // goes on where the one before ended
        ++pieces[e.record];
        lastRecord = e.record;
        end = e.lcn + e.clusters;
    }
    return pieces;
}

// The clusters of the gap a join looks across, where the format does not
// tell where its next part begins (JPEG, GZIP); the carving's own bound.
constexpr uint64_t kBlindGapClusters = 16;
// The bytes of the gap looked across where it does (PNG, ZIP).
constexpr uint64_t kToldGapBytes = uint64_t{16} << 20;

TEST_P(CarveVolume, EveryFileWithoutARecordComesBackWholeAndPhotoRecRestoresNoMore) {
    std::set<uint64_t> carvedInputs, undeleted;  // the manifest's hashes
    std::map<uint64_t, std::string> names;          // of the carved inputs
    std::map<uint64_t, uint64_t> records;           // the record each was written with
    std::map<uint64_t, uint64_t> gapped;            // of those split by free clusters: the gap's clusters
    const std::map<uint64_t, uint64_t> split = SplitByFreeClusters(Image());
    for (const auto& e : test::ReadManifest(Image() + ".manifest.tsv")) {
        if (!e.deleted || e.kind == "dir") continue;
        (e.path.rfind("Carve/", 0) == 0 ? carvedInputs : undeleted).insert(e.fnv);
        if (e.path.rfind("Carve/", 0) != 0) continue;
        names[e.fnv] = e.path.substr(6);
        records[e.fnv] = e.record;
        if (split.count(e.record)) gapped[e.fnv] = split.at(e.record);
    }
    // The maker splits a PNG, a ZIP, a GZIP and a JPEG by free clusters, each longer than two clusters.
    size_t splitByMaker = 0;
    for (const auto& e : test::ReadManifest(Image() + ".manifest.tsv"))
        for (const char* name : {"Carve/diagram.png", "Carve/archive.zip", "Carve/log.gz", "Carve/photo plain.jpg"})
            if (e.path == name && e.size > 2 * ClusterBytes()) {
                ++splitByMaker;
                EXPECT_TRUE(gapped.count(e.fnv)) << name << " is not split by free clusters";
            }
    EXPECT_GE(splitByMaker, 1u);
    ASSERT_GE(carvedInputs.size(), 15u);
    test::TempDir work;
    const std::string drive = "--drive 0='" + Image() + "' ";
    const test::CliRun json = test::RunCli(VANTREL_CLI_PATH, drive + "scan 1 --deleted-only --carve --json", work);
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"carved\": {\"kind\": \"7z\", \"complete\": true, \"named_from\": \"cluster\"}"),
              std::string::npos);
    // A file split by free clusters breaks where its first part ends. Where
    // its format's checks cover every byte, the two parts are found and
    // joined; else it is listed, partial, and not restored.
    const std::string found = std::to_string(carvedInputs.size());
    const size_t foundAt = json.err.find("Files without a record: " + found + " found (");
    ASSERT_NE(foundAt, std::string::npos) << json.err;
    const size_t complete = std::stoul(json.err.substr(json.err.find('(', foundAt) + 1));
    // Of the split files: a format checked whole; those whose gap the join
    // reaches (PNG and ZIP tell where their next part begins, JPEG and GZIP
    // are tried across a few clusters: a GZIP's inflate may run on too long).
    std::set<uint64_t> joinable, mustJoin;
    for (const auto& [hash, gap] : gapped) {
        const std::string& name = names[hash];
        if (!JoinsAcrossGaps(*FormatOf(name))) continue;
        joinable.insert(hash);
        const std::string kind = name.substr(name.rfind('.') + 1);
        if (((kind == "png" || kind == "zip") && gap * ClusterBytes() <= kToldGapBytes) ||
            (kind == "jpg" && gap <= kBlindGapClusters))
            mustJoin.insert(hash);
    }
    EXPECT_GE(mustJoin.size(), 1u);
    if (!joinable.empty()) {
        EXPECT_NE(json.out.find("\"fragments\": 2"), std::string::npos);
    }

    // What is called complete (restored by default), and everything listed (--carve-partial).
    const test::CliRun restore = test::RunCli(
        VANTREL_CLI_PATH, drive + "restore 1 --deleted-only --carve --to '" + work.File("out") + "'", work);
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    const test::CliRun restoreAll = test::RunCli(
        VANTREL_CLI_PATH, drive + "restore 1 --deleted-only --carve --carve-partial --to '" + work.File("all") + "'", work);
    ASSERT_EQ(restoreAll.exitCode, 0) << restoreAll.err;
    const auto carved = FilesUnder(work.File("out") + "/0/" + std::string(kWithoutRecordPathName));
    const auto all = FilesUnder(work.File("all") + "/0/" + std::string(kWithoutRecordPathName));
    size_t whole = 0, allWhole = 0, named = 0, namedByMetadata = 0;
    for (const auto& [hash, files] : carved) {
        EXPECT_TRUE(carvedInputs.count(hash)) << "a file called complete is not one of the files written";
        EXPECT_FALSE(undeleted.count(hash)) << "a file the undelete restores was carved again";
        ASSERT_EQ(files.size(), 1u);
        whole += carvedInputs.count(hash);
    }
    for (const auto& [hash, files] : all) {
        EXPECT_FALSE(undeleted.count(hash)) << "a file the undelete restores was carved again";
        if (!carvedInputs.count(hash)) continue;  // a file listed partial, as it broke
        ASSERT_EQ(files.size(), 1u);
        ++allWhole;
        // Named by its kind and first cluster ("jpg_9678.jpg"), by what its
        // metadata says, or by the name the folder's index kept, which must
        // be its own.
        const std::string& name = files[0];
        const std::string kind = name.substr(name.rfind('.') + 1);
        if (name.rfind(kind + "_", 0) == 0 && name.find(' ') == std::string::npos) continue;
        if (kMetadataNames.count(names[hash]) && name == kMetadataNames.at(names[hash]) + "." + kind) {
            ++namedByMetadata;
            continue;
        }
        EXPECT_EQ(name, names[hash]);
        ++named;
    }
    // A file whose metadata names it is named by the index or by its metadata, never by its cluster.
    for (const auto& [hash, files] : all)
        if (kMetadataNames.count(names[hash])) {
            EXPECT_TRUE(files[0] == names[hash] || files[0].rfind(kMetadataNames.at(names[hash]), 0) == 0) << files[0];
        }
    EXPECT_GE(namedByMetadata, 1u);
    // Every file called complete came back byte-exact. A split file is
    // complete only in a format checked whole; one whose format checks only
    // its structure is complete only when nothing lies between its pieces.
    EXPECT_EQ(whole, complete);
    const std::map<uint64_t, size_t> pieces = PiecesOf(Image());
    for (const auto& [hash, files] : carved) {
        EXPECT_TRUE(!gapped.count(hash) || joinable.count(hash)) << files[0] << " is split and was not checked whole";
        EXPECT_TRUE(FormatOf(names[hash])->ChecksData || pieces.at(records[hash]) == 1)
            << files[0] << " lies in pieces and its format checks only its structure";
    }
    // Every file not split by free clusters (and every split one the join
    // reaches) comes back byte-exact: complete, or partial where its format
    // cannot tell that it goes on past the clusters between its pieces.
    for (const uint64_t hash : carvedInputs)
        EXPECT_TRUE(all.count(hash) || (gapped.count(hash) && !mustJoin.count(hash))) << names[hash] << " did not come back";
    // The folder's index keeps the entries of two in three of the files (the
    // maker deleted those from the last name back): at least half are named.
    EXPECT_GE(named * 2, carvedInputs.size());
    EXPECT_NE(json.out.find("\"named_from\": \"index\""), std::string::npos);
    // The names say the kind and the first cluster.
    EXPECT_TRUE(std::filesystem::exists(work.File("out") + "/0/" + std::string(kWithoutRecordPathName) + "/ods"));

    // PhotoRec with every format, over the free space, on the same image.
    const std::string photorec = work.File("photorec");
    std::filesystem::create_directories(photorec);
    test::CommandOutput("photorec /log /d '" + photorec + "/r' /cmd '" + Image() +
                        "' partition_i386,1,options,mode_ext2,fileopt,everything,enable,freespace,search >/dev/null 2>&1");
    size_t photorecWhole = 0;
    for (const auto& [hash, files] : FilesUnder(photorec)) photorecWhole += carvedInputs.count(hash);
    EXPECT_GT(photorecWhole, 0u) << "PhotoRec did not run";
    EXPECT_GE(allWhole, photorecWhole);
}

// The maker left "lost chart.png" in clusters the bitmap marks in use that no
// record claims: carved only with --carve-allocated, then byte-exact.
TEST_P(CarveVolume, ClustersInUseThatNoRecordClaimsAreCarvedOnlyWhenAsked) {
    const uint64_t lost = test::Fnv1a64(Input("lost chart.png"));
    test::TempDir work;
    const std::string drive = "--drive 0='" + Image() + "' ";
    const test::CliRun plain =
        test::RunCli(VANTREL_CLI_PATH, drive + "restore 1 --deleted-only --carve --to '" + work.File("plain") + "'", work);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_FALSE(FilesUnder(work.File("plain")).count(lost)) << "clusters in use were carved unasked";
    const test::CliRun asked = test::RunCli(
        VANTREL_CLI_PATH, drive + "restore 1 --deleted-only --carve-allocated --to '" + work.File("asked") + "'", work);
    ASSERT_EQ(asked.exitCode, 0) << asked.err;
    const auto files = FilesUnder(work.File("asked"));
    ASSERT_TRUE(files.count(lost)) << asked.err;
    EXPECT_EQ(files.at(lost).size(), 1u);
    // As many clusters in use as the file takes, at least, and none that a record claims.
    const size_t at = asked.err.find("Of them, ");
    ASSERT_NE(at, std::string::npos) << asked.err;
    const uint64_t clusters = std::stoull(asked.err.substr(at + 9));
    EXPECT_GE(clusters, (Input("lost chart.png").size() + ClusterBytes() - 1) / ClusterBytes());
    for (const auto& [hash, names] : FilesUnder(work.File("plain")))
        EXPECT_TRUE(files.count(hash)) << names[0] << " came back without the option only";
}

INSTANTIATE_TEST_SUITE_P(Clusters, CarveVolume, ::testing::Values("carve", "carve-c512", "carve-c65536"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace vantrel
