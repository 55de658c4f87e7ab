// Export folders over HTTP: contents, refusals, and the folder-opening routes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "digest.h"
#include "host_process.h"

namespace kramo::test {
namespace {

// The five game files every export requires. Their contents cover CRLF lines, a byte that is not
// valid UTF-8 and an empty file, so the checks below compare bytes exactly. A name starting with
// "Cash" lands under Server/, and every other name under Client/.
const std::map<std::string, std::string> kFiles = {
    {"CashShopProduct.txt", "// header\r\n1\t2\r\nend\r\n"},
    {"CashShopPackage.txt", "package\xff\x00 bytes"},
    {"IBSProduct.txt", "1@2@3\r\n"},
    {"IBSPackage.txt", ""},
    {"IBSCategory.txt", "10@WCoin C@200@201@10@1@1\r\n"},
};

// Builds the JSON "files" object, mapping each name to the base64 of its bytes. Names come in map
// key order, and an empty map gives "{}".
std::string filesJson(const std::map<std::string, std::string>& files) {
  std::string out = "{";
  for (const auto& [name, bytes] : files) {
    // A size above 1 means a member already follows the "{", so a comma is needed.
    if (out.size() > 1) out.push_back(',');
    out.append("\"").append(name).append("\":\"").append(b64(bytes)).append("\"");
  }
  out.push_back('}');
  return out;
}

// The name is pasted in unescaped, so callers pass names with no quote or backslash.
std::string body(const std::string& files, const std::string& p, const std::string& name) {
  return "{\"files\":" + files + ",\"project\":" + p + ",\"name\":\"" + name + "\"}";
}

// Each test gets its own fake tools folder and data folder, and the host is started with the tools
// folder so the folder-opening routes run the fake tool, which logs to calls.log. Members are
// destroyed in reverse order, so the host goes before the two TempDirs.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tools folder has to exist before the host starts, because the host is launched with it.
    tools = makeFakeTools(dir);
    host = HostProcess::start(data.path(), tools);
  }
  std::string exports() const { return data / "Exports"; }
  TempDir dir, data;
  std::string tools;
  std::unique_ptr<HostProcess> host;
};

TEST_F(Export, WritesOneVerifiedFolderPerExport) {
  // The project is stored exactly as sent, white space and all.
  std::string p = "{ \"format\": \"moravent-kramo\", \"version\": 1,\n \"products\": [], \"packages\": [], \"categories\": [], \"n\": 1.0 }";
  // The name "Shop (test)" must come back as the folder suffix "_Shop_test".
  Response r = host->call("POST", "api/export", body(filesJson(kFiles), p, "Shop (test)"));
  ASSERT_EQ(r.status, 200) << r.body;
  auto folders = listDir(exports());
  ASSERT_EQ(folders.size(), 1u);
  std::string folder = exports() + "/" + folders[0];
  EXPECT_EQ(r.body, "{\"path\":\"" + folder + "\"}\n");
  // YYYY-MM-DD_HH-MM-SS.NNNNNNNNN_Shop_test
  ASSERT_EQ(folders[0].size(), 29u + 10u);
  EXPECT_EQ(folders[0].substr(19, 1), ".");
  EXPECT_EQ(folders[0].substr(29), "_Shop_test");

  EXPECT_EQ(listDir(folder), (std::vector<std::string>{"Client", "DEPLOY_README.txt", "Project.mvkramo", "Server",
                                                       "manifest.json"}));
  EXPECT_EQ(readFile(folder + "/Project.mvkramo"), p);
  std::string manifest = readFile(folder + "/manifest.json");
  for (const auto& [name, bytes] : kFiles) {
    std::string rel = (name.rfind("Cash", 0) == 0 ? "Server/" : "Client/") + name;
    EXPECT_EQ(readFile(folder + "/" + rel), bytes) << rel;
    EXPECT_NE(manifest.find("\"" + rel + "\": \"" + sha256Hex(bytes) + "\""), std::string::npos) << rel;
  }
  EXPECT_NE(manifest.find("\"Project.mvkramo\": \"" + sha256Hex(p) + "\""), std::string::npos);
  // 26 bytes: the 22 characters "Moravent Kramo Studio ", the 3-byte UTF-8 em dash and a space.
  EXPECT_EQ(readFile(folder + "/DEPLOY_README.txt").substr(0, 26), "Moravent Kramo Studio \xE2\x80\x94 ");

  // A second export gets its own folder and leaves the first as it was.
  std::string before = readFile(folder + "/manifest.json");
  // A name of only spaces has nothing left after cleaning, so the suffix falls back to "_Kramo".
  ASSERT_EQ(host->call("POST", "api/export", body(filesJson(kFiles), p, "  ")).status, 200);
  folders = listDir(exports());
  ASSERT_EQ(folders.size(), 2u);
  // The timestamp leads each name, so the second export sorts after the first.
  EXPECT_EQ(folders[1].substr(29), "_Kramo");
  EXPECT_EQ(readFile(folder + "/manifest.json"), before);
}

