// What reaches the disk, in which order, and what a crash at any point leaves: the
// real host runs with the disk probe (support/disk_probe.cpp) preloaded, which logs
// its file calls, makes read-backs differ from what was written, or kills the
// process at a chosen call.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "digest.h"
#include "host_process.h"
#include "workspace_store.h"

namespace kramo::test {
namespace {

struct Op {
  std::string op, path, to;
};

// The probe's log from byte `from` on.
std::vector<Op> readOps(const std::string& log, size_t from = 0) {
  std::vector<Op> ops;
  std::istringstream in(readFile(log).substr(from));
  for (std::string line; std::getline(in, line);) {
    Op o;
    std::istringstream fields(line);
    std::getline(fields, o.op, '\t');
    std::getline(fields, o.path, '\t');
    std::getline(fields, o.to, '\t');
    ops.push_back(o);
  }
  return ops;
}

std::string parentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::unique_ptr<HostProcess> startProbed(const std::string& data, std::vector<std::string> env) {
  Launch launch;
  launch.args = {"-no-browser", "-port", "0", "-data", data};
  launch.env = std::move(env);
  launch.env.push_back(std::string("LD_PRELOAD=") + KRAMO_DISK_PROBE);
  return HostProcess::start(launch);
}

std::string save(int64_t revision, const std::string& p) {
  return "{\"revision\":" + std::to_string(revision) + ",\"project\":" + p + "}";
}

// A project of some size, so that a torn write leaves a visibly partial file.
std::string bigProject(int n) {
  std::string rows;
  for (int i = 0; i < 2000; ++i) rows += (i ? "," : "") + std::string("{\"id\":\"p") + std::to_string(i) + "\",\"n\":" + std::to_string(n) + "}";
  return project("\"name\":\"Shop " + std::to_string(n) + "\",\"rows\":[" + rows + "]");
}

const std::map<std::string, std::string> kGameFiles = {
    {"CashShopProduct.txt", "1000\t1000\t100\r\n"}, {"CashShopPackage.txt", "30\t100\t100\r\n"},
    {"IBSProduct.txt", "1000@Kris\r\n"},             {"IBSPackage.txt", ""},
    {"IBSCategory.txt", "10@WCoin C@200@201@10@1@1\r\n"},
};

std::string exportBody() {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  auto b64 = [](const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i += 3) {
      uint32_t n = uint8_t(s[i]) << 16;
      if (i + 1 < s.size()) n |= uint8_t(s[i + 1]) << 8;
      if (i + 2 < s.size()) n |= uint8_t(s[i + 2]);
      out += {a[n >> 18], a[(n >> 12) & 63], i + 1 < s.size() ? a[(n >> 6) & 63] : '=', i + 2 < s.size() ? a[n & 63] : '='};
    }
    return out;
  };
  std::string files = "{";
  for (const auto& [name, bytes] : kGameFiles) files += (files.size() > 1 ? ",\"" : "\"") + name + "\":\"" + b64(bytes) + "\"";
  return "{\"files\":" + files + "},\"project\":" + bigProject(9) + ",\"name\":\"Shop\"}";
}

// An export folder as the writer leaves it: the seven files, each as sent, and a
// manifest whose digests match them.
void expectCompleteExport(const std::string& folder) {
  EXPECT_EQ(listDir(folder), (std::vector<std::string>{"Client", "DEPLOY_README.txt", "Project.mvkramo", "Server", "manifest.json"}))
      << folder;
  std::string manifest = readFile(folder + "/manifest.json");
  for (const auto& [name, bytes] : kGameFiles) {
    std::string rel = (name.rfind("Cash", 0) == 0 ? "Server/" : "Client/") + name;
    EXPECT_EQ(readFile(folder + "/" + rel), bytes) << rel;
    EXPECT_NE(manifest.find("\"" + rel + "\": \"" + sha256Hex(bytes) + "\""), std::string::npos) << rel;
  }
  EXPECT_EQ(readFile(folder + "/Project.mvkramo"), bigProject(9));
  EXPECT_TRUE(readFile(folder + "/DEPLOY_README.txt").ends_with("remain untouched.\r\n"));
}

// The order the durable writes need, over the file calls of one request: a new file
// is flushed before it is closed and read back after; every move is flushed in the
// folder it lands in, and a file moved into place is read back.
void expectDurableOrder(const std::vector<Op>& ops, const std::string& what) {
  auto at = [&](const std::string& op, const std::string& path, size_t from) {
    for (size_t i = from; i < ops.size(); ++i)
      if (ops[i].op == op && ops[i].path == path) return i;
    return std::string::npos;
  };
  size_t creates = 0, renames = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& o = ops[i];
    if (o.op == "create") {
      ++creates;
      size_t sync = at("sync", o.path, i), close = at("close", o.path, i);
      ASSERT_NE(close, std::string::npos) << what << ": " << o.path << " is never closed";
      EXPECT_LT(sync, close) << what << ": " << o.path << " is not flushed before it is closed";
      EXPECT_NE(at("open-read", o.path, close), std::string::npos) << what << ": " << o.path << " is never read back";
    }
    if (o.op == "rename") {
      ++renames;
      EXPECT_NE(at("sync-folder", parentOf(o.to), i), std::string::npos)
          << what << ": the move onto " << o.to << " is not flushed in its folder";
      if (at("create", o.path, 0) < i) {
        EXPECT_NE(at("open-read", o.to, i), std::string::npos) << what << ": " << o.to << " is not read back after the move";
      }
    }
  }
  EXPECT_GT(creates, 0u) << what;
  EXPECT_GT(renames, 0u) << what;
}

