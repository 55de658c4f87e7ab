/*
 * Deletes what an interrupted host left in the workspace folder: temporary files of the workspace
 * and session files, and export staging folders under "Exports". Each entry counts only when its
 * removal succeeds, and a folder that cannot be listed is skipped.
 */
#include "leftovers.h"

#include <string_view>
#include <vector>

#include "export_writer.h"
#include "platform.h"

namespace kramo {
namespace {

// Matches target + "." + something + ".tmp": for "session.json" (12 bytes), "session.json.a.tmp"
// has 18 > 17, while "session.json.tmp" has only 16.
bool isTemporaryOf(std::string_view name, std::string_view target) {
  return name.size() > target.size() + 5 && name.substr(0, target.size()) == target &&
         name[target.size()] == '.' && name.ends_with(".tmp");
}

}  // namespace

size_t removeLeftovers(const std::string& dir) {
  size_t removed = 0;
  std::vector<std::string> names;
  if (!platform::listFolder(dir, names)) {
    for (const auto& name : names) {
      if ((isTemporaryOf(name, "workspace.json") || isTemporaryOf(name, "session.json")) &&
          !platform::removeFile(platform::join(dir, name)))
        ++removed;
    }
  }
  std::string exports = platform::join(dir, "Exports");
  if (!platform::listFolder(exports, names)) {
    for (const auto& name : names) {
      if (name.starts_with(kStagingPrefix) && !platform::removeTree(platform::join(exports, name))) ++removed;
    }
  }
  return removed;
}

}  // namespace kramo
