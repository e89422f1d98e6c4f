#pragma once
// BitLocker volumes unlocked by the project's own reading of their metadata,
// with OpenSSL's libcrypto for the ciphers, where libbde falls short:
//   - a volume whose protection is suspended keeps the key that opens it in
//     clear, and needs no key of the user's (libbde does not open it);
//   - a password or a recovery password is stretched here (2^20 rounds of
//     SHA-256), so that the desktop program can show how far it has come.
// AES-CCM unwraps the volume master key and, with it, the volume's key; the
// sectors decrypt with AES-CBC (the IV: the sector's byte offset, encrypted)
// or AES-XTS (the tweak: the sector's number). The volume's first sectors are
// read from where BitLocker keeps them; the metadata copies and that keeping
// place read as zeros. A volume with the Elephant diffuser, and a startup key,
// are left to libbde.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bitlocker/bitlocker_metadata.h"
#include "bitlocker/bitlocker_unlock.h"

namespace vantrel::bitlocker {

// The volume at [offset, offset + size) of the file or device at path, when
// its metadata holds a clear key; nullptr with one line saying why in *error.
std::shared_ptr<platform::UnlockedVolume> OpenClearKeyVolume(const std::string& path, uint64_t offset, uint64_t size,
                                                   std::string* error);

// How far a key's stretching has come, 0 to 100; false asks to stop.
using KeyProgress = std::function<bool(int percent)>;

enum class OwnUnlock { Opened, WrongKey, LeftToLibrary, Failed };

// The volume unlocked with a password or a recovery password (checked and
// spelled with dashes). LeftToLibrary when this reading does not handle the
// volume (its cipher, or no metadata it can read: then *error says so);
// WrongKey and Failed with one line in *error.
OwnUnlock OpenWithPassword(const std::string& path, uint64_t offset, uint64_t size, const BitLockerKey& key,
                           const KeyProgress& progress, std::shared_ptr<platform::UnlockedVolume>* opened, std::string* error);

// The volume's own key (and its cipher in *method) from a password or a
// recovery password; empty when the key does not open it. For tools that
// write test volumes under a real volume's keys.
std::string BitLockerVolumeKey(const std::string& path, uint64_t offset, uint64_t size, const BitLockerKey& key,
                               uint16_t* method);

// BitLocker's stretching of a key: 2^20 rounds of SHA-256 over the last
// hash, the initial hash, the salt and the round's number.
std::string StretchBitLockerKey(const unsigned char initial[32], const unsigned char salt[16], const KeyProgress& progress);

// The key stretching a password's protectors use: StretchBitLockerKey in
// use; fuzzing gives one that costs nothing. Answers 32 bytes, or anything
// else to stop.
using KeyStretcher = std::function<std::string(const unsigned char initial[32], const unsigned char salt[16])>;

// The volume master key a password or recovery password opens: the first
// protector of its kind that the stretched key opens; empty when none does
// (*stopped set when the stretching was stopped).
std::string MasterKeyFromPassword(const BitLockerMetadata& metadata, const BitLockerKey& key, const KeyStretcher& stretch,
                                  bool* stopped);

// Unwraps an AES-CCM key value (a 12-byte nonce, the encrypted MAC, then the
// encrypted key container) with a 256-bit key: the container's key bytes
// (after its size, version and encryption method), and the method in
// *method; empty when the key does not open it.
std::string UnwrapBitLockerKey(const unsigned char key[32], const unsigned char* value, size_t size, uint16_t* method);

}  // namespace vantrel::bitlocker
