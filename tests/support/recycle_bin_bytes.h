#pragma once
// The index files of the Windows Recycle Bin, laid out byte by byte as
// Windows writes them: "$I" files of versions 1 and 2, and XP's INFO2.
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::test {

inline void PutLe(std::vector<unsigned char>& b, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void PutUtf16(std::vector<unsigned char>& b, size_t at, const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) PutLe(b, at + 2 * i, text[i], 2);
}

// Version 1 (Vista to 8.1): 544 bytes.
inline std::vector<unsigned char> IndexVersion1(const std::u16string& path, uint64_t size, int64_t deleted) {
    std::vector<unsigned char> b(24 + 520, 0);
    PutLe(b, 0, 1, 8);
    PutLe(b, 8, size, 8);
    PutLe(b, 16, static_cast<uint64_t>(deleted), 8);
    PutUtf16(b, 24, path);
    return b;
}

// Version 2 (Windows 10 and 11): the path's length, its NUL counted, then the path.
inline std::vector<unsigned char> IndexVersion2(const std::u16string& path, uint64_t size, int64_t deleted) {
    std::vector<unsigned char> b(28 + 2 * (path.size() + 1), 0);
    PutLe(b, 0, 2, 8);
    PutLe(b, 8, size, 8);
    PutLe(b, 16, static_cast<uint64_t>(deleted), 8);
    PutLe(b, 24, path.size() + 1, 4);
    PutUtf16(b, 28, path);
    return b;
}

struct Info2Item {
    std::u16string path;
    uint32_t index;
    uint32_t drive;  // 2 for C:
    int64_t deleted;
    uint32_t size;
};

inline std::vector<unsigned char> Info2(const std::vector<Info2Item>& items) {
    std::vector<unsigned char> b(20 + 800 * items.size(), 0);
    PutLe(b, 0, 5, 4);
    PutLe(b, 12, 800, 4);
    for (size_t k = 0; k < items.size(); ++k) {
        const size_t r = 20 + 800 * k;
        const Info2Item& item = items[k];
        for (size_t i = 0; i < item.path.size() && i < 259; ++i)
            b[r + i] = item.path[i] < 0x80 ? static_cast<unsigned char>(item.path[i]) : '?';
        PutLe(b, r + 0x104, item.index, 4);
        PutLe(b, r + 0x108, item.drive, 4);
        PutLe(b, r + 0x10C, static_cast<uint64_t>(item.deleted), 8);
        PutLe(b, r + 0x114, item.size, 4);
        PutUtf16(b, r + 0x118, item.path);
    }
    return b;
}

}  // namespace vantrel::test
