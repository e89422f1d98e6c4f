#pragma once
// Builds 1024-byte MFT records byte by byte, laid out as NTFS lays them out:
// header, attributes from offset 0x38, the end marker, and the update
// sequence protecting the last two bytes of each sector.
#include <algorithm>
#include <array>
#include <stdexcept>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/mft_record.h"

namespace vantrel::test {

using vantrel::MftImage;

class RecordBuilder {
public:
    explicit RecordBuilder(uint32_t recordNumber = 100, uint8_t flags = 0) {
        std::memcpy(bytes_.data(), "FILE", 4);
        Put16(0x04, 0x30);  // update sequence offset
        Put16(0x06, 3);     // count: check value + two sectors
        Put16(0x14, 0x38);  // first attribute
        bytes_[0x16] = flags;
        Put32(0x1C, 1024);  // bytes allocated: the record size
        Put32(0x2C, recordNumber);
        Put16(0x10, 1);  // sequence number
    }

    // The header's sequence number (references to the record carry 1).
    RecordBuilder& Sequence(uint16_t sequence) {
        Put16(0x10, sequence);
        return *this;
    }

    RecordBuilder& StandardInformation(int64_t creationTime) {
        size_t a = Begin(0x10, 0x18 + 0x30, false);
        Put64(a + 0x18, static_cast<uint64_t>(creationTime));
        Put16(a + 0x10, 0x30);
        Put16(a + 0x14, 0x18);
        return *this;
    }

    RecordBuilder& FileName(uint64_t parent, const std::u16string& name, int64_t creationTime = 0) {
        size_t length = (0x18 + 0x42 + 2 * name.size() + 7) & ~size_t{7};
        size_t a = Begin(0x30, static_cast<uint16_t>(length), false);
        Put64(a + 0x18, parent | (uint64_t{1} << 48));
        Put64(a + 0x20, static_cast<uint64_t>(creationTime));
        bytes_[a + 0x58] = static_cast<unsigned char>(name.size());
        bytes_[a + 0x59] = 1;
        for (size_t i = 0; i < name.size(); ++i) Put16(a + 0x5A + 2 * i, name[i]);
        Put16(a + 0x10, static_cast<uint16_t>(0x42 + 2 * name.size()));
        Put16(a + 0x14, 0x18);
        return *this;
    }

    RecordBuilder& ResidentData(const std::vector<unsigned char>& value, uint16_t valueOffset = 0x18) {
        size_t length = (valueOffset + value.size() + 7) & ~size_t{7};
        size_t a = Begin(0x80, static_cast<uint16_t>(length), false);
        Put16(a + 0x10, static_cast<uint16_t>(value.size()));
        Put16(a + 0x14, valueOffset);
        if (!value.empty()) std::memcpy(bytes_.data() + a + valueOffset, value.data(), value.size());
        return *this;
    }

    // A piece of a non-resident $DATA: its run list from firstVcn on.
    // A compressed one has attribute flag 0x0001 and 2^compressionUnit
    // clusters per compression unit.
    RecordBuilder& NonResidentData(int64_t realSize, const std::vector<unsigned char>& runList, uint64_t firstVcn = 0,
                                   uint8_t compressionUnit = 0) {
        size_t length = (0x40 + runList.size() + 7) & ~size_t{7};
        size_t a = Begin(0x80, static_cast<uint16_t>(length), true);
        if (compressionUnit != 0) Put16(a + 0x0C, 0x0001);
        bytes_[a + 0x22] = compressionUnit;
        Put64(a + 0x10, firstVcn);
        Put16(a + 0x20, 0x40);
        Put64(a + 0x30, static_cast<uint64_t>(realSize));
        if (!runList.empty()) std::memcpy(bytes_.data() + a + 0x40, runList.data(), runList.size());
        return *this;
    }

    struct ListEntry {
        uint32_t type;
        uint64_t firstVcn;
        uint64_t record;
    };
    // A resident $ATTRIBUTE_LIST of unnamed attributes.
    RecordBuilder& AttributeList(const std::vector<ListEntry>& entries) {
        const size_t entryLength = 0x20;
        size_t length = (0x18 + entryLength * entries.size() + 7) & ~size_t{7};
        size_t a = Begin(0x20, static_cast<uint16_t>(length), false);
        Put16(a + 0x10, static_cast<uint16_t>(entryLength * entries.size()));
        Put16(a + 0x14, 0x18);
        for (size_t i = 0; i < entries.size(); ++i) {
            size_t e = a + 0x18 + entryLength * i;
            Put32(e, entries[i].type);
            Put16(e + 4, entryLength);
            bytes_[e + 7] = 0x1A;
            Put64(e + 8, entries[i].firstVcn);
            Put64(e + 0x10, entries[i].record | (uint64_t{1} << 48));
        }
        return *this;
    }

    // A resident $DATA stream of another name (an alternate data stream).
    RecordBuilder& NamedData(const std::vector<unsigned char>& value) {
        size_t length = (0x20 + value.size() + 7) & ~size_t{7};
        size_t a = Begin(0x80, static_cast<uint16_t>(length), false);
        bytes_[a + 9] = 1;  // one UTF-16 unit of name at 0x18
        Put16(a + 0x0A, 0x18);
        Put16(a + 0x18, u'Z');
        Put16(a + 0x10, static_cast<uint16_t>(value.size()));
        Put16(a + 0x14, 0x20);
        if (!value.empty()) std::memcpy(bytes_.data() + a + 0x20, value.data(), value.size());
        return *this;
    }

    // An extension record names its base record at 0x20, with the base's
    // sequence number at the time.
    RecordBuilder& BaseRecord(uint64_t record, uint16_t sequence = 1) {
        Put64(0x20, record | (uint64_t{sequence} << 48));
        return *this;
    }

