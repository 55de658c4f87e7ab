#pragma once
// The static side: an ordinary static file server over the embedded web/ tree.
#include <string_view>

#include "embedded_files.h"
#include "http_types.h"

namespace kramo {

// The embedded file of that name, or null.
const EmbeddedFile* findEmbedded(std::string_view name);

// Serves `path` (percent-decoded, relative to web/, "" for the root) for a GET or
// HEAD request, adding to `reply` (which already carries the security headers and
// possibly a Content-Type that must be kept).
void serveStatic(const Request& req, std::string_view path, Reply& reply);

// Content type by file extension.
std::string_view contentTypeFor(std::string_view name);

}  // namespace kramo
