// The process as a whole: crashes in the middle of saves, a full disk, the second
// start, start-up failures and the quit route.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include "host_process.h"
#include "workspace_store.h"

namespace kramo::test {
namespace {

std::string save(int64_t revision, const std::string& p) {
  return "{\"revision\":" + std::to_string(revision) + ",\"project\":" + p + "}";
}

int64_t revisionOf(const Response& init) {
  size_t at = init.body.find("\"revision\":");
  return std::stoll(init.body.substr(at + 11));
}

// What a crash may leave: each of the two files, when present, is complete; once a
// save was acknowledged the workspace file is there, at that revision or a later one.
void expectIntactFile(const std::string& path, int64_t acknowledged) {
  if (acknowledged > 0) {
    ASSERT_TRUE(exists(path)) << path << " is gone after revision " << acknowledged << " was saved";
  }
  if (!exists(path)) return;
  std::string text = readFile(path);
  int64_t revision = 0;
  std::string_view p;
  Error e = decodeState(text, revision, p);
  ASSERT_FALSE(e.has_value()) << path << ": " << *e;
  Error v = validProject(p);
  ASSERT_FALSE(v.has_value()) << path << ": " << *v;
  EXPECT_GE(revision, acknowledged) << path;
}

TEST(CrashSafety, KillDuringAutosaveNeverLeavesAHalfWrittenFile) {
  TempDir data;
  std::mt19937 rng(12345);
  // Large enough that a save takes a while, so kills land inside writes.
  std::string filler(50000, 'x');
  int roundsWithSaves = 0, totalSaves = 0;
  int64_t acknowledged = 0;  // the last revision a reply confirmed
  for (int round = 0; round < 50; ++round) {
    auto host = HostProcess::start(data.path());
    int64_t revision = revisionOf(host->call("GET", "api/init"));
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread client([&] {
      while (!stop) {
        Response r = host->call("POST", "api/autosave",
                                save(revision, project("\"round\":" + std::to_string(round) + ",\"f\":\"" + filler + "\"")));
        if (r.status != 200) break;
        acknowledged = ++revision;
        ++saves;
      }
    });
    // Let 0 to 2 saves complete, then kill at a random point of the next one.
    int completed = std::uniform_int_distribution<int>(0, 2)(rng);
    for (int i = 0; i < 1000 && saves < completed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(rng)));
    host->kill(SIGKILL);
    host->waitExit(5);
    stop = true;
    client.join();
    roundsWithSaves += saves > 0;
    totalSaves += saves;
    expectIntactFile(data / "workspace.json", acknowledged);
    expectIntactFile(data / "workspace.json.bak", acknowledged > 1 ? acknowledged - 1 : 0);
  }
  EXPECT_GE(roundsWithSaves, 25) << totalSaves << " saves in all";
  // The next start reads whatever survived.
  auto host = HostProcess::start(data.path());
  EXPECT_NE(host->call("GET", "api/init").body.find("\"stateError\":\"\""), std::string::npos);
}

TEST(DiskFull, FailedWritesLeaveTheWorkspaceBackupAndExportsUntouched) {
  TempDir data;
  auto host = HostProcess::start(data.path(), {}, 200000);
  ASSERT_EQ(host->call("POST", "api/autosave", save(0, project("\"n\":1"))).status, 200);
  ASSERT_EQ(host->call("POST", "api/autosave", save(1, project("\"n\":2"))).status, 200);
  std::string five = R"({"CashShopProduct.txt":"YQ==","CashShopPackage.txt":"","IBSProduct.txt":"","IBSPackage.txt":"","IBSCategory.txt":""})";
  ASSERT_EQ(host->call("POST", "api/export", "{\"files\":" + five + ",\"project\":" + project() + ",\"name\":\"a\"}").status, 200);
  auto exportsBefore = listDir(data / "Exports");
  ASSERT_EQ(exportsBefore.size(), 1u);
  std::string firstExport = data / ("Exports/" + exportsBefore[0]);
  auto exportFiles = listDir(firstExport);
  std::string ws = readFile(data / "workspace.json"), bak = readFile(data / "workspace.json.bak");

  std::string big(300000, 'z');
  Response r = host->call("POST", "api/autosave", save(2, project("\"big\":\"" + big + "\"")));
  EXPECT_EQ(r.status, 500);
  EXPECT_NE(r.body.find("File too large"), std::string::npos) << r.body;

  std::string bigB64(400000, 'A');
  std::string bigFiles = R"({"CashShopProduct.txt":")" + bigB64 +
                         R"(","CashShopPackage.txt":"","IBSProduct.txt":"","IBSPackage.txt":"","IBSCategory.txt":""})";
  Response e = host->call("POST", "api/export", "{\"files\":" + bigFiles + ",\"project\":" + project() + ",\"name\":\"b\"}");
  EXPECT_EQ(e.status, 500);
  EXPECT_NE(e.body.find("File too large"), std::string::npos) << e.body;

  EXPECT_EQ(readFile(data / "workspace.json"), ws);
  EXPECT_EQ(readFile(data / "workspace.json.bak"), bak);
  EXPECT_EQ(listDir(data.path()), (std::vector<std::string>{"Exports", "session.json", "studio.lock", "studio.log",
                                                            "workspace.json", "workspace.json.bak"}));
  EXPECT_EQ(listDir(data / "Exports"), exportsBefore);
  EXPECT_EQ(listDir(firstExport), exportFiles);
  // The host is still serving and saves again once the project fits.
  EXPECT_EQ(host->call("POST", "api/autosave", save(2, project("\"n\":3"))).status, 200);
}