TEST(Durability, SavesAndExportsFlushEveryFileAndEveryMove) {
  TempDir data, logs;
  std::string log = logs / "ops.log";
  auto host = startProbed(data.path(), {"KRAMO_PROBE_LOG=" + log});
  std::string ws = data / "workspace.json", bak = data / "workspace.json.bak";
  auto during = [&](const std::string& route, const std::string& body) {
    size_t from = readFile(log).size();
    Response r = host->call("POST", route, body);
    EXPECT_EQ(r.status, 200) << route << ": " << r.body;
    return readOps(log, from);
  };
  std::vector<Op> first = during("api/autosave", save(0, bigProject(1)));
  std::vector<Op> second = during("api/autosave", save(1, bigProject(2)));
  std::vector<Op> exported = during("api/export", exportBody());
  std::vector<Op> restored = during("api/restore", "");
  expectDurableOrder(first, "first save");
  expectDurableOrder(second, "save with backup");
  expectDurableOrder(exported, "export");
  expectDurableOrder(restored, "restore");

  // The workspace file and its backup are only ever replaced as a whole: never
  // removed, opened for writing or written in place.
  for (const auto& ops : {first, second, restored}) {
    for (const Op& o : ops) {
      bool inPlace = o.op == "create" || o.op == "open-create" || o.op == "open-write" || o.op == "remove";
      EXPECT_FALSE(inPlace && (o.path == ws || o.path == bak)) << o.op << " " << o.path;
    }
  }
  auto movedOnto = [](const std::vector<Op>& ops, const std::string& target) {
    return std::count_if(ops.begin(), ops.end(), [&](const Op& o) { return o.op == "rename" && o.to == target; });
  };
  EXPECT_EQ(movedOnto(first, ws), 1);
  EXPECT_EQ(movedOnto(first, bak), 0) << "nothing to back up before the first save";
  EXPECT_EQ(movedOnto(second, ws), 1);
  EXPECT_EQ(movedOnto(second, bak), 1);
  EXPECT_EQ(movedOnto(restored, ws), 1);
  EXPECT_EQ(movedOnto(restored, bak), 0) << "a restore leaves the backup as it is";
  // Each export file is made new in the staging folder, which moves as a whole.
  auto folders = listDir(data / "Exports");
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(movedOnto(exported, data / ("Exports/" + folders[0])), 1);
}

