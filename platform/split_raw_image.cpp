/*
 * Opens the numbered pieces in order, noting for each the sum of the sizes before it, and hands
 * them to a device that owns them from then on. A read finds its piece by binary search on those
 * starts and runs on into the following pieces until the request or the image ends. The list does
 * not change once the device is built.
 */
#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/image_format.h"
#include "platform/paths.h"
#include "platform/split_raw_image.h"

namespace vantrel::platform {
namespace {

// The pieces back to back, as one device.
class SplitRawDevice final : public BlockDevice {
public:
    // Pieces lie in order without gaps: first is the previous piece's first plus its size, so the
    // last piece also gives the total.
    struct Piece {
        std::unique_ptr<BlockDevice> device;
        uint64_t first = 0;  // its first byte in the whole image
        uint64_t size = 0;
    };
    explicit SplitRawDevice(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        auto* out = static_cast<unsigned char*>(buffer);
        *delivered = 0;
        const uint64_t total = pieces_.empty() ? 0 : pieces_.back().first + pieces_.back().size;
        if (offset >= total) return count == 0;
        // A read that crosses the end is cut short and still succeeds: with 150 bytes in all, 20
        // asked at offset 140 deliver 10.
        while (*delivered < count && offset < total) {
            // The last piece that starts at or before offset. With starts 0, 100, 100 (the second
            // piece empty), offset 100 finds the third, so take is never 0 and the loop moves on.
            auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                                          [](uint64_t at, const Piece& p) { return at < p.first; }) -
                         1;
            const uint64_t within = offset - piece->first;
            const size_t take = static_cast<size_t>(std::min<uint64_t>(count - *delivered, piece->size - within));
            size_t got = 0;
            if (!piece->device->ReadAt(within, out + *delivered, take, &got) || got != take) return false;
            *delivered += got;
            offset += got;
        }
        return true;
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }
    std::optional<uint64_t> ByteSize() const override {
        return pieces_.empty() ? 0 : pieces_.back().first + pieces_.back().size;
    }

private:
    std::vector<Piece> pieces_;
};

std::string PieceName(const std::string& base, int n) {
    std::string number = std::to_string(n);
    while (number.size() < 3) number.insert(0, "0");
    return base + "." + number;
}

}  // namespace

std::unique_ptr<BlockDevice> OpenSplitRawImage(const std::string& firstPiece, std::string* error) {
    // Takes off a four-character ending such as ".001".
    const std::string base = firstPiece.substr(0, firstPiece.size() - 4);
    std::vector<SplitRawDevice::Piece> pieces;
    uint64_t first = 0;
    int n = 1;
    // Afterwards n is the first number without a file, on which the gap check below builds.
    for (; n <= 999 && FileExists(PieceName(base, n)); ++n) {
        auto device = OpenBlockDevice(PieceName(base, n), DeviceAccess::ReadOnly);
        std::optional<uint64_t> size = device ? device->ByteSize() : std::nullopt;
        if (!size) {
            if (error) *error = "cannot read the piece " + PieceName(base, n);
            return nullptr;
        }
        pieces.push_back(SplitRawDevice::Piece{std::move(device), first, *size});
        first += *size;
    }
    // A piece missing between others leaves a gap no reader can bridge.
    for (int later = n + 1; later <= std::min(n + 8, 999); ++later)
        if (FileExists(PieceName(base, later))) {
            if (error) *error = "the piece " + PieceName(base, n) + " of the split image is missing";
            return nullptr;
        }
    return std::make_unique<SplitRawDevice>(std::move(pieces));
}

}  // namespace vantrel::platform
