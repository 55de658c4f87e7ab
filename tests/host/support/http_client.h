#pragma once
// A small blocking HTTP/1.1 client for the tests: one connection per request.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kramo::test {

struct Response {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string error;  // set when no response could be read

  // A header's value (names compare without regard to letter case); empty if absent.
  std::string header(const std::string& name) const;
};

struct Call {
  std::string method = "GET";
  std::string target;  // path and query, e.g. "/s/<token>/api/init"
  std::string body;
  // Extra or replacing headers; "Host" defaults to "127.0.0.1:<port>".
  std::vector<std::pair<std::string, std::string>> headers;
};

// `sent`, when given, runs once the whole request has been written.
Response send(unsigned short port, const Call& call, const std::function<void()>& sent = {});

// The same in two steps, so that a benchmark times only the exchange: the bytes of
// the whole request, then one connection that sends them and reads the answer
// (`head`: the answer to a HEAD request, which has no body).
std::string requestBytes(unsigned short port, const Call& call);
Response exchange(unsigned short port, const std::string& request, bool head = false,
                  const std::function<void()>& sent = {});

// Sends raw bytes and returns what the server answered until it closed (or until
// `waitSeconds` passed without a byte). `closed` tells whether the server closed.
std::string sendRaw(unsigned short port, const std::string& bytes, int waitSeconds = 5, bool* closed = nullptr);

}  // namespace kramo::test
