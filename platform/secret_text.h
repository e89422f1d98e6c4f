#pragma once
// Text that must leave no trace in memory: a password, a recovery password.
// Every buffer that held its bytes is wiped before it is freed or reused; it
// keeps them in memory of its own (a std::string's short-string buffer and
// its growth would leave copies behind).
#include <cstddef>
#include <string_view>

namespace vantrel::platform {

// Overwrites the bytes in a way the compiler does not leave out
// (OPENSSL_cleanse on Linux, SecureZeroMemory on Windows).
void WipeBytes(void* data, size_t size);

class SecretText {
public:
    SecretText() = default;
    SecretText(std::string_view text);  // NOLINT: a copy of text, as typed
    SecretText(const SecretText& other);
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(const SecretText& other);
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText();

    void Append(char c);
    // Wipes the text; the object is empty afterwards.
    void Clear();

    std::string_view View() const { return {bytes_ ? bytes_ : "", size_}; }
    // Always followed by a NUL byte.
    const char* c_str() const { return bytes_ ? bytes_ : ""; }
    const char* data() const { return c_str(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    operator std::string_view() const { return View(); }  // NOLINT

private:
    void Release();
    void Reserve(size_t capacity);

    char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;  // bytes_ holds capacity_ + 1 (the NUL)
};

}  // namespace vantrel::platform
