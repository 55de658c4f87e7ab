// The parts of the platform layer that are the same on every system.
#include "digest.h"
#include "platform.h"

namespace kramo::platform {

std::string instanceLockName(const std::string& dir) { return "MoraventKramo_" + sha256Hex(dir).substr(0, 16); }

std::vector<std::string> appWindowArguments(const std::string& url, const std::string& dir) {
  return {"--app=" + url, "--user-data-dir=" + join(dir, "Browser"), "--no-first-run", "--window-size=1500,940"};
}

}  // namespace kramo::platform
