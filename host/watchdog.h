#pragma once
// The quit signal and the idle watchdog that alone stops the host: every 30 seconds
// it compares now with the time of the last request that passed the gate, and stops
// once more than 300 seconds have gone by (exactly 300 keeps the host running).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kramo {

// One-shot signal: the first close() closes it, later calls change nothing.
class QuitSignal {
 public:
  void close();
  bool closed() const;
  // Waits until the signal closes or `until` passes; true when closed.
  bool waitUntil(std::chrono::steady_clock::time_point until);

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  bool closed_ = false;
};

constexpr int64_t kIdleLimitSeconds = 300;
constexpr std::chrono::seconds kWatchdogTick{30};

inline bool idleTooLong(int64_t nowSeconds, int64_t lastSeconds) {
  return nowSeconds - lastSeconds > kIdleLimitSeconds;
}

// The watchdog's view of time, so that tests can drive it without waiting.
class WatchdogClock {
 public:
  virtual ~WatchdogClock() = default;
  // Blocks until the next tick; false when the quit signal closed first.
  virtual bool nextTick() = 0;
  virtual int64_t nowSeconds() = 0;
};

// Ticks every 30 seconds of steady time; the quit signal interrupts the wait. A tick
// with no request since the one before gives memory back to the system.
class SystemWatchdogClock final : public WatchdogClock {
 public:
  SystemWatchdogClock(QuitSignal& quit, const std::atomic<int64_t>& last);
  bool nextTick() override;
  int64_t nowSeconds() override;

 private:
  QuitSignal& quit_;
  const std::atomic<int64_t>& last_;
  std::chrono::steady_clock::time_point next_;
};

enum class StopReason { Quit, Idle };

// Runs until quit or idleness; `last` is read atomically on every tick.
StopReason runWatchdog(WatchdogClock& clock, const std::atomic<int64_t>& last);

// Unix time in whole seconds.
int64_t unixSeconds();

}  // namespace kramo
