// What a host killed while writing leaves in the workspace folder goes at the next
// start, but never while another host serves the folder: it may be writing it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "host_process.h"

namespace kramo::test {
namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Leftovers, GoAtTheNextStartButNeverUnderARunningHost) {
  TempDir data;
  auto first = HostProcess::start(data.path());
  const std::vector<std::string> leftovers = {"workspace.json.1765700000000000001.tmp",
                                              "workspace.json.bak.1765700000000000002.tmp",
                                              "session.json.1765700000000000003.tmp", "Exports/.staging-a1B2c3"};
  ::mkdir((data / "Exports").c_str(), 0700);
  ::mkdir((data / "Exports/.staging-a1B2c3").c_str(), 0700);
  ::mkdir((data / "Exports/.staging-a1B2c3/Server").c_str(), 0700);
  writeFile(data / "Exports/.staging-a1B2c3/Server/CashShopProduct.txt", "partial");
  for (size_t i = 0; i < 3; ++i) writeFile(data / leftovers[i], "partial");
  // Files that only look alike stay.
  const std::vector<std::string> kept = {"workspace-before-restore-1765700000000000004.json", "notes.tmp",
                                         "workspace.json.bak", "Exports/2026-01-02_03-04-05.000000006_Kramo"};
  for (size_t i = 0; i < 3; ++i) writeFile(data / kept[i], "kept");
  ::mkdir((data / kept[3]).c_str(), 0700);

  // A second host on the folder while the first one runs leaves them alone.
  auto second = HostProcess::start(data.path());
  for (const auto& name : leftovers) EXPECT_TRUE(exists(data / name)) << name;
  for (auto* host : {second.get(), first.get()}) {
    ASSERT_EQ(host->call("POST", "api/quit").status, 200);
    EXPECT_EQ(host->waitExit(5), 0);
  }
  // Each stop is one line in the log, saying why.
  EXPECT_EQ(count(readFile(data / "studio.log"), " Host stopped: the application window asked it to quit\n"), 2u);

  auto third = HostProcess::start(data.path());
  for (const auto& name : leftovers) EXPECT_FALSE(exists(data / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(exists(data / name)) << name;
  EXPECT_EQ(count(readFile(data / "studio.log"),
                  " Removed 4 temporary files or folders left by a host that stopped while writing\n"),
            1u);
}

}  // namespace
}  // namespace kramo::test
