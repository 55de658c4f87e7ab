#include "api_routes.h"

#include <thread>

#include "export_writer.h"
#include "bounds.h"
#include "reply.h"
#include "static_files.h"
#include "workspace_store.h"

namespace kramo {
namespace {

constexpr const char* kNotFound = "404 page not found";

// The path of a request target: without the query, and for an absolute-form target
// ("http://host/path") without the scheme and authority.
std::string_view targetPath(std::string_view target) {
  if (target.substr(0, 7) == "http://" || target.substr(0, 8) == "https://") {
    size_t slash = target.find('/', target.find("//") + 2);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  size_t q = target.find_first_of("?#");
  return q == std::string_view::npos ? target : target.substr(0, q);
}

// The host a request names: for an absolute-form target its authority, which takes
// the place of any Host header; otherwise the Host header.
std::string_view requestHost(const Request& req) {
  std::string_view target = req.target;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (target.substr(0, scheme.size()) != scheme) continue;
    target.remove_prefix(scheme.size());
    return target.substr(0, target.find_first_of("/?#"));
  }
  return req.header("Host");
}

void quitRoute(Host& host, Reply& reply) {
  sendJSON(reply, 200, "{\"ok\":true}");
  // After the reply is out: wait 300 ms, then close the quit signal (at most once).
  reply.after = [&host] {
    std::thread([&host] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      host.quit.close();
    }).detach();
  };
}

void dispatchApi(Host& host, Request& req, std::string_view route, Reply& reply) {
  reply.set("Cache-Control", "no-store");
  bool anyMethod = route == "api/init" || route == "api/heartbeat" || route == "api/backup";
  if (!anyMethod && req.method != "POST") return plainError(reply, 405, "POST required");

  if (route == "api/init") return initRoute(host, reply);
  if (route == "api/heartbeat") return sendJSON(reply, 200, "{\"ok\":true}");
  if (route == "api/quit") return quitRoute(host, reply);
  if (route == "api/autosave") return saveRoute(host, req, reply);
  if (route == "api/backup") return backupRoute(host, reply);
  if (route == "api/restore") return restoreRoute(host, reply);
  if (route == "api/export") return exportRoute(host, req, reply);
  if (route == "api/open-exports") return openExportsRoute(host, reply);
  if (route == "api/open-workspace") return openWorkspaceRoute(host, reply);
  plainError(reply, 404, kNotFound);
}

}  // namespace

bool percentDecode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 2 >= in.size()) return false;
    int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

// Decided on the decoded path, as the gate decides, so that an escaped API path
// still gets a thread of its own.
bool isApiRequest(const Request& req) {
  std::string path;
  return percentDecode(targetPath(req.target), path) && path.find("/api/") != std::string::npos;
}

size_t bodyLimit(const Request& req) {
  std::string path;
  if (percentDecode(targetPath(req.target), path) && path.ends_with("/api/export")) return kExportBodyLimit;
  return kBodyLimit;
}

namespace {
// The request gate's checks, in order; true when the request may pass, else
// `reply` holds the refusal. `path` receives the decoded request path.
bool passGate(const Host& host, const Request& req, std::string& path, Reply& reply) {
  if (requestHost(req) != host.host) {
    plainError(reply, 404, kNotFound);
    return false;
  }
  if (!percentDecode(targetPath(req.target), path)) {
    plainError(reply, 400, "400 Bad Request");
    return false;
  }
  std::string prefix = "/s/" + host.token + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) {
    plainError(reply, 404, kNotFound);
    return false;
  }
  std::string_view origin = req.header("Origin");
  if (!origin.empty() && origin != "http://" + host.host) {
    plainError(reply, 403, "Cross-origin access denied");
    return false;
  }
  if (req.header("Sec-Fetch-Site") == "cross-site") {
    plainError(reply, 403, "Cross-site access denied");
    return false;
  }
  return true;
}
}  // namespace

bool passesGate(const Host& host, const Request& req) {
  std::string path;
  Reply ignored;
  return passGate(host, req, path, ignored);
}

Reply handleRequest(Host& host, Request& req) {
  Reply reply;
  setSecurityHeaders(reply);

  std::string path;
  if (!passGate(host, req, path, reply)) return reply;
  std::string prefix = "/s/" + host.token + "/";
  host.last.store(unixSeconds());

  std::string_view rest = std::string_view(path).substr(prefix.size());
  if (rest.substr(0, 4) == "api/") {
    dispatchApi(host, req, rest, reply);
    return reply;
  }
  if (req.method != "GET" && req.method != "HEAD") {
    plainError(reply, 405, "Method not allowed");
    return reply;
  }
  if (rest.ends_with(".mjs") || rest.ends_with(".js")) reply.set("Content-Type", "text/javascript; charset=utf-8");
  serveStatic(req, rest, reply);
  return reply;
}

}  // namespace kramo