// The export body with a "profile" member of the given JSON text.
std::string withProfile(const std::string& profile) {
  std::string out = body(filesJson(kFiles), project(), "x");
  // The body ends in "}", so the member goes just before it. For example, {…,"name":"x"} becomes
  // {…,"name":"x","profile":null}.
  out.insert(out.size() - 1, ",\"profile\":" + profile);
  return out;
}

TEST_F(Export, TheManifestNamesTheProfileSentOrTheDefault) {
  struct Case {
    std::string profile;  // JSON text of the member, empty for none
    std::string named;
  } cases[] = {
      {"", "MUDevs TXT 19/28 + IBS 17/27/7"},
      {"null", "MUDevs TXT 19/28 + IBS 17/27/7"},
      {"\"MUDevs TXT 19/27 + IBS 17/27/7\"", "MUDevs TXT 19/27 + IBS 17/27/7"},
      {"\"MUDevs TXT 19/28 + IBS 17/27/7\"", "MUDevs TXT 19/28 + IBS 17/27/7"},
  };
  for (const auto& c : cases) {
    Response r = host->call("POST", "api/export", c.profile.empty() ? body(filesJson(kFiles), project(), "x") : withProfile(c.profile));
    ASSERT_EQ(r.status, 200) << r.body;
    // The reply is {"path":"…"}\n. The 9 characters of {"path":" are dropped at the front and the
    // 3 of "}\n at the end.
    std::string folder = r.body.substr(9, r.body.size() - 9 - 3);
    std::string manifest = readFile(folder + "/manifest.json");
    // The profile must be the last member of the manifest, right before its closing brace.
    EXPECT_NE(manifest.find("\n  \"profile\": \"" + c.named + "\"\n}"), std::string::npos) << c.profile << manifest;
  }
}

TEST_F(Export, RefusalsLeaveNothingBehind) {
  auto four = kFiles;
  four.erase("IBSPackage.txt");
  auto six = kFiles;
  six["Extra.txt"] = "x";
  auto wrongCase = kFiles;
  wrongCase.erase("IBSCategory.txt");
  wrongCase["ibscategory.txt"] = "";
  std::string badB64 = filesJson(kFiles);
  // 18 is the length of "IBSPackage.txt":" with its quotes and colon. The '*' becomes the first
  // byte of that file's empty value, so decoding fails at input byte 0.
  badB64.replace(badB64.find("\"IBSPackage.txt\":\"") + 18, 0, "*");

  struct Case {
    std::string body;
    int status;
    std::string error;
  } cases[] = {
      {body(filesJson(four), project(), "x"), 500, "All five game files are required"},
      {body(filesJson(six), project(), "x"), 500, "All five game files are required"},
      {body(filesJson(wrongCase), project(), "x"), 500, "Unexpected file name: ibscategory.txt"},
      {body(badB64, project(), "x"), 500, "illegal base64 data at input byte 0"},
      {body(filesJson(kFiles), "{\"format\":\"moravent-kramo\",\"version\":1,\"products\":[]}", "x"), 500, "Incomplete project structure"},
      {"{\"files\":[],\"project\":{}}", 400, "json: cannot unmarshal array into field files of type map[string]string"},
      {body(filesJson(kFiles), project(), "x") + "{}", 400, "Unexpected data after JSON"},
      {withProfile("\"MUDevs TXT 19/29\""), 400, "Unknown file profile: MUDevs TXT 19/29"},
      {withProfile("27"), 400, "json: cannot unmarshal number 27 into field profile of type string"},
  };
  // Content errors give 500, while malformed JSON or an unknown profile gives 400. After every
  // case the Exports folder must still be empty or absent.
  for (const auto& c : cases) {
    Response r = host->call("POST", "api/export", c.body);
    EXPECT_EQ(r.status, c.status) << c.error;
    EXPECT_EQ(r.body, "{\"error\":\"" + c.error + "\"}\n");
    EXPECT_TRUE(listDir(exports()).empty()) << c.error;
  }
}

