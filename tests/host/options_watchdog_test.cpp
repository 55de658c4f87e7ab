// Command-line parsing and the idle watchdog, driven by a scripted clock.
#include <gtest/gtest.h>

#include <deque>

#include "api_routes.h"
#include "options.h"
#include "watchdog.h"

namespace kramo {
namespace {

// Each case must parse to a Run outcome: "--" and the first non-option end the options, a flag
// that takes a value takes the next argument even when it begins with a dash, and in "--data=a=b"
// only the first "=" splits, giving "a=b".
TEST(Options, AcceptsEitherDashAndEitherValueForm) {
  struct Case {
    std::vector<std::string> args;
    bool noBrowser;
    std::string data;
    long long port;
  } cases[] = {
      {{}, false, "", 0},
      {{"-no-browser"}, true, "", 0},
      {{"--no-browser=false"}, false, "", 0},
      {{"-data", "/w s", "--port=8080"}, false, "/w s", 8080},
      {{"--data=a=b", "-port", "0", "-no-browser=true"}, true, "a=b", 0},
      {{"-data", "-x"}, false, "-x", 0},                  // a value may begin with a dash
      {{"-port", "7", "extra", "-bogus"}, false, "", 7},  // options end at the first non-option
      {{"--", "-bogus"}, false, "", 0},
  };
  for (const auto& c : cases) {
    ParseResult r = parseOptions(c.args);
    // An ASSERT, so a line that does not parse stops the test, with the parser's error printed,
    // instead of checking the fields of a result that is not Run.
    ASSERT_EQ(r.outcome, ParseOutcome::Run) << r.error;
    EXPECT_EQ(r.options.noBrowser, c.noBrowser);
    EXPECT_EQ(r.options.data, c.data);
    EXPECT_EQ(r.options.port, c.port);
  }
}

TEST(Options, HelpAndMalformedLines) {
  // Help is recognised with one or two dashes, by the short and the long name.
  for (const char* h : {"-h", "-help", "--help", "--h"}) EXPECT_EQ(parseOptions({h}).outcome, ParseOutcome::Help) << h;
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-nope"}, "flag provided but not defined: -nope"},
      {{"-port"}, "flag needs an argument: -port"},
      {{"-port", "abc"}, "invalid value \"abc\" for flag -port: parse error"},
      {{"-port="}, "invalid value \"\" for flag -port: parse error"},
      {{"-port=99999999999999999999"}, "invalid value \"99999999999999999999\" for flag -port: value out of range"},
      {{"-no-browser=maybe"}, "invalid boolean value \"maybe\" for -no-browser: parse error"},
      {{"---data", "x"}, "bad flag syntax: ---data"},
  };
  for (const auto& c : cases) {
    ParseResult r = parseOptions(c.args);
    // The error text is compared whole, so any change of wording in the parser shows up here.
    EXPECT_EQ(r.outcome, ParseOutcome::Malformed);
    EXPECT_EQ(r.error, c.error);
  }
  // Only each option's description is looked for in the usage text, not its layout.
  std::string usage = usageText("kramo-studio");
  for (const char* text : {"Do not launch the UI (for local tests)", "Optional workspace directory",
                           "Loopback port, 0 chooses a free port"})
    EXPECT_NE(usage.find(text), std::string::npos) << text;
}

// Ticks at scripted Unix times; a time of -1 stands for the quit signal closing.
class ScriptedClock final : public WatchdogClock {
 public:
  explicit ScriptedClock(std::deque<int64_t> script) : ticks_(std::move(script)) {}
  // Returns false while the script is empty or starts with a negative time; that entry is never
  // popped, so every later call also returns false. Otherwise the clock moves to the next scripted
  // time, consumes it and counts the tick.
  bool nextTick() override {
    if (ticks_.empty() || ticks_.front() < 0) return false;
    now_ = ticks_.front();
    ticks_.pop_front();
    ++ticks;
    return true;
  }
  int64_t nowSeconds() override { return now_; }
  // Counts only the ticks that returned true.
  int ticks = 0;

