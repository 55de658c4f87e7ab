// The request gate and the method rules, against the real executable.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bounds.h"
#include "host_fixture.h"

namespace kramo::test {
namespace {

// The first reply line to a request head (whatever the host sends first, "100
// Continue" included), without ever sending a body; empty when none comes.
std::string firstLine(unsigned short port, const std::string& head) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
    pollfd p{fd, POLLIN, 0};
    char buf[512];
    if (::poll(&p, 1, 10000) == 1) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) got.assign(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return got.substr(0, got.find("\r\n"));
}

const char* kSecurity[][2] = {
    {"X-Content-Type-Options", "nosniff"},
    {"Referrer-Policy", "no-referrer"},
    {"X-Frame-Options", "DENY"},
    {"Content-Security-Policy",
     "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
     "connect-src 'self'; object-src 'none'; base-uri 'self'; frame-ancestors 'none'; form-action 'none'"},
};

using Gate = HostTest;

TEST_F(Gate, RefusesEverythingButTheApplicationWindow) {
  std::string hostHeader = "127.0.0.1:" + std::to_string(host->port);
  std::string token = host->prefix.substr(3, 64);
  struct Case {
    const char* what;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
    std::string body;
  } cases[] = {
      {"localhost as Host", host->prefix + "api/heartbeat", {{"Host", "localhost:" + std::to_string(host->port)}}, 404, "404 page not found\n"},
      {"other port in Host", host->prefix + "api/heartbeat", {{"Host", "127.0.0.1:1"}}, 404, "404 page not found\n"},
      {"no Host", host->prefix + "api/heartbeat", {{"Host", ""}}, 404, "404 page not found\n"},
      {"no final slash", "/s/" + token, {}, 404, "404 page not found\n"},
      {"wrong token", "/s/" + std::string(64, '0') + "/api/heartbeat", {}, 404, "404 page not found\n"},
      {"token in other case", "/s/" + std::string(64, 'A') + "/", {}, 404, "404 page not found\n"},
      {"root", "/", {}, 404, "404 page not found\n"},
      {"foreign Origin", host->prefix + "api/heartbeat", {{"Origin", "http://evil.example"}}, 403, "Cross-origin access denied\n"},
      {"null Origin", host->prefix + "api/heartbeat", {{"Origin", "null"}}, 403, "Cross-origin access denied\n"},
      {"localhost Origin", host->prefix + "api/heartbeat", {{"Origin", "http://localhost:" + std::to_string(host->port)}}, 403, "Cross-origin access denied\n"},
      {"cross-site fetch", host->prefix + "api/heartbeat", {{"Sec-Fetch-Site", "cross-site"}}, 403, "Cross-site access denied\n"},
      {"own Origin, same-origin fetch", host->prefix + "api/heartbeat", {{"Origin", "http://" + hostHeader}, {"Sec-Fetch-Site", "same-origin"}}, 200, "{\"ok\":true}\n"},
      {"no Origin", host->prefix + "api/heartbeat", {}, 200, "{\"ok\":true}\n"},
      {"percent-encoded path", host->prefix + "%61pi/heartbeat", {}, 200, "{\"ok\":true}\n"},
      {"broken escape", host->prefix + "api/%zz", {}, 400, "400 Bad Request\n"},
      {"absolute target naming another host", "http://evil.example" + host->prefix + "api/heartbeat", {}, 404, "404 page not found\n"},
      {"absolute target naming this host", "http://" + hostHeader + host->prefix + "api/heartbeat", {{"Host", "evil.example"}}, 200, "{\"ok\":true}\n"},
  };
  for (const auto& c : cases) {
    Response r = send(host->port, Call{"GET", c.target, "", c.headers});
    ASSERT_TRUE(r.error.empty()) << c.what << ": " << r.error;
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.body, c.body) << c.what;
    for (const auto& h : kSecurity) EXPECT_EQ(r.header(h[0]), h[1]) << c.what;
    if (c.status != 200) {
      EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8") << c.what;
    }
  }
}

