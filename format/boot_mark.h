#pragma once
// The mark 0x55 0xAA in bytes 510 and 511 that ends a boot sector and a
// master or extended boot record.
namespace vantrel {

inline bool EndsWithBootMark(const unsigned char* sector) { return sector[510] == 0x55 && sector[511] == 0xAA; }

}  // namespace vantrel