 private:
  std::deque<int64_t> ticks_;
  int64_t now_ = 0;
};

TEST(Watchdog, StopsAtTheFirstTickMoreThan300SecondsAfterTheLastRequest) {
  std::atomic<int64_t> last{1000};
  ScriptedClock clock({1030, 1270, 1300, 1330, 1360});
  // With last at 1000: 1030 is 30 s idle, 1270 is 270 s, 1300 is 300 s (not more than 300), and
  // 1330 is 330 s, which stops, so 1360 is never read.
  EXPECT_EQ(runWatchdog(clock, last), StopReason::Idle);
  EXPECT_EQ(clock.ticks, 4);  // 1300 is exactly 300: still running; 1330 stops

  // Requests in between move `last` forward and keep the host up.
  std::atomic<int64_t> busy{1000};
  // Each tick adds 30 s. For the first 20 ticks, last is set 10 s behind the tick, and the clock
  // ends at tick 40. Tick 20 is at 1600 with last at 1590; tick 29 at 1870 is 280 s idle; tick 30
  // at 1900 is 310 s idle and stops.
  struct Busy final : WatchdogClock {
    std::atomic<int64_t>& last;
    int64_t now = 1000;
    int count = 0;
    explicit Busy(std::atomic<int64_t>& l) : last(l) {}
    bool nextTick() override {
      now += 30;
      if (++count <= 20) last = now - 10;  // a heartbeat 10 s before each tick
      return count < 40;
    }
    int64_t nowSeconds() override { return now; }
  } busyClock(busy);
  EXPECT_EQ(runWatchdog(busyClock, busy), StopReason::Idle);
  EXPECT_EQ(busyClock.count, 30);  // last heartbeat 10 s before tick 20; 310 s idle at tick 30
}

TEST(Watchdog, QuitEndsTheWaitAndClosesOnce) {
  std::atomic<int64_t> last{0};
  // The third tick meets -1, so nextTick returns false and the watchdog reports Quit rather than
  // Idle.
  ScriptedClock clock({10, 20, -1});
  EXPECT_EQ(runWatchdog(clock, last), StopReason::Quit);

  QuitSignal quit;
  // While the signal is open, waitUntil times out and returns false. Closing it twice is allowed,
  // and once it is closed the hour-long wait returns true at once.
  EXPECT_FALSE(quit.waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
  quit.close();
  quit.close();
  EXPECT_TRUE(quit.closed());
  EXPECT_TRUE(quit.waitUntil(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  std::atomic<int64_t> now{unixSeconds()};
  SystemWatchdogClock system(quit, now);
  EXPECT_FALSE(system.nextTick());  // returns at once once quit is closed
}

TEST(Watchdog, OnlyRequestsPastTheGateCountAsActivity) {
  Host host;
  host.host = "127.0.0.1:4000";
  host.token = std::string(64, 'a');
  std::string prefix = "/s/" + host.token + "/";
  Headers own{{"Host", host.host}};
  auto with = [&](std::string name, std::string value) {
    Headers h = own;
    h.emplace_back(std::move(name), std::move(value));
    return h;
  };
  struct Case {
    const char* what;
    std::string target;
    Headers headers;
    int status;
    bool counts;
  } cases[] = {
      {"wrong Host", prefix + "api/heartbeat", {{"Host", "localhost:4000"}}, 404, false},
      {"wrong token", "/s/" + std::string(64, 'b') + "/api/heartbeat", own, 404, false},
      {"broken escape", prefix + "%zz", own, 400, false},
      {"foreign Origin", prefix + "api/heartbeat", with("Origin", "null"), 403, false},
      {"cross-site", prefix + "api/heartbeat", with("Sec-Fetch-Site", "cross-site"), 403, false},
      {"heartbeat", prefix + "api/heartbeat", own, 200, true},
      {"method rule", prefix + "api/autosave", own, 405, true},
      {"no such file", prefix + "nothing.txt", own, 404, true},
  };
  for (const auto& c : cases) {
    // last is reset to 1 before each case, so any other value afterwards means the request counted
    // as activity.
    host.last.store(1);
    Request req;
    req.method = "GET";
    req.target = c.target;
    req.headers = c.headers;
    // handleRequest is called directly, with no socket. Refusals by Host, token, escape, Origin or
    // Sec-Fetch-Site leave last alone, while requests past the gate count even when the answer is
    // 405 or 404.
    EXPECT_EQ(handleRequest(host, req).status, c.status) << c.what;
    EXPECT_EQ(host.last.load() != 1, c.counts) << c.what;
  }
}

// API calls (which may wait for the workspace lock or the disk) get a thread of
// their own; an escaped path must be recognised as the gate decodes it.
TEST(Serving, ApiCallsAreRecognisedOnTheDecodedPath) {
  std::string prefix = "/s/" + std::string(64, 'a') + "/";
  struct Case {
    std::string target;
    bool api;
  } cases[] = {
      {prefix + "api/export", true},
      {prefix + "%61pi/export", true},
      {prefix + "api%2Fexport", true},
      {prefix + "app.mjs", false},
      {prefix + "%zz", false},
  };
  // %61 decodes to 'a' and %2F to '/', so both are API targets; a broken escape is not.
  for (const auto& c : cases) {
    Request req;
    req.method = "POST";
    req.target = c.target;
    EXPECT_EQ(isApiRequest(req), c.api) << c.target;
  }
}

}  // namespace
}  // namespace kramo
