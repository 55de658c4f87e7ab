// SHA-256 and random bytes on POSIX systems, from OpenSSL's libcrypto.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

#include "platform.h"

namespace kramo::platform {
namespace {

// Takes the oldest error off OpenSSL's queue for this thread and formats it, cut to fit the
// 256-byte buffer.
std::string lastError() {
  char text[256];
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  return text;
}

}  // namespace

Error sha256(std::string_view bytes, unsigned char (&out)[kSha256Size]) {
  unsigned int len = 0;
  // Success needs both a return of 1 and exactly kSha256Size bytes written; anything else reports
  // the queued error.
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_sha256(), nullptr) != 1 || len != kSha256Size)
    return lastError();
  return std::nullopt;
}

Error randomBytes(unsigned char* out, size_t count) {
  while (count > 0) {
    // RAND_bytes takes an int length, so larger counts go in pieces: INT_MAX + 5 bytes become
    // INT_MAX, then 5.
    int n = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    if (RAND_bytes(out, n) != 1) return lastError();
    out += n;
    count -= static_cast<size_t>(n);
  }
  return std::nullopt;
}

}  // namespace kramo::platform