    RecordBuilder& IndexRoot() {
        Begin(0x90, 0x58, false);
        return *this;
    }

    // A folder's $INDEX_ROOT named $I30 (its blocks blockBytes long), holding
    // no entry but its end: the folder's entries lie in its index blocks.
    RecordBuilder& IndexRootI30(uint32_t blockBytes) {
        const size_t a = Begin(0x90, 0x20 + 0x30, false);
        PutI30Name(a, 0x18);
        Put16(a + 0x10, 0x30);  // the value: root header, node header, end entry
        Put16(a + 0x14, 0x20);
        const size_t v = a + 0x20;
        Put32(v, 0x30);  // indexes $FILE_NAME
        Put32(v + 4, 1);  // by file name
        Put32(v + 8, blockBytes);
        bytes_[v + 12] = 1;
        Put32(v + 0x10, 0x10);  // entries at
        Put32(v + 0x14, 0x20);  // bytes in use
        Put32(v + 0x18, 0x20);
        bytes_[v + 0x1C] = 1;  // large: its entries in blocks
        Put16(v + 0x20 + 8, 0x10);
        Put16(v + 0x20 + 12, 0x02);  // the end entry
        return *this;
    }

    // A piece of a folder's $INDEX_ALLOCATION named $I30: its run list from
    // firstVcn on (the piece at VCN 0 gives the blocks' bytes).
    RecordBuilder& IndexAllocationI30(int64_t realSize, const std::vector<unsigned char>& runList, uint64_t firstVcn = 0) {
        const size_t length = (0x48 + runList.size() + 7) & ~size_t{7};
        const size_t a = Begin(0xA0, static_cast<uint16_t>(length), true);
        PutI30Name(a, 0x40);
        Put64(a + 0x10, firstVcn);
        Put16(a + 0x20, 0x48);
        Put64(a + 0x28, static_cast<uint64_t>(realSize));
        Put64(a + 0x30, static_cast<uint64_t>(realSize));
        Put64(a + 0x38, static_cast<uint64_t>(realSize));
        if (!runList.empty()) std::memcpy(bytes_.data() + a + 0x48, runList.data(), runList.size());
        return *this;
    }

    RecordBuilder& Attribute(uint8_t type, uint16_t length) {
        Begin(type, length, false);
        return *this;
    }

    // The end marker and the two bytes after it (the walk's "length" of it).
    RecordBuilder& End(unsigned char after0 = 0x82, unsigned char after1 = 0x79) {
        Put32(next_, 0xFFFFFFFF);
        bytes_[next_ + 4] = after0;
        bytes_[next_ + 5] = after1;
        Put32(0x18, static_cast<uint32_t>(next_ + 8));  // bytes in use: up to the end marker's end
        return *this;
    }

    // The record as it lies on disk: the update sequence saved at 0x30 and
    // the check value written over the last two bytes of each sector.
    std::vector<unsigned char> OnDisk(uint16_t checkValue = 0x0001) const {
        auto out = bytes_;
        out[0x30] = static_cast<unsigned char>(checkValue);
        out[0x31] = static_cast<unsigned char>(checkValue >> 8);
        for (int s = 1; s <= 2; ++s) {
            size_t end = 512 * s - 2;
            out[0x30 + 2 * s] = out[end];
            out[0x31 + 2 * s] = out[end + 1];
            out[end] = out[0x30];
            out[end + 1] = out[0x31];
        }
        return std::vector<unsigned char>(out.begin(), out.end());
    }

    // Where the next attribute would begin.
    size_t Next() const { return next_; }

private:
    size_t Begin(uint8_t type, uint16_t length, bool nonResident) {
        size_t a = next_;
        if (a + std::max<size_t>(length, 0x60) > bytes_.size()) throw std::out_of_range("attribute past the record");
        Put32(a, type);
        Put16(a + 4, length);
        bytes_[a + 8] = nonResident ? 1 : 0;
        next_ += length;
        return a;
    }
    // The attribute's name "$I30", at offset at from its header.
    void PutI30Name(size_t a, uint16_t at) {
        bytes_[a + 9] = 4;
        Put16(a + 0x0A, at);
        const char16_t name[] = u"$I30";
        for (size_t i = 0; i < 4; ++i) Put16(a + at + 2 * i, static_cast<uint16_t>(name[i]));
    }
    void Put16(size_t at, uint16_t v) {
        bytes_.at(at) = static_cast<unsigned char>(v);
        bytes_.at(at + 1) = static_cast<unsigned char>(v >> 8);
    }
    void Put32(size_t at, uint32_t v) {
        Put16(at, static_cast<uint16_t>(v));
        Put16(at + 2, static_cast<uint16_t>(v >> 16));
    }
    void Put64(size_t at, uint64_t v) {
        Put32(at, static_cast<uint32_t>(v));
        Put32(at + 4, static_cast<uint32_t>(v >> 32));
    }

    std::array<unsigned char, 1024> bytes_{};
    size_t next_ = 0x38;
};

// Records back to back with the 1024 spare zero bytes of an MFT image.
// An image of 1 KiB records as a scan's survey leaves it: the records as they
// lie on the disk, each with its fix-ups put back, then the spare record.
inline MftImage ImageOf(const std::vector<std::vector<unsigned char>>& records) {
    platform::ImageBytes bytes;
    for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
    for (size_t at = 0; at + 1024 <= bytes.size(); at += 1024)
        if (HasRecordSignature(bytes.data() + at)) ApplyFixups(bytes.data() + at, 1024);
    bytes.resize(bytes.size() + 1024, 0);
    return MftImage(std::move(bytes));
}

}  // namespace vantrel::test
