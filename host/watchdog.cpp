#include "watchdog.h"

#include "platform.h"
#include "spare_buffer.h"

namespace kramo {

void QuitSignal::close() {
  {
    std::lock_guard lock(m_);
    if (closed_) return;
    closed_ = true;
  }
  cv_.notify_all();
}

bool QuitSignal::closed() const {
  std::lock_guard lock(m_);
  return closed_;
}

bool QuitSignal::waitUntil(std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(m_);
  return cv_.wait_until(lock, until, [this] { return closed_; });
}

SystemWatchdogClock::SystemWatchdogClock(QuitSignal& quit, const std::atomic<int64_t>& last)
    : quit_(quit), last_(last), next_(std::chrono::steady_clock::now() + kWatchdogTick) {}

bool SystemWatchdogClock::nextTick() {
  if (quit_.waitUntil(next_)) return false;
  next_ += kWatchdogTick;
  // No request for a whole tick: give back the buffers of the last large saves.
  // While the user works they are kept for the next save.
  if (unixSeconds() - last_.load() >= kWatchdogTick.count()) {
    spare::release();
    platform::releaseMemory();
  }
  return true;
}

int64_t SystemWatchdogClock::nowSeconds() { return unixSeconds(); }

StopReason runWatchdog(WatchdogClock& clock, const std::atomic<int64_t>& last) {
  while (clock.nextTick()) {
    if (idleTooLong(clock.nowSeconds(), last.load())) return StopReason::Idle;
  }
  return StopReason::Quit;
}

int64_t unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace kramo