TEST(Descriptors, RunningOutSlowsAcceptingDownAndServingResumes) {
  TempDir data;
  auto host = HostProcess::start(Launch{{"-no-browser", "-port", "0", "-data", data.path()}, "", -1, 32});
  // More connections than the host has descriptors left; the rest wait in the backlog
  // and each accept of them fails until descriptors are free again.
  std::vector<int> held;
  for (int i = 0; i < 64; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(host->port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    held.push_back(fd);
  }
  usleep(500000);
  std::string log = readFile(data / "studio.log");
  size_t lines = static_cast<size_t>(std::count(log.begin(), log.end(), '\n'));
  EXPECT_GT(lines, 0u);
  EXPECT_LT(lines, 20u) << "the failing accept is retried without pause";
  for (int fd : held) ::close(fd);
  EXPECT_EQ(host->call("GET", "api/heartbeat").status, 200);
}

TEST(DeepNesting, IsRefusedWithinTheStackOfASmallRequestThread) {
  TempDir data;
  Launch launch;
  launch.args = {"-no-browser", "-port", "0", "-data", data.path()};
  launch.stackLimit = 1 << 20;  // what a Windows thread gets by default
  auto host = HostProcess::start(launch);
  // Nested as deep as the reader allows: stored, loaded and sent back again.
  std::string deep = std::string(997, '[') + std::string(997, ']');
  Response r = host->call("POST", "api/autosave", save(0, project("\"d\":" + deep)));
  ASSERT_EQ(r.status, 200) << r.body;
  r = host->call("GET", "api/init");
  EXPECT_NE(r.body.find(deep), std::string::npos);

  std::string tooDeep(200000, '[');
  for (const char* route : {"api/autosave", "api/export"}) {
    r = host->call("POST", route, "{\"project\":" + tooDeep);
    EXPECT_EQ(r.status, 400) << route;
    EXPECT_EQ(r.body, "{\"error\":\"exceeded max depth\"}\n") << route;
  }
  EXPECT_EQ(host->call("GET", "api/heartbeat").status, 200);
}

TEST(SecondStart, OpensTheRunningInstanceAndEndsWritingNothing) {
  TempDir tools, data;
  std::string bin = makeFakeTools(tools);
  auto first = HostProcess::spawn({{"-port", "0", "-data", data.path()}, bin});
  std::string session = data / "session.json";
  for (int i = 0; i < 500 && !exists(session); ++i) usleep(10000);
  ASSERT_TRUE(exists(session));
  std::string sessionText = readFile(session);
  std::string url = sessionText.substr(8, sessionText.size() - 10);
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);
  struct stat before {};
  ::stat(session.c_str(), &before);
  auto namesBefore = listDir(data.path());

  auto second = HostProcess::spawn({{"--port=0", "--data", data.path()}, bin});
  EXPECT_EQ(second->waitExit(5), 0);
  EXPECT_EQ(second->output(), "");
  EXPECT_EQ(second->errors(), "");
  struct stat after {};
  ::stat(session.c_str(), &after);
  EXPECT_EQ(readFile(session), sessionText);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(listDir(data.path()), namesBefore);
  EXPECT_TRUE(first->running());

  // Both starts opened the same window; the second on the first one's URL.
  std::string window = "chromium\n--app=" + url + "\n--user-data-dir=" + data.path() + "/Browser\n--no-first-run\n" +
                       "--window-size=1500,940\n--\n";
  std::string calls;
  for (int i = 0; i < 300 && calls.size() < 2 * window.size(); ++i) {
    usleep(10000);
    calls = readFile(bin + "/calls.log");
  }
  EXPECT_EQ(calls, window + window);

  // Only a session URL that begins with "http://127.0.0.1:" is opened, even one of just
  // those 17 characters. The refused ones go first: the last start's window then shows
  // that none of them opened anything.
  for (const char* stale : {"http://127.0.0.1", "http://localhost:1/", "https://127.0.0.1:1/", "http://127.0.0.1:"}) {
    writeFile(session, std::string("{\"url\":\"") + stale + "\"}");
    auto again = HostProcess::spawn({{"-data", data.path()}, bin});
    EXPECT_EQ(again->waitExit(5), 0) << stale;
  }
  std::string bare = "chromium\n--app=http://127.0.0.1:\n--user-data-dir=" + data.path() +
                     "/Browser\n--no-first-run\n--window-size=1500,940\n--\n";
  for (int i = 0; i < 300 && calls.size() < 2 * window.size() + bare.size(); ++i) {
    usleep(10000);
    calls = readFile(bin + "/calls.log");
  }
  EXPECT_EQ(calls, window + window + bare);

  // The same folder spelt differently is another workspace as far as the lock goes.
  auto other = HostProcess::spawn({{"-port", "0", "-data", data.path() + "/"}, bin});
  EXPECT_EQ(other->waitExit(0.5), -1);
}