TEST(Durability, AReadBackThatDiffersFailsTheWriteAndKeepsWhatTheStoreRequires) {
  // Every workspace starts as revision 2 with the backup at revision 1, written by
  // an ordinary host.
  TempDir seed;
  {
    auto plain = HostProcess::start(seed.path());
    ASSERT_EQ(plain->call("POST", "api/autosave", save(0, bigProject(1))).status, 200);
    ASSERT_EQ(plain->call("POST", "api/autosave", save(1, bigProject(2))).status, 200);
  }
  const std::string ws2 = readFile(seed / "workspace.json"), ws1 = readFile(seed / "workspace.json.bak");
  const std::string ws3 = encodeState(3, bigProject(3));

  struct Case {
    const char* corrupt;  // read-backs of the files this pattern matches differ
    const char* route;
    const char* error;
    std::string workspace, backup;  // what must be on disk afterwards
  } cases[] = {
      // The temporary file's read-back: nothing is replaced, the temporary file is gone.
      {"*/workspace.json.*.tmp", "api/autosave", "Read-back verification failed", ws2, ws1},
      // The replaced file's read-back: the new file stays, and so does the backup of the old.
      {"*/workspace.json", "api/autosave", "Saved file verification failed; backup retained", ws3, ws2},
      // A file of an export: no export folder, nothing staged.
      {"*/manifest.json", "api/export", "Read-back verification failed", ws2, ws1},
      // The copy made before a restore: nothing is restored.
      {"*/workspace-before-restore-*", "api/restore", "Read-back verification failed", ws2, ws1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " with read-backs of " + c.corrupt + " differing");
    TempDir data;
    writeFile(data / "workspace.json", ws2);
    writeFile(data / "workspace.json.bak", ws1);
    auto host = startProbed(data.path(), {std::string("KRAMO_PROBE_CORRUPT=") + c.corrupt});
    std::string route = c.route;
    Response r = host->call("POST", route, route == "api/export" ? exportBody() : route == "api/autosave" ? save(2, bigProject(3)) : "");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, std::string("{\"error\":\"") + c.error + "\"}\n");
    EXPECT_TRUE(readFile(data / "workspace.json") == c.workspace);
    EXPECT_TRUE(readFile(data / "workspace.json.bak") == c.backup);
    std::vector<std::string> names{"session.json", "studio.lock", "studio.log", "workspace.json", "workspace.json.bak"};
    if (route == "api/export") names.insert(names.begin(), "Exports");  // made before the export, and left empty
    EXPECT_EQ(listDir(data.path()), names);
    EXPECT_EQ(listDir(data / "Exports"), std::vector<std::string>{});
    EXPECT_TRUE(host->running());
  }
}

// Kills the host at each file call of one request in turn, from the first call that
// changes the disk on a path holding `text`: `prepare` fills a fresh workspace
// folder, `check` judges what the kill left there. Returns how often each kind of
// call was the one interrupted.
std::map<std::string, int> killAtEveryStep(const std::string& text, const std::string& route, const std::string& body,
                                           const std::function<void(const TempDir&)>& prepare,
                                           const std::function<void(const TempDir&)>& check) {
  TempDir logs;
  std::string log = logs / "discover.log";
  size_t steps = 0;
  {
    TempDir data;
    prepare(data);
    auto host = startProbed(data.path(), {"KRAMO_PROBE_LOG=" + log});
    size_t from = readFile(log).size();
    EXPECT_EQ(host->call("POST", route, body).status, 200);
    auto ops = readOps(log, from);
    auto first = std::find_if(ops.begin(), ops.end(), [&](const Op& o) {
      bool changes = o.op == "create" || o.op == "open-create" || o.op == "mkdir" || o.op == "rename" || o.op == "link" ||
                     o.op == "remove";
      return changes && (o.path.find(text) != std::string::npos || o.to.find(text) != std::string::npos);
    });
    steps = static_cast<size_t>(ops.end() - first);
  }
  EXPECT_GT(steps, 5u);
  std::map<std::string, int> hit;
  for (size_t step = 1; step <= steps; ++step) {
    SCOPED_TRACE(route + " killed at step " + std::to_string(step) + " of " + std::to_string(steps));
    TempDir data;
    prepare(data);
    std::string roundLog = logs / ("round" + std::to_string(step) + ".log");
    auto host = startProbed(data.path(), {"KRAMO_PROBE_LOG=" + roundLog,
                                          "KRAMO_PROBE_STOP=" + std::to_string(step) + ":" + text});
    Response r = host->call("POST", route, body);
    EXPECT_EQ(r.status, 0) << r.body;
    EXPECT_EQ(host->waitExit(10), 128 + SIGKILL);
    auto ops = readOps(roundLog);
    if (ops.size() >= 2 && ops.back().op == "killed") ++hit[ops[ops.size() - 2].op];
    check(data);
  }
  return hit;
}

