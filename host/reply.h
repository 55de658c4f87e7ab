#pragma once
// The two kinds of reply every route and the gate use: plain-text errors and JSON.
#include <string>
#include <string_view>

#include "error.h"
#include "http_types.h"
#include "json_text.h"

namespace kramo {

// The four fixed security headers, replacing earlier values.
void setSecurityHeaders(Reply& reply);

// Plain-text error: the message and a line break.
void plainError(Reply& reply, int status, std::string_view message);

// A JSON reply: `json` is compact JSON text (already escaped); a line break follows.
void sendJSON(Reply& reply, int status, std::string json);

// The JSON error reply {"error": text}.
void bad(Reply& reply, int status, std::string_view error);

}  // namespace kramo

namespace kramo {

// Reads the request body as exactly one JSON object (null counts as an empty one):
// over the size limit, malformed JSON, text that is not valid UTF-8, another kind of
// value, or anything but white space after it is an error. `what` names the expected
// record in type errors. With `inner`, the members of the member `innerKey` (an
// object) are read on the same pass.
Error readJSON(const Request& req, json::Members& out, std::string_view what, std::string_view innerKey = {},
               json::Members* inner = nullptr);

}  // namespace kramo
