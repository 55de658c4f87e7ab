#pragma once
// The loopback HTTP/1.1 server: one listener on 127.0.0.1, one session per
// connection, with the host's time limits and header limit. Requests are handed to
// one handler; those the `offload` test picks (API calls, which may wait for the
// workspace lock or the disk) run on a thread of their own so they never hold up
// other connections.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "error.h"
#include "http_types.h"

namespace kramo {

struct ServerLimits {
  int headerSeconds = 5;     // to read the request header
  int requestSeconds = 60;   // to read the whole request
  int writeSeconds = 90;     // to write the reply
  int idleSeconds = 90;      // between requests on a kept-alive connection
  size_t headerBytes = 16384;
};

class HttpServer {
 public:
  // May reuse the request's body for its own work (a save builds the stored file in it).
  using Handler = std::function<Reply(Request&)>;
  using Offload = std::function<bool(const Request&)>;
  // Asked with the header alone (no body yet): the most body bytes the request may
  // carry, or none when it is going to be refused, so that its body is not read at all.
  using Admit = std::function<std::optional<size_t>(const Request&)>;

  // Listens on 127.0.0.1:port (0 lets the system choose).
  static Error listen(int64_t port, std::unique_ptr<HttpServer>& out);
  virtual ~HttpServer() = default;

  virtual uint16_t port() const = 0;
  // Starts serving on a background thread; returns at once.
  virtual void start(Handler handler, Offload offload, Admit admit, ServerLimits limits) = 0;
  // Closes the listener and stops serving at once.
  virtual void close() = 0;
};

}  // namespace kramo
