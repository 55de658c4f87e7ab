// The only unit that includes Boost.Beast: keeps its templates out of the rest.
#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "log.h"
#include "reply.h"
#include "spare_buffer.h"

namespace kramo {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

struct Shared {
  HttpServer::Handler handler;
  HttpServer::Offload offload;
  HttpServer::Admit admit;
  ServerLimits limits;
};

// A reply the server makes itself, before any handler runs (a request it cannot
// read); it carries the security headers like every other reply.
Reply plainReply(int status, const std::string& text) {
  Reply r;
  setSecurityHeaders(r);
  plainError(r, status, text);
  return r;
}

// The method, target and header fields of a request (the body is taken separately).
template <class Message>
Request toRequest(const Message& msg) {
  Request req;
  req.method = std::string(msg.method_string());
  req.target = std::string(msg.target());
  for (const auto& f : msg) req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
  return req;
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<Shared> shared)
      : stream_(std::move(socket)), shared_(std::move(shared)) {}

  void run() { readHeader(); }

 private:
  void waitForNext() {
    if (buffer_.size() > 0) return readHeader();
    // Idle keep-alive: wait for the first byte of the next request.
    stream_.expires_after(std::chrono::seconds(shared_->limits.idleSeconds));
    stream_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t n) {
      if (ec) return self->closeNow();
      self->buffer_.commit(n);
      self->readHeader();
    });
  }

  void readHeader() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(shared_->limits.headerBytes));
    // Checked below, so that the reply can say why. (Not boost::none: this Beast
    // compares a Content-Length against an empty limit as if it were exceeded.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    deadline_ = Clock::now() + std::chrono::seconds(shared_->limits.requestSeconds);
    stream_.expires_after(std::chrono::seconds(shared_->limits.headerSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    if (ec == http::error::header_limit) return writeFatal(plainReply(431, "431 Request Header Fields Too Large"));
    if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
        ec == net::error::connection_reset || ec == net::error::operation_aborted)
      return closeNow();
    if (ec) return writeFatal(plainReply(400, "400 Bad Request"));

    auto& req = parser_->get();
    if (parser_->is_done()) return dispatch();
    // A request the gate refuses is answered without reading its body: without the
    // token nobody can make the host take in a large body per connection.
    std::optional<size_t> limit = shared_->admit(toRequest(req));
    if (!limit) {
      bodyUnread_ = true;
      return dispatch();
    }
    auto length = parser_->content_length();
    if (length && *length > *limit) {
      tooLarge_ = true;
      return dispatch();
    }
    parser_->body_limit(*limit);
    // A body of known length (what a browser sends) is read straight from the socket
    // into a buffer of its size; others (chunked) through the parser.
    bool direct = length && !parser_->chunked();
    stream_.expires_at(deadline_);
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      net::async_write(stream_, net::buffer(kContinue, sizeof kContinue - 1),
                       [self = shared_from_this(), direct](beast::error_code wec, size_t) {
                         if (wec) return self->closeNow();
                         direct ? self->readBodyDirect() : self->readBody();
                       });
      return;
    }
    direct ? readBodyDirect() : readBody();
  }

  // Reads a body of the header's length into the message's body without the parser:
  // through the parser every byte would be read into the connection's buffer first
  // and copied from there, into a body that is zero-filled before each copy.
  void readBodyDirect() {
    std::string& body = parser_->get().body();
    size_t length = static_cast<size_t>(*parser_->content_length());
    body = spare::take(length);
    // What came in with the header belongs to the body (at most its length: the rest
    // is the next request's).
    size_t early = std::min(buffer_.size(), length);
    net::buffer_copy(net::buffer(body.data(), early), buffer_.data());
    buffer_.consume(early);
    stream_.expires_at(deadline_);
    net::async_read(stream_, net::buffer(body.data() + early, length - early),
                    [self = shared_from_this()](beast::error_code ec, size_t) {
                      if (ec) return self->closeNow();
                      self->dispatch();
                    });
  }

  void readBody() {
    // Beast reads at most the buffer's free capacity per call; a buffer sized for
    // the header would take a large body in thousands of tiny reads.
    buffer_.reserve(1 << 16);
    stream_.expires_at(deadline_);
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec == http::error::body_limit) {
        self->tooLarge_ = true;
      } else if (ec) {
        return self->closeNow();
      }
      self->dispatch();
    });
  }

  void dispatch() {
    stream_.expires_never();
    auto& msg = parser_->get();
    Request req = toRequest(msg);
    req.bodyTooLarge = tooLarge_;
    if (!tooLarge_ && !bodyUnread_) req.body = std::move(msg.body());
    keepAlive_ = msg.keep_alive() && !tooLarge_ && !bodyUnread_;
    version_ = msg.version();
    isHead_ = msg.method() == http::verb::head;
    parser_.reset();

    bool offload = shared_->offload(req);
    auto run = [self = shared_from_this(), req = std::move(req)]() mutable {
      Reply reply;
      try {
        reply = self->shared_->handler(req);
      } catch (const std::exception& e) {
        log::line(std::string("http: panic serving request: ") + e.what());
        net::post(self->stream_.get_executor(), [self] { self->closeNow(); });
        return;
      }
      spare::give(std::move(req.body));
      net::post(self->stream_.get_executor(),
                [self, reply = std::move(reply)]() mutable { self->write(std::move(reply)); });
    };
    if (offload) {
      std::thread(std::move(run)).detach();
    } else {
      run();
    }
  }

  void writeFatal(Reply reply) {
    keepAlive_ = false;
    version_ = 11;
    isHead_ = false;
    write(std::move(reply));
  }

  void write(Reply reply) {
    reply_ = std::move(reply);
    auto content = reply_.content();
    auto& res = response_.emplace(static_cast<http::status>(reply_.status), version_);
    for (const auto& [k, v] : reply_.headers) res.set(k, v);
    bool noBody = reply_.status == 304 || reply_.status == 204 || (reply_.status >= 100 && reply_.status < 200);
    if (!noBody) res.content_length(content.size());
    // HEAD: the headers (Content-Length included) without the body.
    if (!isHead_ && !noBody) res.body() = http::span_body<const char>::value_type(content.data(), content.size());
    res.keep_alive(keepAlive_);
    stream_.expires_after(std::chrono::seconds(shared_->limits.writeSeconds));
    serializer_.emplace(res);
    http::async_write(stream_, *serializer_, [self = shared_from_this()](beast::error_code ec, size_t) {
      self->serializer_.reset();
      self->response_.reset();
      if (self->reply_.after) self->reply_.after();
      self->reply_ = Reply();
      if (ec) return self->closeNow();
      if (!self->keepAlive_) return self->lingerClose();
      self->tooLarge_ = false;
      self->bodyUnread_ = false;
      self->waitForNext();
    });
  }

  // Ends the connection after a reply while the client may still be sending (a body
  // that was refused unread): stop writing, read and drop what still arrives, then
  // close. Closing with unread input would reset the connection and could destroy
  // the reply before the client reads it.
  void lingerClose() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(std::chrono::seconds(10));
    drain();
  }

  void drain() {
    buffer_.consume(buffer_.size());
    stream_.async_read_some(buffer_.prepare(65536), [self = shared_from_this()](beast::error_code ec, size_t n) {
      if (ec) {
        beast::error_code ignored;
        self->stream_.socket().close(ignored);
        return;
      }
      self->buffer_.commit(n);
      self->drain();
    });
  }

  void closeNow() {
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.socket().close(ec);
  }

  beast::tcp_stream stream_;
  std::shared_ptr<Shared> shared_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::span_body<const char>>> response_;
  std::optional<http::response_serializer<http::span_body<const char>>> serializer_;
  Reply reply_;
  Clock::time_point deadline_;
  bool tooLarge_ = false;    // the body went past the limit and was not read
  bool bodyUnread_ = false;  // refused by the gate before its body was read
  bool keepAlive_ = false;
  bool isHead_ = false;
  unsigned version_ = 11;
};

