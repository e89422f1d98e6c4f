/*
 * Keeps text in a heap buffer of its own, wiped whole before it is freed. Construction and Append
 * get room through Reserve, which fills a new buffer before Release wipes the old one. Moves hand
 * the pointer over, leaving the source empty and no second copy.
 */
#include "platform/secret_text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vantrel::platform {

SecretText::SecretText(std::string_view text) {
    Reserve(text.size());
    std::memcpy(bytes_, text.data(), text.size());
    size_ = text.size();
    bytes_[size_] = '\0';
}

SecretText::SecretText(const SecretText& other) : SecretText(other.View()) {}

SecretText::SecretText(SecretText&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretText& SecretText::operator=(const SecretText& other) {
    // The copy is made first, so if its allocation throws, the old text is still intact.
    if (this != &other) *this = SecretText(other);
    return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        Release();
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

SecretText::~SecretText() { Release(); }

void SecretText::Release() {
    if (bytes_) {
        WipeBytes(bytes_, capacity_ + 1);
        delete[] bytes_;
    }
    bytes_ = nullptr;
    size_ = capacity_ = 0;
}

// A larger buffer: the text is copied over and the old buffer wiped before it goes.
void SecretText::Reserve(size_t capacity) {
    // The null test matters for empty text: capacity 0 must still allocate the byte for the NUL.
    if (bytes_ && capacity <= capacity_) return;
    char* grown = new char[capacity + 1]();
    if (bytes_) std::memcpy(grown, bytes_, size_ + 1);
    // Release resets size_, so it is saved first.
    const size_t size = size_;
    Release();
    bytes_ = grown;
    size_ = size;
    capacity_ = capacity;
}

void SecretText::Append(char c) {
    // Capacity goes from nothing to 64, and the 65th character doubles it to 128.
    if (!bytes_ || size_ == capacity_) Reserve(std::max<size_t>(64, capacity_ * 2));
    bytes_[size_++] = c;
    bytes_[size_] = '\0';
}

void SecretText::Clear() { Release(); }

}  // namespace vantrel::platform
