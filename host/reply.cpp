/*
 * Fills a Reply in place for three reply shapes (plain text, JSON and JSON errors), setting
 * status, type and body and turning useView off so the body is what gets sent; readJSON reads a
 * request body as one JSON object.
 */
#include "reply.h"

#include "json_text.h"

namespace kramo {

void setSecurityHeaders(Reply& reply) {
  reply.set("X-Content-Type-Options", "nosniff");
  reply.set("Referrer-Policy", "no-referrer");
  reply.set("X-Frame-Options", "DENY");
  reply.set("Content-Security-Policy",
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "connect-src 'self'; object-src 'none'; base-uri 'self'; frame-ancestors 'none'; form-action 'none'");
}

void plainError(Reply& reply, int status, std::string_view message) {
  reply.status = status;
  reply.set("Content-Type", "text/plain; charset=utf-8");
  reply.set("X-Content-Type-Options", "nosniff");
  // Clearing useView and the view makes the text body, not a borrowed view such as an embedded
  // file's bytes, the content sent.
  reply.useView = false;
  reply.view = {};
  reply.body = std::string(message) + "\n";
}

void sendJSON(Reply& reply, int status, std::string json) {
  reply.status = status;
  reply.set("Content-Type", "application/json; charset=utf-8");
  reply.set("Cache-Control", "no-store");
  reply.useView = false;
  reply.body = std::move(json);
  reply.body.push_back('\n');
}

void bad(Reply& reply, int status, std::string_view error) {
  std::string json = "{\"error\":";
  json::appendQuoted(json, error);
  json.push_back('}');
  sendJSON(reply, status, std::move(json));
}

}  // namespace kramo

namespace kramo {

Error readJSON(const Request& req, json::Members& out, std::string_view what, std::string_view innerKey,
               json::Members* inner) {
  // An over-limit body is refused before parsing and before out is cleared.
  if (req.bodyTooLarge) return std::string(kBodyTooLarge);
  out.clear();
  return json::requestMembers(req.body, out, what, "Unexpected data after JSON", innerKey, inner);
}

}  // namespace kramo
