// SHA-256 and random bytes on Windows, from the system's CNG (bcrypt.dll).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>

#include "platform.h"

namespace kramo::platform {
namespace {

// CNG calls take their lengths as ULONG: larger inputs go in pieces.
constexpr size_t kPiece = size_t{1} << 30;

std::string failure(const char* call, NTSTATUS status) {
  char text[64];
  std::snprintf(text, sizeof text, "%s failed (status 0x%08lX)", call, static_cast<unsigned long>(status));
  return text;
}

class Hash {
 public:
  ~Hash() {
    if (h_) BCryptDestroyHash(h_);
  }
  BCRYPT_HASH_HANDLE* out() { return &h_; }
  BCRYPT_HASH_HANDLE get() const { return h_; }

 private:
  BCRYPT_HASH_HANDLE h_ = nullptr;
};

}  // namespace

Error sha256(std::string_view bytes, unsigned char (&out)[kSha256Size]) {
  // Opened once and kept: opening a provider costs far more than a small hash.
  static BCRYPT_ALG_HANDLE provider = nullptr;
  static const NTSTATUS opened = BCryptOpenAlgorithmProvider(&provider, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (!BCRYPT_SUCCESS(opened)) return failure("BCryptOpenAlgorithmProvider", opened);

  Hash hash;
  NTSTATUS st = BCryptCreateHash(provider, hash.out(), nullptr, 0, nullptr, 0, 0);
  if (!BCRYPT_SUCCESS(st)) return failure("BCryptCreateHash", st);
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    auto n = static_cast<ULONG>(std::min(kPiece, bytes.size() - at));
    st = BCryptHashData(hash.get(), reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data() + at)), n, 0);
    if (!BCRYPT_SUCCESS(st)) return failure("BCryptHashData", st);
  }
  st = BCryptFinishHash(hash.get(), out, kSha256Size, 0);
  if (!BCRYPT_SUCCESS(st)) return failure("BCryptFinishHash", st);
  return std::nullopt;
}

Error randomBytes(unsigned char* out, size_t count) {
  for (size_t at = 0; at < count; at += kPiece) {
    auto n = static_cast<ULONG>(std::min(kPiece, count - at));
    NTSTATUS st = BCryptGenRandom(nullptr, out + at, n, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(st)) return failure("BCryptGenRandom", st);
  }
  return std::nullopt;
}

}  // namespace kramo::platform
