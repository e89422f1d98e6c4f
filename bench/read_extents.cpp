// The floor of the benchmark: reads the given cluster extents of a partition
// file in order, 1 MiB at a time, as dd would, and throws the bytes away.
//   read-extents PARTITION EXTENTS [RECORD-FILTER]
// EXTENTS has lines "record lcn clusters" (the sample disk maker's .extents);
// with a filter file, only the extents of the records listed there are read.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: read-extents PARTITION EXTENTS [RECORDS]\n");
        return 2;
    }
    std::set<unsigned long long> wanted;
    if (argc > 3) {
        std::ifstream filter(argv[3]);
        unsigned long long r;
        while (filter >> r) wanted.insert(r);
    }
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0) return perror(argv[1]), 1;
    std::ifstream extents(argv[2]);
    std::string line;
    std::getline(extents, line);
    std::vector<char> buffer(1 << 20);
    unsigned long long total = 0;
    while (std::getline(extents, line)) {
        std::istringstream fields(line);
        unsigned long long record = 0;
        long long lcn = 0, clusters = 0;
        fields >> record >> lcn >> clusters;
        if (!wanted.empty() && !wanted.count(record)) continue;
        off_t at = static_cast<off_t>(lcn) * 4096, end = at + static_cast<off_t>(clusters) * 4096;
        while (at < end) {
            size_t n = static_cast<size_t>(std::min<off_t>(end - at, static_cast<off_t>(buffer.size())));
            ssize_t got = pread(fd, buffer.data(), n, at);
            if (got <= 0) break;
            at += got;
            total += static_cast<unsigned long long>(got);
        }
    }
    std::fprintf(stderr, "%llu bytes read\n", total);
    return 0;
}
