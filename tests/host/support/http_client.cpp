/*
 * Builds HTTP/1.1 requests with Boost.Beast and exchanges each one over its own fresh loopback
 * connection, turning any failure into Response::error instead of throwing. send() first
 * serializes the whole request with requestBytes() and only then hands the bytes to exchange(),
 * which connects, writes, runs the optional callback and parses the complete reply. sendRaw()
 * skips HTTP framing entirely: it writes arbitrary bytes and collects whatever comes back until
 * the server closes or stays silent. No state is shared between calls, since each one creates its
 * own io_context and socket.
 */
#include "http_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace kramo::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// Both names are lowercased on every comparison, and the first match in received order wins, so a
// repeated header only ever yields its first value.
std::string Response::header(const std::string& name) const {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  };
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return {};
}

std::string requestBytes(unsigned short port, const Call& call) {
  http::request<http::string_body> req(http::string_to_verb(call.method), call.target, 11);
  // A method text Beast does not know, such as "BREW", parses to verb::unknown, so the raw text is
  // set back to keep it on the request line.
  if (req.method() == http::verb::unknown) req.method_string(call.method);
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [k, v] : call.headers) {
    // An empty Host value removes the default header entirely, so a test can send a request with
    // no Host; any other empty value is sent as an empty header.
    if (v.empty() && beast::iequals(k, "Host")) {
      req.erase(http::field::host);
      continue;
    }
    req.set(k, v);
  }
  // An empty POST still carries "Content-Length: 0", while an empty GET carries no length at all.
  if (!call.body.empty() || call.method == "POST") req.content_length(call.body.size());
  std::ostringstream head;
  // Only the header block is serialized here, and the body is appended afterwards untouched.
  head << req.base();
  return head.str() + call.body;
}

Response exchange(unsigned short port, const std::string& request, bool head, const std::function<void()>& sent) {
  Response out;
  try {
    net::io_context io;
    beast::tcp_stream stream(io);
    // One 60-second deadline covers connect, write and read together; when it expires Beast
    // throws, and the catch below records the error.
    stream.expires_after(std::chrono::seconds(60));
    stream.connect(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port));
    stream.socket().set_option(tcp::no_delay(true));
    net::write(stream, net::buffer(request));
    if (sent) sent();
    beast::flat_buffer buffer;
    buffer.reserve(1 << 16);  // else large replies arrive in tiny reads
    http::response_parser<http::string_body> parser;
    // The default parser limit would reject large replies, so the cap is lifted completely.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    // A HEAD reply may announce a Content-Length without sending a body, so skipping stops the
    // read from waiting for bytes that never come.
    if (head) parser.skip(true);
    http::read(stream, buffer, parser);
    auto& res = parser.get();
    out.status = static_cast<int>(res.result_int());
    for (const auto& f : res) out.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    out.body = std::move(res.body());
    beast::error_code ec;
    // Shutdown errors land in ec and are ignored, because the response has already been read in
    // full.
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
  } catch (const std::exception& e) {
    // A failure before the read completes leaves status at 0, which lets callers tell it apart
    // from any real HTTP status.
    out.error = e.what();
  }
  return out;
}

Response send(unsigned short port, const Call& call, const std::function<void()>& sent) {
  // Connected only once the request is ready: copying a large body takes seconds on
  // a busy machine, and the host gives a new connection 5 seconds for its header.
  std::string request;
  try {
    request = requestBytes(port, call);
  } catch (const std::exception& e) {
    Response out;
    out.error = e.what();
    return out;
  }
  return exchange(port, request, call.method == "HEAD", sent);
}

std::string sendRaw(unsigned short port, const std::string& bytes, int waitSeconds, bool* closed) {
  std::string got;
  if (closed) *closed = false;
  try {
    net::io_context io;
    tcp::socket socket(io);
    socket.connect(tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port));
    net::write(socket, net::buffer(bytes));
    // SO_RCVTIMEO makes a blocking read_some fail after waitSeconds without data, and that error
    // ends the loop with closed left false.
    timeval tv{waitSeconds, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[4096];
    for (;;) {
      beast::error_code ec;
      size_t n = socket.read_some(net::buffer(buf), ec);
      got.append(buf, n);
      // Bytes from the final read are appended before this check, so data that arrives together
      // with the close is kept.
      if (ec == net::error::eof || ec == net::error::connection_reset) {
        if (closed) *closed = true;
        break;
      }
      if (ec) break;
    }
  } catch (const std::exception&) {
  }
  return got;
}

}  // namespace kramo::test
