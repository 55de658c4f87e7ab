#include "workspace_store.h"

#include <chrono>
#include <future>
#include <limits>

#include "digest.h"
#include "json_text.h"
#include "platform.h"
#include "reply.h"

namespace kramo {
namespace {

constexpr const char* kWorkspaceFile = "workspace.json";
constexpr const char* kBackupFile = "workspace.json.bak";

// From this size on, a save's digest (about 0.7 ms a megabyte) is worked out beside
// the writes; below it, starting a thread would cost more than it saves.
constexpr size_t kDigestApartFrom = 256 * 1024;

// A revision that cannot be counted up any further (only a hand-edited file gets
// there); wrapping around would make it go backwards.
constexpr int64_t kRevisionMax = std::numeric_limits<int64_t>::max();
constexpr const char* kRevisionLimit =
    "Workspace revision is at its limit. Save a .mvkramo copy and open it in a new workspace";

std::string workspacePath(const Host& host) { return platform::join(host.dir, kWorkspaceFile); }

// {"revision":N,"project":<compact project>}
std::string stateReply(int64_t revision, std::string_view project) {
  std::string out = "{\"revision\":" + std::to_string(revision) + ",\"project\":";
  json::appendCompact(out, project);
  out.push_back('}');
  return out;
}

// The envelope's rules, on the project's members.
Error envelopeRules(const json::Members& members) {
  std::string_view format = json::member(members, "format");
  std::string_view version = json::member(members, "version");
  char fk = json::kindOf(format);
  if (fk != 0 && fk != '"' && fk != 'n') return json::typeError(format, "format", "string");
  int64_t versionNumber = 0;
  if (auto e = json::decodeInt64(version, "version", versionNumber)) return e;
  for (const char* key : {"products", "packages", "categories"}) {
    char k = json::kindOf(json::member(members, key));
    if (k != 0 && k != '[' && k != 'n') return json::typeError(json::member(members, key), key, "array");
  }
  if (fk != '"' || json::decodeString(format) != "moravent-kramo" || versionNumber != 1)
    return std::string("Unsupported project format");
  for (const char* key : {"products", "packages", "categories"}) {
    if (json::kindOf(json::member(members, key)) != '[') return std::string("Incomplete project structure");
  }
  return std::nullopt;
}

bool sizeValid(std::string_view bytes) { return bytes.size() >= kProjectMin && bytes.size() <= kProjectMax; }
}  // namespace

Error validProject(std::string_view bytes) {
  if (!sizeValid(bytes)) return std::string("Project size is invalid");
  json::Members members;
  if (auto e = json::objectMembers(bytes, members, "project")) return e;
  return envelopeRules(members);
}

Error validEnvelope(std::string_view bytes, const json::Members& members) {
  if (!sizeValid(bytes)) return std::string("Project size is invalid");
  // Another kind of value: the reader's type error, as validProject gives it.
  if (json::kindOf(bytes) != '{') return validProject(bytes);
  return envelopeRules(members);
}

std::string hash(std::string_view bytes) { return sha256Hex(bytes); }

int64_t unixNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Error writeVerified(const std::string& path, std::string_view bytes) {
  bool created = false;
  Error err = platform::writeNewFile(path, bytes, created);
  if (!err) {
    bool same = false;
    err = platform::compareFile(path, bytes, same);
    if (!err && !same) err = "Read-back verification failed";
  }
  if (err && created) platform::removeFile(path);
  return err;
}

namespace {
// Keeps the current content of `path` as path + ".bak" (nothing to keep when `path`
// does not exist). The backup is a second name for the file itself, made under a
// temporary name and moved over the old backup, so it holds the old bytes exactly
// without reading or writing them; where the file system has no hard links, the
// bytes are copied with a verified write instead.
Error keepBackup(const std::string& path) {
  std::string backup = path + ".bak";
  std::string link = backup + "." + std::to_string(unixNanos()) + ".tmp";
  bool missing = false;
  if (!platform::linkFile(path, link, &missing)) {
    // Gone after the move, or left when both names already were the same file.
    struct RemoveLink {
      const std::string& name;
      ~RemoveLink() { platform::removeFile(name); }
    } removeLink{link};
    if (auto e = platform::replaceFile(link, backup)) return "Cannot create backup: " + *e;
    return std::nullopt;
  }
  if (missing) return std::nullopt;
  std::string old;
  if (auto e = platform::readFile(path, old, &missing)) {
    if (missing) return std::nullopt;
    return e;
  }
  if (auto e = atomicWrite(backup, old, false)) return "Cannot create backup: " + *e;
  return std::nullopt;
}
}  // namespace

Error atomicWrite(const std::string& path, std::string_view bytes, bool backup) {
  if (auto e = platform::makeDirs(platform::parentOf(path))) return e;
  std::string temp = path + "." + std::to_string(unixNanos()) + ".tmp";
  if (auto e = writeVerified(temp, bytes)) return e;

  // The temporary file goes away however this ends (after the move it is gone anyway).
  struct RemoveTemp {
    const std::string& name;
    ~RemoveTemp() { platform::removeFile(name); }
  } removeTemp{temp};

  if (backup) {
    if (auto e = keepBackup(path)) return e;
  }
  if (auto e = platform::replaceFile(temp, path)) return e;
  bool same = false;
  if (auto e = platform::compareFile(path, bytes, same)) return e;
  if (!same) return std::string("Saved file verification failed; backup retained");
  return std::nullopt;
}

std::string encodeState(int64_t revision, std::string_view project) {
  std::string out;
  std::string head = "{\"revision\":" + std::to_string(revision) + ",\"project\":";
  out.reserve(head.size() + project.size() + 1);
  out.append(head).append(project).push_back('}');
  return out;
}

Error decodeState(std::string_view text, int64_t& revision, std::string_view& project) {
  json::Members members;
  if (auto e = json::objectMembers(text, members, "State")) return e;
  if (auto e = json::decodeInt64(json::member(members, "revision"), "revision", revision)) return e;
  project = json::member(members, "project");
  return std::nullopt;
}

Error loadState(const Host& host, LoadedState& out) {
  out = LoadedState();
  bool missing = false;
  if (auto e = platform::readFile(workspacePath(host), out.file, &missing)) {
    if (!missing) return e;
    out.project = "null";
    return std::nullopt;
  }
  if (auto e = decodeState(out.file, out.revision, out.project)) return e;
  return validProject(out.project);
}

void initRoute(Host& host, Reply& reply) {
  LoadedState state;
  Error err;
  {
    std::lock_guard lock(host.mu);
    err = loadState(host, state);
  }
  std::string out = "{\"app\":";
  json::appendQuoted(out, kAppName);
  out.append(",\"dataPath\":");
  json::appendQuoted(out, host.dir);
  out.append(",\"project\":");
  if (err) {
    out.append("null,\"revision\":0,\"stateError\":");
    json::appendQuoted(out, *err);
  } else {
    json::appendCompact(out, state.project);
    out.append(",\"revision\":" + std::to_string(state.revision) + ",\"stateError\":\"\"");
  }
  out.append(",\"version\":");
  json::appendQuoted(out, kAppVersion);
  out.push_back('}');
  sendJSON(reply, 200, std::move(out));
}

namespace {
// The text of "workspace.json" for `project`, a part of the request's body: built in
// place over the request's own members before the project when they leave room
// (the client sends the revision first), so a large save copies nothing; else copied
// into `spare`. The body's other members are overwritten.
std::string_view storedText(Request& req, int64_t revision, std::string_view project, std::string& spare) {
  std::string head = "{\"revision\":" + std::to_string(revision) + ",\"project\":";
  size_t at = static_cast<size_t>(project.data() - req.body.data());
  size_t end = at + project.size();
  if (head.size() <= at && end < req.body.size()) {
    char* start = req.body.data() + (at - head.size());
    std::copy(head.begin(), head.end(), start);
    req.body[end] = '}';
    return std::string_view(start, head.size() + project.size() + 1);
  }
  spare = encodeState(revision, project);
  return spare;
}
}  // namespace

void saveRoute(Host& host, Request& req, Reply& reply) {
  json::Members body, envelope;
  if (auto e = readJSON(req, body, "autosave request", "project", &envelope)) return bad(reply, 400, *e);
  int64_t posted = 0;
  if (auto e = json::decodeInt64(json::member(body, "revision"), "revision", posted)) return bad(reply, 400, *e);
  std::string_view project = json::member(body, "project");
  if (auto e = validEnvelope(project, envelope)) return bad(reply, 400, *e);

  std::lock_guard lock(host.mu);
  std::string path = workspacePath(host);
  int64_t stored = 0;
  platform::FileStamp stamp;
  if (host.saved.known && !platform::fileStamp(path, stamp) && stamp == host.saved.stamp) {
    stored = host.saved.revision;  // still the file this process wrote and verified
  } else {
    LoadedState state;
    if (auto e = loadState(host, state))
      return bad(reply, 409, "Workspace cannot be read. Recover the backup first: " + *e);
    stored = state.revision;
  }
  if (posted != stored)
    return bad(reply, 409, "Workspace changed in another window. Save a .mvkramo copy and reload before continuing");

  if (stored == kRevisionMax) return bad(reply, 500, kRevisionLimit);
  int64_t next = stored + 1;
  std::string copy;
  std::string_view text = storedText(req, next, project, copy);
  host.saved.known = false;
  // The digest is worked out on another core while the writes wait for the disk; a
  // small one costs less than starting a thread.
  auto digest = std::async(text.size() >= kDigestApartFrom ? std::launch::async : std::launch::deferred,
                           [text] { return hash(text); });
  if (auto e = atomicWrite(path, text, true)) return bad(reply, 500, *e);
  if (!platform::fileStamp(path, host.saved.stamp)) {
    host.saved.known = true;
    host.saved.revision = next;
  }

  std::string out = "{\"path\":";
  json::appendQuoted(out, path);
  out.append(",\"revision\":" + std::to_string(next) + ",\"sha256\":\"" + digest.get() + "\"}");
  sendJSON(reply, 200, std::move(out));
}

namespace {
// Reads, decodes and checks "workspace.json.bak"; `unreadable` tells that the file
// itself could not be read (as opposed to holding a bad state).
Error readBackup(const Host& host, std::string& text, int64_t& revision, std::string_view& project,
                 bool& unreadable) {
  unreadable = false;
  if (auto e = platform::readFile(platform::join(host.dir, kBackupFile), text)) {
    unreadable = true;
    return e;
  }
  if (auto e = decodeState(text, revision, project)) return e;
  return validProject(project);
}
}  // namespace

void backupRoute(Host& host, Reply& reply) {
  std::string text;
  int64_t revision = 0;
  std::string_view project;
  bool unreadable = false;
  if (auto e = readBackup(host, text, revision, project, unreadable)) return bad(reply, unreadable ? 404 : 500, *e);
  sendJSON(reply, 200, stateReply(revision, project));
}

void restoreRoute(Host& host, Reply& reply) {
  std::lock_guard lock(host.mu);
  std::string backupText;
  int64_t backupRevision = 0;
  std::string_view project;
  bool unreadable = false;
  if (auto e = readBackup(host, backupText, backupRevision, project, unreadable)) return bad(reply, 500, *e);

  std::string current;
  std::string path = workspacePath(host);
  if (platform::readFile(path, current)) current.clear();
  int64_t currentRevision = 0;
  std::string_view ignored;
  if (!current.empty() && decodeState(current, currentRevision, ignored)) currentRevision = 0;
  int64_t highest = std::max(backupRevision, currentRevision);
  // Checked before the before-restore copy, so a refused restore leaves no trace.
  if (highest == kRevisionMax) return bad(reply, 500, kRevisionLimit);
  if (!current.empty()) {
    std::string copy =
        platform::join(host.dir, "workspace-before-restore-" + std::to_string(unixNanos()) + ".json");
    if (auto e = writeVerified(copy, current)) return bad(reply, 500, *e);
  }

  int64_t next = highest + 1;
  std::string text = encodeState(next, project);
  host.saved.known = false;
  if (auto e = atomicWrite(path, text, false)) return bad(reply, 500, *e);
  sendJSON(reply, 200, stateReply(next, project));
}

}  // namespace kramo