class BeastServer final : public HttpServer {
 public:
  BeastServer() : acceptor_(io_) {}

  Error bind(int64_t port) {
    if (port < 0 || port > 65535) return "listen tcp: address " + std::to_string(port) + ": invalid port";
    beast::error_code ec;
    tcp::endpoint ep(net::ip::make_address_v4("127.0.0.1"), static_cast<uint16_t>(port));
    auto fail = [&](const char* what) -> Error {
      return "listen tcp 127.0.0.1:" + std::to_string(port) + ": " + what + ": " + ec.message();
    };
    acceptor_.open(ep.protocol(), ec);
    if (ec) return fail("socket");
#ifndef _WIN32
    // Lets a restart bind while old connections linger in TIME_WAIT. (On Windows the
    // same option would let a second listener share the port, so it is left off.)
    acceptor_.set_option(net::socket_base::reuse_address(true), ec);
#endif
    acceptor_.bind(ep, ec);
    if (ec) return fail("bind");
    acceptor_.listen(net::socket_base::max_listen_connections, ec);
    if (ec) return fail("listen");
    return std::nullopt;
  }

  uint16_t port() const override { return acceptor_.local_endpoint().port(); }

  void start(Handler handler, Offload offload, Admit admit, ServerLimits limits) override {
    shared_ = std::make_shared<Shared>(Shared{std::move(handler), std::move(offload), std::move(admit), limits});
    accept();
    thread_ = std::thread([this] {
      for (;;) {
        try {
          io_.run();
          return;
        } catch (const std::exception& e) {
          log::line(std::string("http: serving stopped: ") + e.what());
        }
      }
    });
  }

  void close() override {
    net::post(io_, [this] {
      beast::error_code ec;
      acceptor_.close(ec);
      io_.stop();
    });
  }

  ~BeastServer() override {
    close();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void accept() {
    acceptor_.async_accept(net::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
      if (ec) {
        // Out of descriptors or memory, the next accept fails the same way at once:
        // wait before retrying, longer each time, instead of spinning and filling the
        // log with one line per failure.
        retryDelay_ = retryDelay_.count() ? std::min(retryDelay_ * 2, std::chrono::milliseconds(1000))
                                          : std::chrono::milliseconds(5);
        log::line("http: Accept error: " + ec.message() + "; retrying in " + std::to_string(retryDelay_.count()) +
                  "ms");
        retry_.expires_after(retryDelay_);
        retry_.async_wait([this](beast::error_code wec) {
          if (!wec) accept();
        });
        return;
      }
      retryDelay_ = {};
      // Replies go out in more than one write; Nagle's algorithm would hold the last
      // one back until the client's delayed acknowledgement.
      beast::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Session>(std::move(socket), shared_)->run();
      accept();
    });
  }

  net::io_context io_{1};
  tcp::acceptor acceptor_;
  net::steady_timer retry_{io_};
  std::chrono::milliseconds retryDelay_{0};
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace

Error HttpServer::listen(int64_t port, std::unique_ptr<HttpServer>& out) {
  auto server = std::make_unique<BeastServer>();
  if (auto e = server->bind(port)) return e;
  out = std::move(server);
  return std::nullopt;
}

}  // namespace kramo
