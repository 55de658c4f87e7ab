#pragma once
// The request and reply as the handler sees them: plain records, so that only the
// HTTP server itself has to include the HTTP library.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kramo {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  std::string target;  // as sent on the request line
  Headers headers;
  std::string body;
  bool bodyTooLarge = false;  // the body went past the reader's limit and was not read

  // The first value of a header (names compare without regard to letter case).
  std::string_view header(std::string_view name) const;
};

struct Reply {
  int status = 200;
  Headers headers;
  std::string body;
  // When set, the body is this view instead of `body` (embedded files are not copied).
  std::string_view view;
  bool useView = false;
  // Runs once the reply has been written (the quit route starts its task here).
  std::function<void()> after;

  void set(std::string_view name, std::string value);
  std::string_view get(std::string_view name) const;
  std::string_view content() const { return useView ? view : std::string_view(body); }
};

constexpr const char* kBodyTooLarge = "http: request body too large";

}  // namespace kramo