TEST_F(Gate, MethodRulesComeBeforeTheRouteTable) {
  struct Case {
    const char* method;
    const char* route;
    int status;
    const char* body;  // null: any
  } cases[] = {
      {"GET", "api/autosave", 405, "POST required\n"},
      {"PUT", "api/quit-not", 405, "POST required\n"},
      {"GET", "api/nothing", 405, "POST required\n"},
      {"POST", "api/nothing", 404, "404 page not found\n"},
      {"POST", "api/", 404, "404 page not found\n"},
      {"GET", "api/", 405, "POST required\n"},
      {"DELETE", "api/heartbeat", 200, "{\"ok\":true}\n"},
      {"POST", "api/init", 200, nullptr},
      {"PUT", "api/backup", 404, nullptr},
      {"POST", "index.html", 405, "Method not allowed\n"},
      {"OPTIONS", "", 405, "Method not allowed\n"},
  };
  for (const auto& c : cases) {
    Response r = host->call(c.method, c.route);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.route;
    if (c.body) {
      EXPECT_EQ(r.body, c.body) << c.method << " " << c.route;
    }
    if (std::string(c.route).rfind("api/", 0) == 0) {
      EXPECT_EQ(r.header("Cache-Control"), "no-store") << c.route;
    }
  }
}

TEST_F(Gate, RequestBodiesUpToTheLimitAreRead) {
  // A body announced one byte over its route's limit is refused before it is sent;
  // an export may carry the game files as well, so its limit lies higher.
  auto announce = [&](const char* route, size_t length) {
    return firstLine(host->port, "POST " + host->prefix + route + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                     std::to_string(host->port) + "\r\nContent-Length: " + std::to_string(length) +
                                     "\r\nExpect: 100-continue\r\n\r\n");
  };
  EXPECT_EQ(announce("api/autosave", kBodyLimit + 1), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(announce("api/autosave", kBodyLimit), "HTTP/1.1 100 Continue");
  EXPECT_EQ(announce("api/export", kBodyLimit + 1), "HTTP/1.1 100 Continue");
  EXPECT_EQ(announce("api/export", kExportBodyLimit + 1), "HTTP/1.1 400 Bad Request");
  EXPECT_FALSE(exists(dir / "workspace.json"));

  // The largest project the store keeps (blanks inside it make up the size), in a
  // body padded with blanks to the limit: read, checked and stored.
  std::string small = project();
  std::string body = "{\"revision\":0,\"project\":" + small.substr(0, small.size() - 1);
  body.append(kProjectMax - small.size(), ' ').append("}}");
  body.append(kBodyLimit - body.size(), ' ');
  Response at = host->call("POST", "api/autosave", body);
  body.clear();
  EXPECT_EQ(at.status, 200) << at.body << at.error;
  EXPECT_EQ(readFile(dir / "workspace.json").size(), std::string("{\"revision\":1,\"project\":}").size() + kProjectMax);

  // Trailing white space passes; a second value does not.
  std::string next = "{\"revision\":1,\"project\":" + project() + "}";
  EXPECT_EQ(host->call("POST", "api/autosave", next + next).body, "{\"error\":\"Unexpected data after JSON\"}\n");
  EXPECT_EQ(host->call("POST", "api/autosave", next + "x").body, "{\"error\":\"Unexpected data after JSON\"}\n");
  EXPECT_EQ(host->call("POST", "api/autosave", next + " \r\n\t").status, 200);
}

TEST_F(Gate, ABodyIsReadToItsLengthAndNoFurther) {
  // On one connection, in one write: a save whose body is larger than one read,
  // the next request right behind it, then a save sent in chunks. Each is read to
  // its own end, so each gets its own answer.
  std::string hostField = "Host: 127.0.0.1:" + std::to_string(host->port) + "\r\n";
  std::string post = "POST " + host->prefix + "api/autosave HTTP/1.1\r\n" + hostField;
  std::string big = project("\"notes\":\"" + std::string(300000, 'n') + "\"");
  std::string first = "{\"revision\":0,\"project\":" + big + "}";
  std::string second = "{\"revision\":1,\"project\":" + project() + "}";
  std::string half = second.substr(0, second.size() / 2), rest = second.substr(second.size() / 2);
  auto hex = [](size_t n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%zx", n);
    return std::string(buf);
  };
  std::string raw = sendRaw(
      host->port, post + "Content-Length: " + std::to_string(first.size()) + "\r\n\r\n" + first + "GET " +
                      host->prefix + "api/heartbeat HTTP/1.1\r\n" + hostField + "\r\n" + post +
                      "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + hex(half.size()) + "\r\n" + half +
                      "\r\n" + hex(rest.size()) + "\r\n" + rest + "\r\n0\r\n\r\n",
      10);
  size_t a = raw.find("\"revision\":1,"), b = raw.find("{\"ok\":true}"), c = raw.find("\"revision\":2,");
  EXPECT_TRUE(a != std::string::npos && b != std::string::npos && c != std::string::npos && a < b && b < c) << raw;
  EXPECT_EQ(readFile(dir / "workspace.json.bak"), "{\"revision\":1,\"project\":" + big + "}");

  // A body that stops short of its length is never handled: nothing is stored.
  bool closed = false;
  sendRaw(host->port, post + "Content-Length: " + std::to_string(first.size()) + "\r\n\r\n" + first.substr(0, 1000),
          1, &closed);
  EXPECT_NE(host->call("GET", "api/init").body.find("\"revision\":2,"), std::string::npos);
}

TEST_F(Gate, RefusedRequestsAreAnsweredBeforeTheirBodyIsRead) {
  // A caller without the token announces a 64 MiB body and waits for the go-ahead:
  // it gets the refusal at once, never "100 Continue", and the host takes in nothing.
  std::string hostField = "Host: 127.0.0.1:" + std::to_string(host->port) + "\r\n";
  std::string wrongToken = "/s/" + std::string(64, 'b') + "/api/autosave";
  for (const std::string& head :
       {"POST " + wrongToken + " HTTP/1.1\r\n" + hostField,
        "POST " + host->prefix + "api/autosave HTTP/1.1\r\n" + hostField + "Origin: null\r\n"}) {
    bool closed = false;
    std::string raw = sendRaw(host->port, head + "Content-Length: 67108864\r\nExpect: 100-continue\r\n\r\n", 5, &closed);
    EXPECT_EQ(raw.find("100 Continue"), std::string::npos) << raw;
    EXPECT_TRUE(raw.rfind("HTTP/1.1 404", 0) == 0 || raw.rfind("HTTP/1.1 403", 0) == 0) << raw;
    EXPECT_TRUE(closed);
  }
  // The token holder still gets the go-ahead.
  std::string raw = sendRaw(host->port, "POST " + host->prefix + "api/autosave HTTP/1.1\r\n" + hostField +
                                            "Content-Length: 2\r\nExpect: 100-continue\r\nConnection: close\r\n\r\n{}");
  EXPECT_EQ(raw.rfind("HTTP/1.1 100 Continue", 0), 0u) << raw;
  EXPECT_NE(raw.find("HTTP/1.1 400"), std::string::npos) << raw;  // {} is no autosave request
  EXPECT_EQ(host->call("GET", "api/heartbeat").status, 200);
}

TEST_F(Gate, HeaderLimitAndMalformedRequests) {
  std::string big(17000, 'a');
  Response r = host->call("GET", "api/heartbeat", "", {{"X-Big", big}});
  EXPECT_EQ(r.status, 431);
  std::string raw = sendRaw(host->port, "GARBAGE\r\n\r\n");
  EXPECT_EQ(raw.rfind("HTTP/1.1 400", 0), 0u) << raw;
  // A header that never ends is cut off after its 5 seconds.
  auto start = std::chrono::steady_clock::now();
  bool closed = false;
  sendRaw(host->port, "GET " + host->prefix + " HTTP/1.1\r\nHost: 127.0.0.1\r\n", 15, &closed);
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
  // The host still serves after all of them.
  EXPECT_EQ(host->call("GET", "api/heartbeat").status, 200);
}

}  // namespace
}  // namespace kramo::test
