// The Windows executable under Wine, end to end: serving, saving, restoring and
// exporting in a folder with non-ASCII letters in its name; the instance lock and
// the application window; kills in the middle of saves.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "digest.h"
#include "host_process.h"
#include "json_text.h"
#include "wine.h"
#include "workspace_store.h"

namespace kramo::test {
namespace {

// A workspace folder name that only a wide-character path survives.
const std::string kFolderName = "Kramo Ünïcødé Дані 東京";

std::string save(int64_t revision, const std::string& p) {
  return "{\"revision\":" + std::to_string(revision) + ",\"project\":" + p + "}";
}

std::string jsonMember(const std::string& body, const char* key) {
  json::Members members;
  if (json::objectMembers(body, members, "reply")) return {};
  return std::string(json::member(members, key));
}

std::string jsonText(const std::string& text) {
  std::string out;
  json::appendQuoted(out, text);
  return out;
}

// Polls until `done` holds, at most `seconds`.
template <class F>
bool waitFor(double seconds, F done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The arguments of a running process (other than the host) that has `text` as one of
// them, or none. Wine gives a Windows program's parsed arguments as its own.
std::vector<std::string> processWith(const std::string& text) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string cmdline = readFile(entry.path().string() + "/cmdline");
    while (!cmdline.empty() && cmdline.back() == '\0') cmdline.pop_back();  // Wine pads it
    std::vector<std::string> args;
    for (size_t at = 0; at < cmdline.size();) {
      size_t end = cmdline.find('\0', at);
      if (end == std::string::npos) end = cmdline.size();
      args.push_back(cmdline.substr(at, end - at));
      at = end + 1;
    }
    bool host = !args.empty() && args[0].find("kramo-studio") != std::string::npos;
    if (!host && std::find(args.begin(), args.end(), text) != args.end()) return args;
  }
  return {};
}

// The file of the embedded tree as it is in the source folder.
std::string webFile(const std::string& rel) { return readFile(std::string(KRAMO_SOURCE_DIR) + "/web/" + rel); }

TEST(WineHost, ServesSavesRestoresExportsAndQuitsInANonAsciiFolder) {
  Wine& wine = Wine::get();
  TempDir base;
  std::string data = base / kFolderName;
  std::string winData = Wine::windowsPath(data);
  auto host = HostProcess::start(wine.launch({"-no-browser", "-port", "0", "-data", winData}));
  // A Windows program ends its printed line with CR LF.
  EXPECT_EQ(host->output(), host->url + "\r\n");
  EXPECT_EQ(host->url.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(readFile(data + "/session.json"), "{\"url\":\"" + host->url + "\"}");

  // The embedded client, the catalog and an item icon, each with its type.
  std::string icon = "assets/" + std::filesystem::directory_iterator(std::string(KRAMO_SOURCE_DIR) + "/web/assets")
                                     ->path()
                                     .filename()
                                     .string();
  const std::map<std::string, std::pair<std::string, std::string>> statics = {
      {"", {"index.html", "text/html; charset=utf-8"}},
      {"app.mjs", {"app.mjs", "text/javascript; charset=utf-8"}},
      {"catalog.json", {"catalog.json", "application/json"}},
      {icon, {icon, "image/webp"}},
  };
  for (const auto& [route, expected] : statics) {
    Response r = host->call("GET", route);
    EXPECT_EQ(r.status, 200) << route;
    EXPECT_EQ(r.header("Content-Type"), expected.second) << route;
    EXPECT_TRUE(r.body == webFile(expected.first)) << route << " differs from the source file";
  }

  Response init = host->call("GET", "api/init");
  EXPECT_EQ(init.body, "{\"app\":\"Moravent Kramo Studio\",\"dataPath\":" + jsonText(winData) +
                           ",\"project\":null,\"revision\":0,\"stateError\":\"\",\"version\":\"1.2.0\"}\n");

  // Two autosaves: the second keeps the first as the backup.
  std::string p1 = project("\"name\":\"Première\"");
  std::string p2 = project("\"name\":\"Вторая\"");
  std::string ws = data + "/workspace.json";
  Response s1 = host->call("POST", "api/autosave", save(0, p1));
  ASSERT_EQ(s1.status, 200) << s1.body;
  EXPECT_EQ(s1.body, "{\"path\":" + jsonText(winData + "\\workspace.json") + ",\"revision\":1,\"sha256\":\"" +
                         sha256Hex(readFile(ws)) + "\"}\n");
  EXPECT_EQ(readFile(ws), encodeState(1, p1));
  EXPECT_FALSE(exists(ws + ".bak"));
  Response s2 = host->call("POST", "api/autosave", save(1, p2));
  ASSERT_EQ(s2.status, 200) << s2.body;
  EXPECT_EQ(jsonMember(s2.body, "revision"), "2");
  EXPECT_EQ(readFile(ws), encodeState(2, p2));
  EXPECT_EQ(readFile(ws + ".bak"), encodeState(1, p1));

  Response stale = host->call("POST", "api/autosave", save(1, p1));
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body,
            "{\"error\":\"Workspace changed in another window. Save a .mvkramo copy and reload before continuing\"}\n");
  EXPECT_EQ(readFile(ws), encodeState(2, p2));

  // Restore brings the backup's project back under a new revision, keeping a copy.
  Response restored = host->call("POST", "api/restore");
  ASSERT_EQ(restored.status, 200) << restored.body;
  std::string compact1;
  json::appendCompact(compact1, p1);
  EXPECT_EQ(restored.body, "{\"revision\":3,\"project\":" + compact1 + "}\n");
  EXPECT_EQ(readFile(ws), encodeState(3, p1));
  std::vector<std::string> copies;
  for (const auto& name : listDir(data))
    if (name.rfind("workspace-before-restore-", 0) == 0) copies.push_back(name);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(readFile(data + "/" + copies[0]), encodeState(2, p2));

  // An export: five files (one empty, one with bytes that are no text), the project,
  // the manifest with their digests and the deployment note with CR LF line ends.
  const std::map<std::string, std::string> files = {
      {"CashShopProduct.txt", "// Ünïcødé\r\n1\t2\r\nend\r\n"},
      {"CashShopPackage.txt", std::string("package\xff\x00 bytes", 15)},
      {"IBSProduct.txt", "1@2@3\r\n"},
      {"IBSPackage.txt", ""},
      {"IBSCategory.txt", "10@WCoin C@200@201@10@1@1\r\n"},
  };
  std::string filesJson;
  for (const auto& [name, bytes] : files) filesJson += (filesJson.empty() ? "" : ",") + jsonText(name) + ":" + jsonText(b64(bytes));
  std::string exported = project("\"name\":\"Shop (test)\"");
  Response ex = host->call("POST", "api/export",
                           "{\"files\":{" + filesJson + "},\"project\":" + exported + ",\"name\":\"Shop (test)\"}");
  ASSERT_EQ(ex.status, 200) << ex.body;
  std::vector<std::string> exports = listDir(data + "/Exports");
  ASSERT_EQ(exports.size(), 1u) << "a staging folder was left behind";
  EXPECT_TRUE(exports[0].size() > 10 && exports[0].ends_with("_Shop_test")) << exports[0];
  std::string folder = data + "/Exports/" + exports[0];
  EXPECT_EQ(ex.body, "{\"path\":" + jsonText(winData + "\\Exports\\" + exports[0]) + "}\n");
  EXPECT_EQ(listDir(folder), (std::vector<std::string>{"Client", "DEPLOY_README.txt", "Project.mvkramo", "Server",
                                                       "manifest.json"}));
  std::string manifest = readFile(folder + "/manifest.json");
  for (const auto& [name, bytes] : files) {
    std::string rel = std::string(name.rfind("IBS", 0) == 0 ? "Client/" : "Server/") + name;
    EXPECT_TRUE(readFile(folder + "/" + rel) == bytes) << rel;
    EXPECT_NE(manifest.find("\"" + rel + "\": \"" + sha256Hex(bytes) + "\""), std::string::npos) << rel;
  }
  EXPECT_EQ(readFile(folder + "/Project.mvkramo"), exported);
  EXPECT_NE(manifest.find("\"Project.mvkramo\": \"" + sha256Hex(exported) + "\""), std::string::npos);
  std::string note = readFile(folder + "/DEPLOY_README.txt");
  EXPECT_EQ(note.rfind("Moravent Kramo Studio \xe2\x80\x94 ", 0), 0u);
  size_t lines = 0;
  for (size_t i = 0; i < note.size(); ++i) {
    if (note[i] != '\n') continue;
    ++lines;
    EXPECT_TRUE(i > 0 && note[i - 1] == '\r') << "bare line feed at byte " << i;
  }
  EXPECT_EQ(lines, 11u);
  EXPECT_TRUE(note.ends_with("\r\n"));

  // The folder-opening route starts Explorer on the workspace folder. (Headless,
  // Wine's Explorer shows nothing; its command line is what the host gave it.)
  EXPECT_EQ(host->call("POST", "api/open-workspace").body, "{\"ok\":true}\n");
  std::vector<std::string> explorer;
  EXPECT_TRUE(waitFor(60, [&] { return !(explorer = processWith(winData)).empty(); }));
  EXPECT_EQ(explorer, (std::vector<std::string>{"C:\\windows\\explorer.exe", winData}));

  EXPECT_EQ(host->call("POST", "api/quit").body, "{\"ok\":true}\n");
  EXPECT_EQ(host->waitExit(60), 0);
  EXPECT_EQ(host->errors(), "");
  // Nothing but the expected files is left in the workspace.
  EXPECT_EQ(listDir(data), (std::vector<std::string>{"Exports", "session.json", "studio.lock", "studio.log", copies[0],
                                                     "workspace.json", "workspace.json.bak"}));
}

TEST(WineHost, WithoutDataTheWorkspaceIsInTheUsersAppDataFolder) {
  Wine& wine = Wine::get();
  auto host = HostProcess::start(wine.launch({"-no-browser", "-port", "0"}));
  std::string dataPath = json::decodeString(jsonMember(host->call("GET", "api/init").body, "dataPath"));
  const std::string tail = "\\AppData\\Roaming\\Moravent\\KramoStudio";
  ASSERT_TRUE(dataPath.rfind("C:\\users\\", 0) == 0 && dataPath.ends_with(tail)) << dataPath;
  std::string rel = dataPath.substr(3);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  EXPECT_EQ(readFile(wine.driveC(rel) + "/session.json"), "{\"url\":\"" + host->url + "\"}");
  EXPECT_EQ(host->call("POST", "api/quit").status, 200);
  EXPECT_EQ(host->waitExit(60), 0);
}

TEST(WineHost, AFixedPortInUseEndsTheStartWithTheErrorText) {
  Wine& wine = Wine::get();
  TempDir data;
  auto first = HostProcess::start(wine.launch({"-no-browser", "-port", "0", "-data", Wine::windowsPath(data.path())}));
  TempDir other;
  auto second = HostProcess::spawn(
      wine.launch({"-no-browser", "-port", std::to_string(first->port), "-data", Wine::windowsPath(other.path())}));
  EXPECT_EQ(second->waitExit(120), 0);
  EXPECT_EQ(second->output(), "");
  // Headless, the error box cannot be shown: its text goes to standard error.
  std::string errors = second->errors();
  EXPECT_EQ(errors.rfind("Moravent Kramo Studio: listen tcp 127.0.0.1:" + std::to_string(first->port) + ": bind: ", 0),
            0u)
      << errors;
  EXPECT_FALSE(exists(other / "session.json"));
  EXPECT_EQ(first->call("GET", "api/heartbeat").status, 200);
}

// The instance lock, the fallback to the system's URL handler when no browser is
// installed, Edge's application window with its four arguments, and a lock that
// goes away with a killed process.
TEST(WineHost, ASecondStartOpensTheFirstOnesWindowAndEnds) {
  Wine& wine = Wine::get();
  TempDir base;
  std::string data = base / kFolderName;
  std::string winData = Wine::windowsPath(data);
  std::string session = data + "/session.json";
  std::string handlerBefore = wine.urlHandlerCalls();

  auto first = HostProcess::spawn(wine.launch({"-port", "0", "-data", winData}));
  ASSERT_TRUE(waitFor(120, [&] { return exists(session) || !first->running(); })) << first->errors();
  ASSERT_TRUE(first->running()) << first->errors();
  std::string sessionText = readFile(session);
  first->useUrl(sessionText.substr(8, sessionText.size() - 10));
  EXPECT_EQ(first->call("GET", "api/heartbeat").status, 200);
  // No Edge or Chrome in the prefix: rundll32's URL handler, which Wine passes on
  // to the desktop's (here the logging stand-in for xdg-open).
  std::string opened = "xdg-open\n" + first->url + "\n--\n";
  EXPECT_TRUE(waitFor(60, [&] { return wine.urlHandlerCalls() == handlerBefore + opened; }))
      << wine.urlHandlerCalls().substr(handlerBefore.size());

  // A second start, now with Edge installed: it opens Edge on the first one's URL.
  std::string edgeDir = wine.driveC("Program Files/Microsoft/Edge/Application");
  std::filesystem::create_directories(edgeDir);
  std::filesystem::copy_file(wine.build() + "/tests/wine/tools/record-call.exe", edgeDir + "/msedge.exe",
                             std::filesystem::copy_options::overwrite_existing);
  struct RemoveEdge {
    std::string dir;
    ~RemoveEdge() { std::filesystem::remove_all(dir); }
  } removeEdge{edgeDir};
  auto namesBefore = listDir(data);
  writeFile(edgeDir + "/hold", "");  // Edge stays open until this file goes
  auto second = HostProcess::spawn(wine.launch({"-port", "0", "-data", winData}));
  EXPECT_EQ(second->waitExit(120), 0);
  EXPECT_EQ(second->output(), "");
  EXPECT_EQ(second->errors(), "");
  std::string window = "msedge.exe\n--app=" + first->url + "\n--user-data-dir=" + winData +
                       "\\Browser\n--no-first-run\n--window-size=1500,940\n";
  // The second start has ended while its Edge still runs: it did not wait for it.
  EXPECT_TRUE(waitFor(60, [&] { return readFile(edgeDir + "/calls.log") == window; }))
      << readFile(edgeDir + "/calls.log");
  std::filesystem::remove(edgeDir + "/hold");
  EXPECT_TRUE(waitFor(60, [&] { return readFile(edgeDir + "/calls.log") == window + "--\n"; }))
      << readFile(edgeDir + "/calls.log");
  EXPECT_EQ(readFile(session), sessionText);
  EXPECT_EQ(listDir(data), namesBefore);
  EXPECT_TRUE(first->running());
  EXPECT_EQ(first->call("GET", "api/heartbeat").status, 200);

  // The lock goes with the process: after a kill the next start is a first start.
  first->kill(SIGKILL);
  EXPECT_EQ(first->waitExit(30), 128 + SIGKILL);
  auto third = HostProcess::spawn(wine.launch({"-port", "0", "-data", winData}));
  ASSERT_TRUE(waitFor(120, [&] { return readFile(session) != sessionText || !third->running(); }));
  third->useUrl(readFile(session).substr(8, readFile(session).size() - 10));
  EXPECT_EQ(third->call("GET", "api/heartbeat").status, 200);
  EXPECT_EQ(third->call("POST", "api/quit").status, 200);
  EXPECT_EQ(third->waitExit(60), 0);
}

// What a kill may leave: each of the two files, when present, is exactly the state
// of one save that was sent.
void expectSavedState(const std::string& path, const std::map<int64_t, std::string>& sent) {
  if (!exists(path)) return;
  std::string text = readFile(path);
  int64_t revision = 0;
  std::string_view p;
  Error e = decodeState(text, revision, p);
  ASSERT_FALSE(e.has_value()) << path << ": " << *e;
  auto it = sent.find(revision);
  ASSERT_NE(it, sent.end()) << path << ": revision " << revision << " was never sent";
  EXPECT_TRUE(text == encodeState(revision, it->second)) << path << ": revision " << revision << " is not complete";
}

TEST(WineHost, KillsDuringAutosavesLeaveCompleteFiles) {
  Wine& wine = Wine::get();
  TempDir base;
  std::string data = base / kFolderName;
  std::mt19937 rng(2026);
  // Large enough that a save takes a while, so kills land inside writes.
  std::string filler(2'000'000, 'x');
  std::map<int64_t, std::string> sent;  // revision once saved -> project
  int roundsWithSaves = 0;
  for (int round = 0; round < 6; ++round) {
    auto host = HostProcess::start(wine.launch({"-no-browser", "-port", "0", "-data", Wine::windowsPath(data)}));
    int64_t revision = std::stoll(jsonMember(host->call("GET", "api/init").body, "revision"));
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::atomic<int64_t> saveMs{100};
    std::thread client([&] {
      for (int n = 0; !stop; ++n) {
        auto began = std::chrono::steady_clock::now();
        std::string p = project("\"round\":" + std::to_string(round) + ",\"n\":" + std::to_string(n) + ",\"f\":\"" +
                                filler + "\"");
        sent[revision + 1] = p;
        if (host->call("POST", "api/autosave", save(revision, p)).status != 200) break;
        saveMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
        ++revision;
        ++saves;
      }
    });
    // After one or two saves, kill at a random point of the next one.
    int completed = std::uniform_int_distribution<int>(1, 2)(rng);
    waitFor(60, [&] { return saves >= completed; });
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int64_t>(0, saveMs.load())(rng)));
    host->kill(SIGKILL);
    host->waitExit(30);
    stop = true;
    client.join();
    roundsWithSaves += saves > 0;
    expectSavedState(data + "/workspace.json", sent);
    expectSavedState(data + "/workspace.json.bak", sent);
  }
  EXPECT_GE(roundsWithSaves, 5);
  auto host = HostProcess::start(wine.launch({"-no-browser", "-port", "0", "-data", Wine::windowsPath(data)}));
  EXPECT_EQ(jsonMember(host->call("GET", "api/init").body, "stateError"), "\"\"");
}

}  // namespace
}  // namespace kramo::test
