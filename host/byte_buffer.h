#pragma once
// Buffers that a read is about to fill are sized without writing their bytes first:
// zero-filling hundreds of megabytes that the next moment overwrites costs as much as
// a copy of them.
#include <cstddef>
#include <memory>
#include <string>

namespace kramo {

// Sets the length of `s` to `n`; the bytes it adds are left as they are, for the
// caller to overwrite.
inline void resizeForOverwrite(std::string& s, size_t n) {
#if defined(__cpp_lib_string_resize_and_overwrite)
  s.resize_and_overwrite(n, [](char*, size_t len) { return len; });
#else
  s.resize(n);
#endif
}

// A block of `n` bytes left unwritten (a read-back chunk).
inline std::unique_ptr<char[]> uninitialisedBytes(size_t n) { return std::unique_ptr<char[]>(new char[n]); }

}  // namespace kramo
