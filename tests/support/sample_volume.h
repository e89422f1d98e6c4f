#pragma once
// The NTFS disk image that the sample disk maker built for these tests (its
// path comes in VANTREL_TEST_VOLUME), its manifest, and The Sleuth Kit's view
// of it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::test {

inline constexpr int kSampleStartSector = 2048;

struct ManifestEntry {
    bool deleted = false;
    uint64_t record = 0;
    uint64_t parent = 0;
    std::string kind;
    uint64_t size = 0;
    uint64_t fnv = 0;
    std::string path;  // '/' between names
};

// The image the build made for the tests; VANTREL_TEST_VOLUME names another.
inline std::string SampleVolumePath() {
    if (const char* path = std::getenv("VANTREL_TEST_VOLUME")) return path;
#ifdef VANTREL_TEST_VOLUME_PATH
    return VANTREL_TEST_VOLUME_PATH;
#else
    return "";
#endif
}

inline std::vector<ManifestEntry> ReadManifest(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    std::vector<ManifestEntry> out;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ManifestEntry e;
        std::string deleted, record, parent, size, fnv;
        std::getline(fields, deleted, '\t');
        std::getline(fields, record, '\t');
        std::getline(fields, parent, '\t');
        std::getline(fields, e.kind, '\t');
        std::getline(fields, size, '\t');
        std::getline(fields, fnv, '\t');
        std::getline(fields, e.path);
        e.deleted = deleted == "1";
        e.record = std::stoull(record);
        e.parent = std::stoull(parent);
        e.size = std::stoull(size);
        e.fnv = std::stoull(fnv, nullptr, 16);
        out.push_back(e);
    }
    return out;
}

// The section in which a file of the manifest is listed: the drive, then its
// folders (at most the 11 innermost), each with a backslash.
inline std::string ExpectedSection(const std::string& path) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) break;
        parts.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    if (parts.empty()) return "0\\";
    if (parts.size() > 11) parts.erase(parts.begin(), parts.end() - 11);
    std::string section = "0\\";
    for (const auto& p : parts) section += p + "\\";
    return section;
}

// The name under which a file of the manifest is listed.
inline std::string ExpectedKey(const std::string& path) { return path.substr(path.rfind('/') + 1); }

inline uint64_t Fnv1a64(const std::vector<unsigned char>& data) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char b : data) {
        h ^= b;
        h *= 0x100000001B3ULL;
    }
    return h;
}

// Runs a command and answers what it printed on stdout.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

// fls -rdp: the deleted entries, record number -> path.
inline std::map<uint64_t, std::string> SleuthKitDeletedFiles(const std::string& image) {
    std::map<uint64_t, std::string> out;
    std::istringstream lines(CommandOutput("fls -rdp -o " + std::to_string(kSampleStartSector) + " '" + image + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        // "r/r * 206-128-2:\tUsers/Alice/Documents/a=b.txt"
        size_t star = line.find(" * "), colon = line.find(":\t");
        if (star == std::string::npos || colon == std::string::npos) continue;
        if (line.compare(0, 3, "d/d") == 0) continue;
        out[std::stoull(line.substr(star + 3))] = line.substr(colon + 2);
    }
    return out;
}

// The extents the sample maker wrote down beside a volume (IMAGE.extents): record, first cluster, clusters.
struct SampleExtent {
    uint64_t record = 0, lcn = 0, clusters = 0;
};
inline std::vector<SampleExtent> ReadExtents(const std::string& image) {
    std::vector<SampleExtent> extents;
    std::ifstream in(image + ".extents");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SampleExtent e;
        if (fields >> e.record >> e.lcn >> e.clusters) extents.push_back(e);
    }
    return extents;
}

// The first deleted file of the volume whose first extent spans at least `clusters` clusters, with that extent's
// first cluster; a record of 0 when there is none.
struct ChosenFile {
    ManifestEntry entry;
    uint64_t lcn = 0;
};
inline ChosenFile DeletedFileWithExtentOf(const std::string& image, uint64_t clusters, uint64_t clusterBytes = 4096) {
    std::map<uint64_t, SampleExtent> firstExtent;  // by record
    for (const SampleExtent& e : ReadExtents(image)) firstExtent.emplace(e.record, e);
    for (const ManifestEntry& e : ReadManifest(image + ".manifest.tsv")) {
        const auto extent = firstExtent.find(e.record);
        if (e.deleted && e.kind != "dir" && e.size >= clusters * clusterBytes && extent != firstExtent.end() &&
            extent->second.clusters >= clusters)
            return ChosenFile{e, extent->second.lcn};
    }
    return {};
}

inline std::vector<unsigned char> SleuthKitContent(const std::string& image, uint64_t record) {
    std::string data = CommandOutput("icat -o " + std::to_string(kSampleStartSector) + " '" + image + "' " +
                                     std::to_string(record));
    return std::vector<unsigned char>(data.begin(), data.end());
}

}  // namespace vantrel::test
