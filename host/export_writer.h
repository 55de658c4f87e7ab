#pragma once
// Export folders: the five game files under Server/ and Client/, the project, a
// manifest with SHA-256 digests and a deployment note, assembled in a staging
// folder and renamed to a time-stamped name only when complete and verified.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.h"
#include "host.h"
#include "http_types.h"

namespace kramo {

// Name prefix of the folder an export is assembled in, under "Exports".
constexpr const char* kStagingPrefix = ".staging-";

// Game file name -> relative path inside an export folder, in a fixed order.
extern const std::pair<std::string_view, std::string_view> kExportNames[5];

// The file profiles a manifest may name, by the layout of CashShopPackage.txt:
// 28 columns (the default) or 27 columns without "isGift".
extern const std::string_view kExportProfiles[2];

struct ExportRequest {
  std::vector<std::pair<std::string, std::string>> files;  // name -> base64 text, one per distinct name
  std::string_view project;                                // as sent, byte for byte
  std::string name;
  std::string_view profile = kExportProfiles[0];           // one of kExportProfiles
};

// Writes one export folder into dir/Exports and returns its full path.
Error exportFolder(const std::string& dir, const ExportRequest& req, std::string& folder);

// The folder-name part made from the project name.
std::string safeName(std::string_view name);

// The manifest text for these digests (relative path -> hash), created at `utc`.
std::string manifestText(const std::vector<std::pair<std::string, std::string>>& digests, const std::string& utc,
                         std::string_view profile = kExportProfiles[0]);

// The deployment note, with CR LF line ends.
std::string deployNote();

// Routes "api/export", "api/open-exports" and "api/open-workspace".
void exportRoute(Host& host, const Request& req, Reply& reply);
void openExportsRoute(Host& host, Reply& reply);
void openWorkspaceRoute(Host& host, Reply& reply);

}  // namespace kramo
