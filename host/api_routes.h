#pragma once
// The request handler: the request gate, the API dispatch with its method rules and
// route table, and the static side.
#include <string>
#include <string_view>

#include "host.h"
#include "http_types.h"

namespace kramo {

// Handles one request for `host`.
Reply handleRequest(Host& host, Request& req);

// Whether a request (its header is enough) passes the request gate; the server
// asks before reading a body, so that a refused caller cannot make it hold one.
// Unlike handling, this records no activity.
bool passesGate(const Host& host, const Request& req);

// The most body bytes a request may carry: an export carries the game files as well
// as the project.
size_t bodyLimit(const Request& req);

// True for requests whose handling may wait for the workspace lock or the disk.
bool isApiRequest(const Request& req);

// Decodes %XX escapes of a request path; false when an escape is malformed.
bool percentDecode(std::string_view in, std::string& out);

}  // namespace kramo
