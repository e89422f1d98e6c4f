#include <libbde.h>
#include <libbfio.h>

#include <cstring>
#include <mutex>

#include "bitlocker/bitlocker_own_unlock.h"
#include "bitlocker/bitlocker_unlock.h"

namespace vantrel::bitlocker {
namespace {

// The volume's bytes as libbde sees them: a range of the file or device.
libbfio_handle_t* RangeOf(const std::string& path, uint64_t offset, uint64_t size) {
    libbfio_handle_t* range = nullptr;
    if (libbfio_file_range_initialize(&range, nullptr) != 1) return nullptr;
    if (libbfio_file_range_set_name(range, path.c_str(), path.size(), nullptr) != 1 ||
        libbfio_file_range_set(range, static_cast<off64_t>(offset), size, nullptr) != 1) {
        libbfio_handle_free(&range, nullptr);
        return nullptr;
    }
    return range;
}

// One opened libbde volume; its reads are one at a time.
class LibbdeVolume final : public platform::UnlockedVolume, public std::enable_shared_from_this<LibbdeVolume> {
public:
    LibbdeVolume(libbde_volume_t* volume, libbfio_handle_t* range) : volume_(volume), range_(range) {}
    ~LibbdeVolume() override {
        libbde_volume_close(volume_, nullptr);
        libbde_volume_free(&volume_, nullptr);
        libbfio_handle_free(&range_, nullptr);
    }
    std::unique_ptr<platform::BlockDevice> Device() override;

    bool Read(uint64_t offset, void* buffer, size_t count, size_t* delivered) {
        std::lock_guard<std::mutex> lock(mutex_);
        const ssize_t got = libbde_volume_read_buffer_at_offset(volume_, buffer, count, static_cast<off64_t>(offset), nullptr);
        *delivered = got > 0 ? static_cast<size_t>(got) : 0;
        return got > 0 || (got == 0 && count == 0);
    }
    std::optional<uint64_t> Size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        size64_t size = 0;
        if (libbde_volume_get_size(volume_, &size, nullptr) != 1) return std::nullopt;
        return size;
    }

private:
    libbde_volume_t* volume_;
    libbfio_handle_t* range_;
    mutable std::mutex mutex_;
};

class LibbdeDevice final : public platform::BlockDevice {
public:
    explicit LibbdeDevice(std::shared_ptr<LibbdeVolume> volume) : volume_(std::move(volume)) {}
    bool ReadAt(uint64_t offset, void* buffer, size_t count, size_t* delivered) override {
        *delivered = 0;
        const std::optional<uint64_t> size = volume_->Size();
        if (!size || offset >= *size) return false;
        return volume_->Read(offset, buffer, static_cast<size_t>(std::min<uint64_t>(count, *size - offset)), delivered);
    }
    bool WriteAt(uint64_t, const void*, size_t) override { return false; }  // never written
    std::optional<uint64_t> ByteSize() const override { return volume_->Size(); }

private:
    std::shared_ptr<LibbdeVolume> volume_;
};

std::unique_ptr<platform::BlockDevice> LibbdeVolume::Device() { return std::make_unique<LibbdeDevice>(shared_from_this()); }

}  // namespace

bool CanUnlockBitLocker() { return true; }

std::shared_ptr<platform::UnlockedVolume> UnlockBitLockerVolume(const std::string& path, uint64_t offset, uint64_t size,
                                                      const BitLockerKey& key, std::string* error,
                                                      const std::function<bool(int)>& progress) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    // A volume whose protection is suspended opens with its own clear key.
    if (key.How == BitLockerKey::Kind::None) return OpenClearKeyVolume(path, offset, size, error);
    // A password's key is stretched here, where its progress can be told;
    // libbde opens what this reading leaves to it (the Elephant diffuser).
    std::string unreadable;  // the metadata could not be read here: said if libbde cannot open the volume either
    if (key.How == BitLockerKey::Kind::Password || key.How == BitLockerKey::Kind::RecoveryPassword) {
        std::shared_ptr<platform::UnlockedVolume> opened;
        std::string why;
        const OwnUnlock own = OpenWithPassword(path, offset, size, key, progress, &opened, &why);
        if (own == OwnUnlock::LeftToLibrary) unreadable = why;
        switch (own) {
            case OwnUnlock::Opened: return opened;
            case OwnUnlock::WrongKey:
                // A volume whose protection is suspended opens all the same.
                if (std::shared_ptr<platform::UnlockedVolume> suspended = OpenClearKeyVolume(path, offset, size, nullptr)) return suspended;
                if (error) *error = why;
                return nullptr;
            case OwnUnlock::Failed:
            case OwnUnlock::LeftToLibrary: break;
        }
    }
    libbfio_handle_t* range = RangeOf(path, offset, size);
    if (!range) return fail("cannot read the volume's bytes");
    libbde_volume_t* volume = nullptr;
    if (libbde_volume_initialize(&volume, nullptr) != 1) {
        libbfio_handle_free(&range, nullptr);
        return fail("cannot read the volume's bytes");
    }
    const auto* secret = reinterpret_cast<const uint8_t*>(key.Secret.c_str());
    int given = 1;
    switch (key.How) {
        case BitLockerKey::Kind::RecoveryPassword:
            given = libbde_volume_set_utf8_recovery_password(volume, secret, key.Secret.size(), nullptr);
            break;
        case BitLockerKey::Kind::Password:
            given = libbde_volume_set_utf8_password(volume, secret, key.Secret.size(), nullptr);
            break;
        case BitLockerKey::Kind::StartupKey:
            given = libbde_volume_read_startup_key(volume, key.Secret.c_str(), nullptr);
            break;
        case BitLockerKey::Kind::None: break;
    }
    auto opened = std::make_shared<LibbdeVolume>(volume, range);  // owns both from here on
    if (given != 1)
        return fail(key.How == BitLockerKey::Kind::StartupKey ? "the startup key file cannot be read, or is no BitLocker startup key"
                                                               : "the key given cannot be used");
    const bool openedWithKey = libbde_volume_open_file_io_handle(volume, range, LIBBDE_OPEN_READ, nullptr) == 1;
    if (!openedWithKey || libbde_volume_is_locked(volume, nullptr) != 0) {
        // libbde does not open a volume whose protection is suspended, even
        // with its right key: its clear key opens it without one.
        if (std::shared_ptr<platform::UnlockedVolume> suspended = OpenClearKeyVolume(path, offset, size, nullptr)) return suspended;
        if (!unreadable.empty()) return fail(unreadable);
        // libbde reads the metadata only when a key opens it: a wrong key and
        // metadata it does not know look alike.
        switch (key.How) {
            case BitLockerKey::Kind::RecoveryPassword: return fail("the recovery password does not open this volume");
            case BitLockerKey::Kind::Password: return fail("the password does not open this volume");
            case BitLockerKey::Kind::StartupKey: return fail("the startup key does not open this volume");
            case BitLockerKey::Kind::None: return fail("it needs a key");
        }
    }
    return opened;
}

}  // namespace vantrel::bitlocker