TEST(StartUp, FailuresAndCommandLine) {
  TempDir data;
  // A port in use: the error goes to the error box (standard error here), exit 0, no session.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::string port = std::to_string(ntohs(addr.sin_port));
  auto busy = HostProcess::spawn({{"-no-browser", "-port", port, "-data", data.path()}, ""});
  EXPECT_EQ(busy->waitExit(5), 0);
  EXPECT_NE(busy->errors().find("Address already in use"), std::string::npos) << busy->errors();
  EXPECT_FALSE(exists(data / "session.json"));
  ::close(fd);

  // The workspace folder cannot be made (a file is in the way).
  writeFile(data / "file", "x");
  auto noDir = HostProcess::spawn({{"-no-browser", "-data", data / "file/sub"}, ""});
  EXPECT_EQ(noDir->waitExit(5), 0);
  EXPECT_NE(noDir->errors().find("Not a directory"), std::string::npos);

  auto help = HostProcess::spawn({{"-help"}, ""});
  EXPECT_EQ(help->waitExit(5), 0);
  EXPECT_NE(help->output().find("Loopback port, 0 chooses a free port"), std::string::npos);
  auto bad = HostProcess::spawn({{"-bogus"}, ""});
  EXPECT_EQ(bad->waitExit(5), 2);
  EXPECT_NE(bad->errors().find("flag provided but not defined: -bogus"), std::string::npos);
  EXPECT_NE(bad->errors().find("Optional workspace directory"), std::string::npos);
}

TEST(Quit, RepliesThenStopsOnce) {
  TempDir data;
  auto host = HostProcess::start(data.path());
  EXPECT_EQ(host->call("POST", "api/quit").body, "{\"ok\":true}\n");
  EXPECT_EQ(host->call("POST", "api/quit").body, "{\"ok\":true}\n");  // within the 300 ms
  EXPECT_EQ(host->waitExit(5), 0);
  EXPECT_TRUE(exists(data / "session.json"));
}

}  // namespace
}  // namespace kramo::test
