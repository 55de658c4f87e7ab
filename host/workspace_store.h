#pragma once
// The workspace store: the project envelope check, the two ways the host writes
// files (verified write, atomic replace), the workspace state, and the routes that
// save, read the backup and restore it.
#include <cstdint>
#include <string>
#include <string_view>

#include "error.h"
#include "host.h"
#include "http_types.h"
#include "json_text.h"
#include "bounds.h"

namespace kramo {

// Checks only the project's envelope: size, format tag, version and the three arrays.
Error validProject(std::string_view bytes);
// The same for a project whose JSON has already been checked as a whole (inside a
// request body) and whose members were read then, without reading it again.
Error validEnvelope(std::string_view bytes, const json::Members& members);

// SHA-256 as 64 lowercase hex digits.
std::string hash(std::string_view bytes);

// Creates `path` exclusively (0600), writes, flushes and reads it back; on any
// failure after creating it, the file is removed again.
Error writeVerified(const std::string& path, std::string_view bytes);

// Replaces `path` as a whole by way of a verified temporary file, first keeping the
// old content as path + ".bak" when `backup` is set, and reads the result back.
Error atomicWrite(const std::string& path, std::string_view bytes, bool backup);

// Unix time in nanoseconds (names of temporary files and before-restore copies).
int64_t unixNanos();

// The text of "workspace.json": "revision" then "project", the project exactly as
// posted, no final line break.
std::string encodeState(int64_t revision, std::string_view project);

// Decodes a workspace file's text; `project` points into `text`.
Error decodeState(std::string_view text, int64_t& revision, std::string_view& project);

// The workspace state as loaded from "workspace.json".
struct LoadedState {
  int64_t revision = 0;
  std::string file;          // the file's bytes
  std::string_view project;  // "null" when there is no workspace file
};
Error loadState(const Host& host, LoadedState& out);

// The route bodies ("api/init" state part, "api/autosave", "api/backup", "api/restore").
void initRoute(Host& host, Reply& reply);
// Builds the stored file in the request's body, where the project already is.
void saveRoute(Host& host, Request& req, Reply& reply);
void backupRoute(Host& host, Reply& reply);
void restoreRoute(Host& host, Reply& reply);

}  // namespace kramo
