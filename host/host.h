#pragma once
// The host's one record of its running state, shared by every request handler.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform.h"
#include "watchdog.h"

namespace kramo {

constexpr const char* kAppName = "Moravent Kramo Studio";
constexpr const char* kAppVersion = "1.2.0";

struct Host {
  std::string dir;    // the workspace folder exactly as given; never normalised
  std::string host;   // "127.0.0.1:" + port
  std::string token;  // 64 lowercase hex digits
  std::mutex mu;      // the workspace files and lastExport
  std::atomic<int64_t> last{0};  // Unix seconds of the last request past the gate
  QuitSignal quit;               // closed once to stop the host
  std::string lastExport;        // the last export folder of this process (under mu)

  // The workspace file this process wrote last and its revision (under mu), so that
  // the next save need not read and check the whole file again while it is unchanged.
  struct Saved {
    bool known = false;
    platform::FileStamp stamp;
    int64_t revision = 0;
  } saved;

  std::string url() const { return "http://" + host + "/s/" + token + "/"; }
};

}  // namespace kramo
