/*
 * Writes one export: the request's five base64 game files are decoded and checked first, then
 * written with the project, a manifest of digests and a deploy note into a staging folder under
 * Exports, which is finally renamed to a timestamped name. exportRoute parses and checks the JSON
 * body and holds host.mu across the whole write, recording the finished folder in host.lastExport.
 * openExportsRoute later opens that folder, or the Exports folder when no export has been made.
 */
#include "export_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "base64.h"
#include "json_text.h"
#include "bounds.h"
#include "platform.h"
#include "reply.h"
#include "workspace_store.h"

#ifndef KRAMO_MAKER_URL
#error "KRAMO_MAKER_URL comes from the build (read from web/core/layout.mjs)"
#endif

namespace kramo {

// Maps each accepted upload name to its path inside the export; relativePathOf returns an empty
// view for any other name, and prepare refuses such a name.
const std::pair<std::string_view, std::string_view> kExportNames[5] = {
    {"CashShopProduct.txt", "Server/CashShopProduct.txt"},
    {"CashShopPackage.txt", "Server/CashShopPackage.txt"},
    {"IBSProduct.txt", "Client/IBSProduct.txt"},
    {"IBSPackage.txt", "Client/IBSPackage.txt"},
    {"IBSCategory.txt", "Client/IBSCategory.txt"},
};

// The only profile texts the manifest can carry; exportRoute refuses any other string.
const std::string_view kExportProfiles[2] = {
    "MUDevs TXT 19/28 + IBS 17/27/7",
    "MUDevs TXT 19/27 + IBS 17/27/7",
};

namespace {

std::string_view relativePathOf(std::string_view name) {
  for (const auto& [file, rel] : kExportNames)
    if (file == name) return rel;
  return {};
}

// The relative path ("/" between parts) as a path under `root` on this system.
std::string under(const std::string& root, std::string_view rel) {
  // Each "/"-separated part is joined on its own, so "Server/CashShopProduct.txt" becomes
  // join(join(root, "Server"), "CashShopProduct.txt") with this system's separator.
  std::string out = root;
  size_t i = 0;
  while (i < rel.size()) {
    size_t j = rel.find('/', i);
    if (j == std::string_view::npos) j = rel.size();
    out = platform::join(out, rel.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string folderTime() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now);
  // The part of the current time below one second, printed below as a nine-digit fraction: 5000 ns
  // becomes ".000005000".
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - secs).count();
  std::tm tm = platform::localTime(static_cast<std::time_t>(secs.count()));
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d_%H-%M-%S", &tm);
  // Written just after the n characters strftime produced.
  std::snprintf(buf + n, sizeof buf - n, ".%09lld", static_cast<long long>(nanos));
  return buf;
}

std::string utcStamp() {
  std::tm tm = platform::utcTime(std::time(nullptr));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Everything the export writes, decoded and checked before any folder is made.
struct Prepared {
  std::vector<std::pair<std::string_view, std::string>> files;  // relative path -> bytes
};

// Checks in order: project, exactly five files, each name listed in kExportNames, valid base64,
// and a running decoded total. Through exportRoute the names are distinct map keys, so five known
// names means each game file exactly once.
Error prepare(const ExportRequest& req, Prepared& out) {
  if (auto e = validProject(req.project)) return e;
  if (req.files.size() != 5) return std::string("All five game files are required");
  size_t total = 0;
  for (const auto& [name, text] : req.files) {
    std::string_view rel = relativePathOf(name);
    if (rel.empty()) return "Unexpected file name: " + name;
    std::string bytes;
    if (auto e = decodeBase64(text, bytes)) return e;
    total += bytes.size();
    // Tested after every file, so an oversized set stops before the next file is decoded.
    if (total > kGameFilesMax) return std::string("Game file is too large");
    out.files.emplace_back(rel, std::move(bytes));
  }
  return std::nullopt;
}

}  // namespace

// Keeps ASCII letters, digits, "_" and "-"; every run of other bytes becomes one "_", then outer
// underscores are trimmed and the result cut to 60 characters. "My Shop!!" gives "My_Shop_" and
// then "My_Shop"; an empty or all-symbol name gives "Kramo".
std::string safeName(std::string_view name) {
  std::string out;
  bool inRun = false;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (keep) {
      out.push_back(ch);
      inRun = false;
    } else if (!inRun) {
      out.push_back('_');
      inRun = true;
    }
  }
  size_t first = out.find_first_not_of('_');
  if (first == std::string::npos) return "Kramo";
  size_t last = out.find_last_not_of('_');
  out = out.substr(first, last - first + 1).substr(0, 60);
  return out;
}

std::string manifestText(const std::vector<std::pair<std::string, std::string>>& digests, const std::string& utc,
                         std::string_view profile) {
  auto sorted = digests;
  // Sorting by path makes the file list independent of the order the files were written.
  std::sort(sorted.begin(), sorted.end());
  std::string out = "{\n  \"app\": ";
  json::appendQuoted(out, "Moravent Kramo Studio 1.2 English");
  out.append(",\n  \"createdUTC\": ");
  json::appendQuoted(out, utc);
  out.append(",\n  \"files\": {");
  for (size_t i = 0; i < sorted.size(); ++i) {
    out.append(i ? ",\n    " : "\n    ");
    json::appendQuoted(out, sorted[i].first);
    out.append(": ");
    json::appendQuoted(out, sorted[i].second);
  }
  // An empty list closes as "{}" on the same line.
  out.append(sorted.empty() ? "}" : "\n  }");
  out.append(",\n  \"notice\": ");
  json::appendQuoted(out,
                     "Structural checks are not an in-game purchase test. Deploy Server and Client files together "
                     "on a test copy first.");
  out.append(",\n  \"profile\": ");
  json::appendQuoted(out, profile);
  out.append("\n}");
  return out;
}

std::string deployNote() {
  static const char* const kLines[] = {
      "Moravent Kramo Studio \xE2\x80\x94 " KRAMO_MAKER_URL,
      "",
      "Server: copy both CashShop*.txt to your server's active Data/CashShop folder.",
      "Client: copy all three IBS*.txt to the active InGameShopScript version folder.",
      "Keep a backup of the live files. Do not replace unrelated files or Item.xml.",
      "Restart/reload according to your MUDevs build. Close/reopen the game client.",
      "TEST: buy with each currency, verify price, delivered item, level, luck, skill, excellent, ancient, sockets, "
      "380, quantity and duration.",
      "A displayed quantity or matching Qtd is not proof of delivered units. Verify a new purchase and relog on the "
      "exact target build.",
      "This export does not add custom item bonuses or missing client resources.",
      "manifest.json contains SHA-256 checksums of the exact bytes saved.",
      "All previous export directories remain untouched.",
  };
  std::string out;
  // Every line ends in CR LF, including the last.
  for (const char* line : kLines) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

Error exportFolder(const std::string& dir, const ExportRequest& req, std::string& folder) {
  Prepared prepared;
  // Everything is decoded and checked before any folder is made, so bad input leaves nothing on
  // disk.
  if (auto e = prepare(req, prepared)) return e;

  std::string exports = platform::join(dir, "Exports");
  if (auto e = platform::makeDirs(exports)) return e;
  std::string staging;
  // Staging lives inside Exports, so the final rename stays within one folder.
  if (auto e = platform::makeTempDir(exports, kStagingPrefix, staging)) return e;
  // The staging folder goes away on every path; after the rename it no longer exists.
  struct RemoveStaging {
    const std::string& path;
    ~RemoveStaging() { platform::removeTree(path); }
  } removeStaging{staging};

  std::string utc = utcStamp();
  std::vector<std::pair<std::string, std::string>> digests;
  for (const auto& [rel, bytes] : prepared.files) {
    std::string target = under(staging, rel);
    if (auto e = platform::makeDirs(platform::parentOf(target))) return e;
    if (auto e = writeVerified(target, bytes)) return e;
    // Keyed by relative path, so the manifest names files as they sit in the export, such as
    // "Client/IBSPackage.txt".
    digests.emplace_back(std::string(rel), hash(bytes));
  }
  if (auto e = writeVerified(platform::join(staging, "Project.mvkramo"), req.project)) return e;
  digests.emplace_back("Project.mvkramo", hash(req.project));
  // Written after the game files and the project, so its list covers them; it holds no entry for
  // itself or the deploy note.
  if (auto e = writeVerified(platform::join(staging, "manifest.json"), manifestText(digests, utc, req.profile))) return e;
  if (auto e = writeVerified(platform::join(staging, "DEPLOY_README.txt"), deployNote())) return e;

  // The nanosecond fraction separates exports made within the same second; the name part comes
  // from safeName.
  std::string final = platform::join(exports, folderTime() + "_" + safeName(req.name));
  if (auto e = platform::renameFolder(staging, final)) return e;
  folder = final;
  return std::nullopt;
}

void exportRoute(Host& host, const Request& req, Reply& reply) {
  json::Members body;
  if (auto e = readJSON(req, body, "export request")) return bad(reply, 400, *e);
  ExportRequest request;
  std::string_view files = json::member(body, "files");
  char fk = json::kindOf(files);
  // "files" may be absent, null or an object; an absent or null member leaves the list empty,
  // which prepare then refuses.
  if (fk != 0 && fk != '{' && fk != 'n') return bad(reply, 400, json::typeError(files, "files", "map[string]string"));
  if (fk == '{') {
    json::Members entries;
    json::objectMembers(files, entries, "files");
    std::map<std::string, std::string> distinct;  // a repeated name: the last one counts
    for (const auto& [name, raw] : entries) {
      char k = json::kindOf(raw);
      if (k != '"' && k != 'n') return bad(reply, 400, json::typeError(raw, "files", "string"));
      // A null entry becomes an empty string, which decodes to an empty file rather than an error.
      distinct[name] = k == '"' ? json::decodeString(raw) : std::string();
    }
    request.files.assign(distinct.begin(), distinct.end());
  }
  // The project stays raw JSON text; validProject in prepare judges it.
  request.project = json::member(body, "project");
  std::string_view name = json::member(body, "name");
  char nk = json::kindOf(name);
  if (nk != 0 && nk != '"' && nk != 'n') return bad(reply, 400, json::typeError(name, "name", "string"));
  // An absent or null name stays empty, which safeName turns into "Kramo".
  if (nk == '"') request.name = json::decodeString(name);
  // The client names the layout of the files it sends; the manifest only ever
  // repeats one of the known profiles, never free text from the request.
  std::string_view profile = json::member(body, "profile");
  char pk = json::kindOf(profile);
  if (pk != 0 && pk != '"' && pk != 'n') return bad(reply, 400, json::typeError(profile, "profile", "string"));
  if (pk == '"') {
    std::string text = json::decodeString(profile);
    auto known = std::find(std::begin(kExportProfiles), std::end(kExportProfiles), text);
    if (known == std::end(kExportProfiles)) return bad(reply, 400, "Unknown file profile: " + text);
    request.profile = *known;
  }

  // The lock covers the whole write and the update of lastExport, so exports never overlap with
  // each other or with other holders of host.mu.
  std::lock_guard lock(host.mu);
  std::string folder;
  // By the time this reply is built, the staging folder has already been removed by RemoveStaging.
  if (auto e = exportFolder(host.dir, request, folder)) return bad(reply, 500, *e);
  host.lastExport = folder;
  std::string out = "{\"path\":";
  json::appendQuoted(out, folder);
  out.push_back('}');
  sendJSON(reply, 200, std::move(out));
}

void openExportsRoute(Host& host, Reply& reply) {
  std::string path;
  {
    // Only the copy happens under the lock; opening the folder runs after it is released.
    std::lock_guard lock(host.mu);
    path = host.lastExport;
  }
  if (path.empty()) {
    path = platform::join(host.dir, "Exports");
    // Created here so there is a folder to open; a failure surfaces through openFolder instead.
    platform::makeDirs(path);
  }
  if (auto e = platform::openFolder(path)) return bad(reply, 500, *e);
  sendJSON(reply, 200, "{\"ok\":true}");
}

// Opens the workspace folder itself, with no lock, since host.dir is only read here.
void openWorkspaceRoute(Host& host, Reply& reply) {
  if (auto e = platform::openFolder(host.dir)) return bad(reply, 500, *e);
  sendJSON(reply, 200, "{\"ok\":true}");
}

}  // namespace kramo
