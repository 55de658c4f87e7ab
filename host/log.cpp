/*
 * Keeps one process-wide log file behind a mutex; each line is stamped, ended with a line break
 * and flushed at once.
 */
#include "log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform.h"

namespace kramo::log {
namespace {
std::mutex mu;
std::FILE* file = nullptr;
}  // namespace

bool open(const std::string& path) {
  std::FILE* f = platform::openAppend(path);
  if (!f) return false;
  std::lock_guard lock(mu);
  file = f;
  return true;
}

void close() {
  std::lock_guard lock(mu);
  if (file) std::fclose(file);
  file = nullptr;
}

void line(const std::string& text) {
  // The stamp is formatted outside the lock; only the write to the file, or to standard error
  // while none is open, is serialised.
  std::tm tm = platform::localTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S ", &tm);
  std::string entry = stamp + text;
  if (entry.empty() || entry.back() != '\n') entry.push_back('\n');
  std::lock_guard lock(mu);
  std::FILE* out = file ? file : stderr;
  std::fwrite(entry.data(), 1, entry.size(), out);
  std::fflush(out);
}

}  // namespace kramo::log
