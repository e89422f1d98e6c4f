#pragma once
// The in-memory copy of the MFT, followed by one record of zero bytes. A
// record position is a byte offset into it, a multiple of the record size.
//
// A whole image holds every byte read, in one block. A compact image holds
// only the records the scan keeps (the deleted files', the folders', the
// extension records and the volume's own first records), each copied out of
// the reads' buffers as the reads pass: its memory grows with the files
// listed, not with the volume. Its other records read as absent, the same
// as records the reads could not fill.
//
// Of a record whose attributes end where they should (at the end marker), a
// compact image keeps the bytes up to the end marker, which is all that any
// reading of the record reaches; the record size's worth of bytes at its
// position can still be read, and past the end marker they are unspecified,
// as the stale bytes a volume leaves there are. Its update sequence count is
// cut to the sectors kept: its fix-ups are put back before it is kept, and
// putting them back again never writes past the bytes kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/image_memory.h"

namespace vantrel {

class MftImage {
public:
    MftImage() = default;
    explicit MftImage(platform::ImageBytes whole) : whole_(std::move(whole)) {}

    // Bytes of the MFT as a file, with the spare record of zeros.
    uint64_t size() const { return compact_ ? compactSize_ : whole_.size(); }
    bool IsCompact() const { return compact_; }

    // The record-sized bytes at a record position: of the read buffer lent
    // to the image, else of its own copy; nullptr when the image does not
    // hold them (past the end, or a record a compact image did not keep).
    // It changes nothing but the records read again from the disk: once the
    // reads are over (no loan, nothing more to keep), several threads may
    // read the image at once, and those reads from the disk are taken one at
    // a time.
    const unsigned char* RecordBytes(uint64_t position) const { return Locate(position, true); }
    // The same bytes to write: only the survey writes, putting each
    // record's fix-ups back once as the record comes in.
    unsigned char* SurveyBytes(uint64_t position);

    // Every byte of a whole image (nullptr for a compact one), to be filled
    // or resized by the reads.
    unsigned char* data() { return compact_ ? nullptr : whole_.data(); }
    const unsigned char* data() const { return compact_ ? nullptr : whole_.data(); }
    platform::ImageBytes& WholeBytes() { return whole_; }

    // Makes the image empty and compact: bytes long, holding no record.
    void StartCompact(uint64_t bytes, uint32_t recordSize);
    // The reads' buffer holding the image's bytes from position on, lent
    // until EndLoan: what RecordBytes answers there meanwhile. Keep copies
    // a record out of it before the buffer is used again.
    void Lend(uint64_t position, unsigned char* buffer, uint64_t bytes);
    void EndLoan(uint64_t position);
    void EndAllLoans() { loans_.clear(); }
    // Copies the record at position, its fix-ups put back, out of the lent
    // buffer into the image's own memory, to stay. Nothing to do for a whole
    // image. A record left on the disk is kept all the same while a lent
    // buffer holds it.
    void Keep(uint64_t position);

    // Reads a record of the MFT again from the disk: fills a record size's
    // bytes, its fix-ups put back; false when the read fails.
    using RecordSource = std::function<bool(uint64_t position, unsigned char* record)>;
    // Where a compact image finds the records it leaves on the disk.
    void SetRecordSource(RecordSource source);
    // Marks the record (an existing file's, listed already, that a restore or
    // a preview may read) as read again from the disk when asked for, not
    // kept: RecordBytes then reads it through the record source. Outside a
    // RecordsInUse of the image, it is read once and held as long as the
    // image. Reads of this kind are taken one at a time.
    void LeaveOnDisk(uint64_t position);
    bool LeftOnDisk(uint64_t position) const;
    // The bytes of a record the image holds now, never read from the disk
    // (a look ahead that must not wait for the disk).
    const unsigned char* HeldRecordBytes(uint64_t position) const { return Locate(position, false); }
    // Bytes of the records kept.
    uint64_t KeptBytes() const { return keptBytes_; }

    // Empty and whole, its memory given back.
    void clear();

    // One reading of records (a file's, a folder's) on one thread: while it
    // is open, the records this thread reads again from the disk are held by
    // it, and given back when it closes, so that reading every record of a
    // large MFT left on the disk holds only the ones of the file at hand.
    // Readings of one image on one thread nest; the outermost holds the
    // records. The pointers RecordBytes gave inside it are not to be used
    // after it.
    class RecordsInUse {
    public:
        explicit RecordsInUse(const MftImage& image);
        ~RecordsInUse();
        RecordsInUse(const RecordsInUse&) = delete;
        RecordsInUse& operator=(const RecordsInUse&) = delete;

    private:
        friend class MftImage;
        const MftImage& image_;
        RecordsInUse* outer_;
        std::unordered_map<uint64_t, std::unique_ptr<unsigned char[]>> records_;
    };

private:
    const unsigned char* Locate(uint64_t position, bool fromDisk) const;
    // The record's slot in a compact image; nullopt for a position that is no record's.
    std::optional<uint64_t> CompactNumber(uint64_t position) const;
    unsigned char* FromLoan(uint64_t position) const;
    unsigned char* FromKept(uint64_t number) const;
    const unsigned char* FromDisk(uint64_t number) const;
    struct Loan {
        uint64_t position;
        unsigned char* buffer;
        uint64_t bytes;
    };
    platform::ImageBytes whole_;
    bool compact_ = false;
    uint64_t compactSize_ = 0;
    uint32_t recordSize_ = 0;
    std::vector<Loan> loans_;
    // Slot of each record by number: 0 when not kept, else one more than its
    // place in kept_. Kept records lie one after the other in blocks that
    // never move, so a record's bytes keep their address while the image
    // grows; a block holds a record size's worth of bytes after the start of
    // each record in it.
    std::vector<uint32_t> slots_;
    std::vector<bool> onDisk_;  // by number: left on the disk
    // The records read again from the disk outside any RecordsInUse, by number.
    struct ReadAgain {
        RecordSource source;
        std::mutex lock;
        std::unordered_map<uint64_t, std::unique_ptr<unsigned char[]>> records;
    };
    std::unique_ptr<ReadAgain> readAgain_;
    std::vector<unsigned char*> kept_;
    std::vector<platform::ImageBytes> blocks_;
    uint64_t blockBytes_ = 0;
    uint64_t blockUsed_ = 0;  // of the last block
    uint64_t keptBytes_ = 0;
};

}  // namespace vantrel