std::string tally(const std::map<std::string, int>& hit) {
  std::string out;
  for (const auto& [op, n] : hit) out += (out.empty() ? "" : ", ") + op + " " + std::to_string(n);
  return out;
}

TEST(CrashSafety, AKillAtAnyStepOfASaveLeavesTheOldOrTheNewWorkspace) {
  TempDir seed;
  {
    auto plain = HostProcess::start(seed.path());
    ASSERT_EQ(plain->call("POST", "api/autosave", save(0, bigProject(1))).status, 200);
    ASSERT_EQ(plain->call("POST", "api/autosave", save(1, bigProject(2))).status, 200);
  }
  const std::string ws2 = readFile(seed / "workspace.json"), ws1 = readFile(seed / "workspace.json.bak");
  const std::string ws3 = encodeState(3, bigProject(3));
  auto hit = killAtEveryStep(
      "workspace.json", "api/autosave", save(2, bigProject(3)),
      [&](const TempDir& data) {
        writeFile(data / "workspace.json", ws2);
        writeFile(data / "workspace.json.bak", ws1);
      },
      [&](const TempDir& data) {
        std::string ws = readFile(data / "workspace.json"), bak = readFile(data / "workspace.json.bak");
        ASSERT_TRUE(exists(data / "workspace.json"));
        ASSERT_TRUE(ws == ws2 || ws == ws3) << "workspace.json is neither the old nor the new file (" << ws.size() << " bytes)";
        // The backup is the old file as soon as the new one is in place.
        EXPECT_TRUE(bak == (ws == ws3 ? ws2 : bak)) << "the backup is not one save behind";
        EXPECT_TRUE(bak == ws1 || bak == ws2) << "workspace.json.bak is damaged (" << bak.size() << " bytes)";
        // The next start opens it and removes what the killed host left half done.
        auto next = HostProcess::start(data.path());
        Response init = next->call("GET", "api/init");
        EXPECT_NE(init.body.find("\"stateError\":\"\""), std::string::npos) << init.body.substr(0, 200);
        EXPECT_EQ(listDir(data.path()),
                  (std::vector<std::string>{"session.json", "studio.lock", "studio.log", "workspace.json", "workspace.json.bak"}));
      });
  std::printf("[ interrupted ] save: %s\n", tally(hit).c_str());
  for (const char* op : {"create", "write", "sync", "close", "open-read", "link", "rename", "sync-folder"})
    EXPECT_GT(hit[op], 0) << "no kill at " << op;
}

TEST(CrashSafety, AKillAtAnyStepOfAnExportLeavesACompleteFolderOrNone) {
  auto hit = killAtEveryStep(
      "Exports", "api/export", exportBody(), [](const TempDir&) {},
      [](const TempDir& data) {
        auto names = listDir(data / "Exports");
        for (const auto& name : names) {
          if (name.rfind(".staging-", 0) == 0) continue;  // unfinished, under its hidden name
          expectCompleteExport(data / ("Exports/" + name));
        }
        // The next start removes the unfinished one and leaves a finished one alone.
        auto next = HostProcess::start(data.path());
        names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind(".staging-", 0) == 0; }),
                    names.end());
        EXPECT_EQ(listDir(data / "Exports"), names);
      });
  std::printf("[ interrupted ] export: %s\n", tally(hit).c_str());
  for (const char* op : {"mkdir", "create", "write", "sync", "close", "open-read", "rename", "sync-folder"})
    EXPECT_GT(hit[op], 0) << "no kill at " << op;
}

}  // namespace
}  // namespace kramo::test
