/*
 * Holds at most one spare large string behind a mutex: take hands it out when it has room, give
 * keeps the largest returned one, and release drops it.
 */
#include "spare_buffer.h"

#include <mutex>

#include "byte_buffer.h"

namespace kramo::spare {
namespace {
std::mutex mu;
std::string kept;
}  // namespace

std::string take(size_t size) {
  std::string out;
  if (size >= kKeepFrom) {
    std::lock_guard lock(mu);
    if (kept.capacity() >= size) out.swap(kept);
  }
  if (out.capacity() < size) {
    out.clear();
    // An eighth extra room: a 64 MiB body reserves 72 MiB.
    out.reserve(size + size / 8);
  }
  resizeForOverwrite(out, size);
  return out;
}

void give(std::string&& buffer) {
  if (buffer.capacity() < kKeepFrom) return;
  std::string dropped;
  {
    std::lock_guard lock(mu);
    if (buffer.capacity() <= kept.capacity()) return;
    dropped.swap(kept);
    kept.swap(buffer);
  }
}

void release() {
  std::string dropped;  // freed after the lock is let go
  {
    std::lock_guard lock(mu);
    dropped.swap(kept);
  }
}

}  // namespace kramo::spare
