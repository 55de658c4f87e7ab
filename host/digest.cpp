#include "digest.h"

#include <cstdlib>
#include <vector>

#include "log.h"
#include "platform.h"

namespace kramo {

std::string toHex(const unsigned char* bytes, size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

std::string sha256Hex(std::string_view bytes) {
  unsigned char md[platform::kSha256Size];
  if (auto e = platform::sha256(bytes, md)) {
    // Digests go into manifests, replies and the instance lock's name: a wrong one
    // would be believed. A system that cannot hash is not one to go on with.
    log::line("SHA-256 failed: " + *e);
    std::abort();
  }
  return toHex(md, sizeof md);
}

Error randomHex(size_t count, std::string& out) {
  std::vector<unsigned char> buf(count);
  if (auto e = platform::randomBytes(buf.data(), count)) return "random source failed: " + *e;
  out = toHex(buf.data(), count);
  return std::nullopt;
}

}  // namespace kramo
