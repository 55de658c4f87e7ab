// kramo-studio: start-up, the second start, the idle watchdog and the stop.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "api_routes.h"
#include "digest.h"
#include "host.h"
#include "http_server.h"
#include "json_text.h"
#include "leftovers.h"
#include "log.h"
#include "options.h"
#include "platform.h"
#include "workspace_store.h"

namespace kramo {
namespace {

// Another process runs the host for this folder: open its window and end, showing
// and writing nothing.
void secondStart(const std::string& dir) {
  // Any failure to read or parse session.json leaves `url` empty, so nothing is opened.
  std::string text;
  std::string url;
  if (!platform::readFile(platform::join(dir, "session.json"), text)) {
    json::Members members;
    if (!json::objectMembers(text, members, "session")) {
      std::string_view raw = json::member(members, "url");
      if (json::kindOf(raw) == '"') url = json::decodeString(raw);
    }
  }
  if (url.size() > 16 && url.compare(0, 17, "http://127.0.0.1:") == 0) platform::openBrowser(url, dir);
}

// Ends the process at once: the server and every open connection go with it.
[[noreturn]] void stop() {
  // _Exit runs no destructors or atexit handlers, so the log is closed and stdout flushed by hand
  // first.
  log::close();
  std::fflush(stdout);
  std::_Exit(0);
}

int run(const std::vector<std::string>& args, const std::string& program) {
  // Help exits with 0 and a malformed command line with 2, printing the complaint and usage to
  // standard error.
  ParseResult parsed = parseOptions(args);
  if (parsed.outcome == ParseOutcome::Help) {
    std::cout << usageText(program) << std::flush;
    return 0;
  }
  if (parsed.outcome == ParseOutcome::Malformed) {
    std::cerr << parsed.error << "\n" << usageText(program) << std::flush;
    return 2;
  }
  const Options& opt = parsed.options;
  platform::initProcess();

  std::string dir = opt.data;
  // Without -data the workspace is "Moravent/KramoStudio" under the user's configuration folder.
  if (dir.empty()) {
    std::string config;
    if (auto e = platform::configDir(config)) {
      platform::showError(*e);
      return 0;
    }
    dir = platform::join(platform::join(config, "Moravent"), "KramoStudio");
  }
  if (auto e = platform::makeDirs(dir)) {
    platform::showError(*e);
    return 0;
  }
  // With -no-browser the instance lock is not taken, so several headless hosts may serve one
  // folder; claimWorkspace still limits cleanup to a host that is alone.
  if (!opt.noBrowser && !platform::acquireInstance(dir)) {
    secondStart(dir);
    return 0;
  }
  // A log that fails to open is not fatal: lines then go to standard error.
  log::open(platform::join(dir, "studio.log"));
  // Leftovers of hosts that stopped while writing are removed only while no other
  // host serves this folder: a running one may be writing them right now.
  auto removeLeftoversWhileAlone = [&dir] {
    if (size_t n = removeLeftovers(dir))
      log::line("Removed " + std::to_string(n) + " temporary files or folders left by a host that stopped while writing");
  };
  // A failed claim is only logged, and the host keeps running.
  if (auto e = platform::claimWorkspace(dir, removeLeftoversWhileAlone)) log::line(*e);

  std::unique_ptr<HttpServer> server;
  // Port 0 lets the system choose; server->port() reports the port actually bound.
  if (auto e = HttpServer::listen(opt.port, server)) {
    platform::showError(*e);
    return 0;
  }
  std::string token;
  if (auto e = randomHex(32, token)) {
    platform::showError(*e);
    return 0;
  }

  auto host = std::make_unique<Host>();
  host->dir = dir;
  host->host = "127.0.0.1:" + std::to_string(server->port());
  host->token = token;
  // Starting the activity time at start-up lets the watchdog count idleness from now rather than
  // from zero.
  host->last.store(unixSeconds());
  std::string url = host->url();

  // The URL later read back by secondStart of a second start on this folder.
  std::string session = "{\"url\":";
  json::appendQuoted(session, url);
  session.push_back('}');
  atomicWrite(platform::join(dir, "session.json"), session, false);  // a failure is ignored

  // The lambdas hold a reference to the Host; it stays alive because run never returns normally
  // once the server starts, and stop() ends the process without destroying it.
  Host& h = *host;
  // A request handler, a test for API requests, and a gate that rejects a request (nullopt) or
  // gives its body size limit.
  server->start([&h](Request& req) { return handleRequest(h, req); }, isApiRequest,
                [&h](const Request& req) -> std::optional<size_t> {
                  if (!passesGate(h, req)) return std::nullopt;
                  return bodyLimit(req);
                },
                ServerLimits{});

  if (opt.noBrowser) {
    std::cout << url << "\n" << std::flush;
  } else if (auto e = platform::openBrowser(url, dir)) {
    platform::showError("Could not open a browser. Install Microsoft Edge or Google Chrome. " + *e);
  }

  // Blocks until the window asks to quit or no request arrives for kIdleLimitSeconds.
  SystemWatchdogClock clock(h.quit, h.last);
  StopReason reason = runWatchdog(clock, h.last);
  log::line(reason == StopReason::Idle
                ? "Host stopped: no request from the application window for more than " +
                      std::to_string(kIdleLimitSeconds) + " seconds"
                : std::string("Host stopped: the application window asked it to quit"));
  stop();
}

}  // namespace
}  // namespace kramo

int main(int argc, char** argv) {
  std::vector<std::string> args = kramo::platform::arguments(argc, argv);
  // The program name shown in the usage text is argv[0] without its folder part.
  std::string program = argc > 0 ? argv[0] : "kramo-studio";
  size_t slash = program.find_last_of("/\\");
  if (slash != std::string::npos) program = program.substr(slash + 1);
  return kramo::run(args, program);
}
