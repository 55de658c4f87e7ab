#pragma once
// What a host that stopped in the middle of writing leaves in the workspace folder:
// temporary files of atomic replaces and staging folders of exports.
#include <cstddef>
#include <string>

namespace kramo {

// Removes them from `dir`: "workspace.json.*.tmp" (the workspace file's and its
// backup's), "session.json.*.tmp" and "Exports/.staging-*". Only safe while no other
// host serves the folder (see platform::claimWorkspace). Returns how many went.
size_t removeLeftovers(const std::string& dir);

}  // namespace kramo