TEST_F(Export, ALongExportDoesNotHoldUpOtherRequests) {
  // Three 12 MiB files, about 48 MiB once base64-encoded, so the export takes long enough to
  // overlap a heartbeat.
  std::string big(12 * 1024 * 1024, 'x');
  std::string files = filesJson({{"CashShopProduct.txt", big}, {"CashShopPackage.txt", big}, {"IBSProduct.txt", big},
                                 {"IBSPackage.txt", ""}, {"IBSCategory.txt", ""}});
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> exportSent{false};
  Clock::time_point sentAt, doneAt;
  // sentAt and doneAt are written on this thread and read only after join.
  std::thread exporter([&] {
    Call call{"POST", host->prefix + "api/export", body(files, project(), "big"), {}};
    Response r = send(host->port, call, [&] {
      sentAt = Clock::now();
      exportSent = true;
    });
    doneAt = Clock::now();
    EXPECT_EQ(r.status, 200);
  });
  // While the export is being worked on, a heartbeat on another connection answers
  // at once instead of waiting for the export to finish.
  while (!exportSent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The extra 50 ms lets the host get into the export before the heartbeat goes out.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Response r = host->call("GET", "api/heartbeat");
  Clock::time_point heartbeatAt = Clock::now();
  exporter.join();
  EXPECT_EQ(r.status, 200);
  auto exportTook = doneAt - sentAt, heartbeatLead = doneAt - heartbeatAt;
  // The heartbeat must return with more than a third of the export's time still left. For example,
  // if the export runs 3 s from send to reply, the heartbeat must be back at least 1 s before the
  // export ends.
  EXPECT_GT(heartbeatLead, exportTook / 3)
      << "export " << std::chrono::duration<double>(exportTook).count() << " s, heartbeat "
      << std::chrono::duration<double>(heartbeatLead).count() << " s before its end";
}

TEST_F(Export, OpenFolderRoutesStartTheFileManager) {
  std::string log = tools + "/calls.log";
  // The open routes accept only POST.
  EXPECT_EQ(host->call("GET", "api/open-exports").status, 405);
  EXPECT_EQ(host->call("POST", "api/open-workspace").body, "{\"ok\":true}\n");
  // Before any export: the Exports folder itself, made if missing.
  EXPECT_EQ(host->call("POST", "api/open-exports").body, "{\"ok\":true}\n");
  EXPECT_TRUE(exists(exports()));
  Response r = host->call("POST", "api/export", body(filesJson(kFiles), project(), "Shop"));
  ASSERT_EQ(r.status, 200);
  // 12 = 9 characters of prefix plus 3 of suffix, as at the profile test.
  std::string folder = r.body.substr(9, r.body.size() - 12);
  EXPECT_EQ(host->call("POST", "api/open-exports").status, 200);

  // The tool runs detached, so the three calls may land in any order.
  std::vector<std::string> calls;
  // The log is polled every 10 ms for up to 3 s, until three records ending in "--\n" appear. The
  // list is rebuilt from the whole log on each pass.
  for (int i = 0; i < 300 && calls.size() < 3; ++i) {
    usleep(10000);
    calls.clear();
    std::string text = readFile(log);
    for (size_t at = 0, end; (end = text.find("--\n", at)) != std::string::npos; at = end + 3)
      calls.push_back(text.substr(at, end - at));
  }
  std::sort(calls.begin(), calls.end());
  // Each record is the tool name on one line and the path it was given on the next.
  std::vector<std::string> want{"xdg-open\n" + data.path() + "\n", "xdg-open\n" + exports() + "\n",
                                "xdg-open\n" + folder + "\n"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(calls, want);
}

TEST(ExportTools, MissingFileManagerIs500) {
  TempDir data;
  // Without the fake tools, the host has no xdg-open to run, so the open route fails with 500.
  auto host = HostProcess::start(data.path());  // PATH without xdg-open
  Response r = host->call("POST", "api/open-workspace");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, "{\"error\":\"exec: xdg-open: No such file or directory\"}\n");
}

}  // namespace
}  // namespace kramo::test
