// Hand-written because the decoders at hand (OpenSSL's EVP_DecodeBlock among them)
// accept blanks and missing padding and do not report where the text went wrong;
// an export must refuse exactly what the standard alphabet does not allow.
#include "base64.h"

#include <array>

namespace kramo {
namespace {

constexpr std::array<signed char, 256> makeTable() {
  std::array<signed char, 256> t{};
  for (auto& v : t) v = -1;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kTable = makeTable();

Error illegal(size_t at) { return "illegal base64 data at input byte " + std::to_string(at); }

}  // namespace

Error decodeBase64(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t quad[4];
  size_t have = 0;
  size_t padding = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' || c == '\n') continue;
    if (padding > 0) {
      // Only the rest of the padding may follow a "=".
      if (c != '=' || have + padding >= 4) return illegal(i);
      ++padding;
      continue;
    }
    if (c == '=') {
      if (have < 2) return illegal(i);
      padding = 1;
      continue;
    }
    int v = kTable[c];
    if (v < 0) return illegal(i);
    quad[have++] = static_cast<uint32_t>(v);
    if (have == 4) {
      uint32_t n = (quad[0] << 18) | (quad[1] << 12) | (quad[2] << 6) | quad[3];
      out.push_back(static_cast<char>(n >> 16));
      out.push_back(static_cast<char>((n >> 8) & 0xFF));
      out.push_back(static_cast<char>(n & 0xFF));
      have = 0;
    }
  }
  if (padding > 0 && have + padding != 4) return illegal(text.size());
  if (padding == 0 && have != 0) return illegal(text.size());
  if (have >= 2) {
    uint32_t n = (quad[0] << 18) | (quad[1] << 12) | (have == 3 ? quad[2] << 6 : 0);
    out.push_back(static_cast<char>(n >> 16));
    if (have == 3) out.push_back(static_cast<char>((n >> 8) & 0xFF));
  }
  return std::nullopt;
}

}  // namespace kramo
