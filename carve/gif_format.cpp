// GIF: the header and logical screen, the global colour table, then blocks:
// extensions and images, each made of sub-blocks that end with an empty one,
// to the trailer.
#include <cstring>

#include "carve/format_check.h"
#include "carve/source_reader.h"

namespace vantrel {
namespace {

// Each sub-block is a length byte and that many bytes, 1 to 255. The bytes are passed over without
// being decoded; false means the data ran out before the empty sub-block.
bool SkipSubBlocks(SourceReader& in) {
    for (;;) {
        uint8_t size = 0;
        if (!in.Byte(size)) return false;
        if (size == 0) return true;
        if (!in.Skip(size)) return false;
    }
}

}  // namespace

bool StartsGif(const unsigned char* head, size_t n) {
    // Thirteen bytes cover the signature and the logical screen. Width and height are two bytes
    // each, and OR-ing a pair shows whether the value is zero without assembling it.
    return n >= 13 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0) &&
           (head[6] | head[7]) != 0 && (head[8] | head[9]) != 0;
}

FormatCheck WalkGif(const ByteSource& source, uint64_t start, uint64_t limit) {
    FormatCheck check;
    SourceReader in(source, start, limit);
    unsigned char screen[13];
    // Done() is read when the failure is met, so Length tells how far the reader had come.
    auto stop = [&](const std::string& why) {
        check.Reason = why;
        check.Length = in.Done();
        return check;
    };
    if (!in.Take(screen, sizeof screen)) return stop("the file ends inside its header");
    // The top bit announces a colour table and the low three bits give its size, three bytes a
    // colour: a value of 7 means 3 << 8 = 768 bytes for 256 colours.
    if ((screen[10] & 0x80) && !in.Skip(3u << ((screen[10] & 7) + 1))) return stop("the file ends inside its colours");
    bool image = false;
    for (;;) {
        // Taken before the kind byte is read, so that a reason names the block's first byte.
        const uint64_t blockAt = in.Done();
        uint8_t kind = 0;
        if (!in.Byte(kind)) return stop("the file ends at " + AtByte(blockAt));
        if (kind == 0x3B) {
            // The trailer counts towards the length. A file without an image still gets its length
            // but is not complete.
            check.Length = in.Done();
            if (image) check.Complete = true;
            else check.Reason = "it holds no image";
            return check;
        }
        if (kind == 0x21) {
            // The skipped byte is the extension's label; whatever the label, sub-blocks follow.
            if (!in.Skip(1) || !SkipSubBlocks(in)) return stop("the file ends inside the extension at " + AtByte(blockAt));
        } else if (kind == 0x2C) {
            unsigned char descriptor[9];
            if (!in.Take(descriptor, sizeof descriptor)) return stop("the file ends inside the image at " + AtByte(blockAt));
            if ((descriptor[8] & 0x80) && !in.Skip(3u << ((descriptor[8] & 7) + 1)))
                return stop("the file ends inside the image at " + AtByte(blockAt));
            uint8_t codeSize = 0;
            // The code size must be read and in range before the sub-blocks are followed, an order
            // the short circuit keeps.
            if (!in.Byte(codeSize) || codeSize < 1 || codeSize > 11 || !SkipSubBlocks(in))
                return stop("the image data at " + AtByte(blockAt) + " is broken or cut");
            // Set only once the image's sub-blocks have reached their empty one, so a cut image
            // never counts.
            image = true;
        } else {
            return stop("no block can begin at " + AtByte(blockAt));
        }
    }
}

}  // namespace vantrel
