#pragma once
// SHA-256 digests and the cryptographic random source, as lowercase hex. The bytes
// come from the system's library behind the platform layer (platform.h).
#include <string>
#include <string_view>

#include "error.h"

namespace kramo {

// The SHA-256 digest of `bytes` as 64 lowercase hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

// `count` random bytes from the system's cryptographic source, as lowercase hex
// (two digits per byte, high nibble first).
Error randomHex(size_t count, std::string& out);

// Lowercase hex of raw bytes.
std::string toHex(const unsigned char* bytes, size_t count);

}  // namespace kramo
