// The workspace routes over HTTP and what they leave on disk.
#include <gtest/gtest.h>

#include <thread>

#include "digest.h"
#include "host_fixture.h"

namespace kramo::test {
namespace {

const char* kConflict =
    "{\"error\":\"Workspace changed in another window. Save a .mvkramo copy and reload before continuing\"}\n";

// The project text is inserted raw, not escaped, so save(3, "{}") gives
// {"revision":3,"project":{}}.
std::string save(int64_t revision, const std::string& p) {
  return "{\"revision\":" + std::to_string(revision) + ",\"project\":" + p + "}";
}

class Workspace : public HostTest {
 protected:
  std::string ws() const { return dir / "workspace.json"; }
  std::string bak() const { return dir / "workspace.json.bak"; }
};

TEST_F(Workspace, SavesWithRevisionsAndKeepsTheBackupOneSaveBehind) {
  Response init = host->call("GET", "api/init");
  EXPECT_EQ(init.body, "{\"app\":\"Moravent Kramo Studio\",\"dataPath\":\"" + dir.path() +
                           "\",\"project\":null,\"revision\":0,\"stateError\":\"\",\"version\":\"1.2.0\"}\n");

  // The project is stored exactly as posted: numbers, escapes, key order, spacing.
  std::string first = project(R"("z":1.50e+3,"big":123456789012345678901234567890,"s":"\u00e9<b>&","a":[ ])");
  // Revision 0 matches a missing file, and the host answers with revision 1 plus the SHA-256 of
  // exactly the bytes it wrote.
  Response r1 = host->call("POST", "api/autosave", save(0, first));
  ASSERT_EQ(r1.status, 200) << r1.body;
  std::string file1 = readFile(ws());
  EXPECT_EQ(r1.body, "{\"path\":\"" + ws() + "\",\"revision\":1,\"sha256\":\"" + sha256Hex(file1) + "\"}\n");
  EXPECT_EQ(file1, "{\"revision\":1,\"project\":" + first + "}");
  // The first save has no earlier file to move aside, so no backup exists and api/backup answers
  // 404.
  EXPECT_FALSE(exists(bak()));
  EXPECT_EQ(host->call("GET", "api/backup").status, 404);

  std::string compactFirst = project(R"("z":1.50e+3,"big":123456789012345678901234567890,"s":"\u00e9\u003cb\u003e\u0026","a":[])");
  EXPECT_EQ(host->call("GET", "api/init").body,
            "{\"app\":\"Moravent Kramo Studio\",\"dataPath\":\"" + dir.path() + "\",\"project\":" + compactFirst +
                ",\"revision\":1,\"stateError\":\"\",\"version\":\"1.2.0\"}\n");

  // A stale revision changes nothing.
  EXPECT_EQ(host->call("POST", "api/autosave", save(0, project())).body, kConflict);
  // A revision ahead of the file (2 against 1) is refused too, so only an exact match may save.
  EXPECT_EQ(host->call("POST", "api/autosave", save(2, project())).status, 409);
  EXPECT_EQ(readFile(ws()), file1);

  // The same project again still gets a new revision and digest.
  Response r2 = host->call("POST", "api/autosave", save(1, first));
  ASSERT_EQ(r2.status, 200);
  EXPECT_NE(r2.body.find("\"revision\":2"), std::string::npos);
  EXPECT_NE(r2.body, r1.body);
  EXPECT_EQ(readFile(bak()), file1);
  Response backup = host->call("POST", "api/backup");
  EXPECT_EQ(backup.body, "{\"revision\":1,\"project\":" + compactFirst + "}\n");

  // Exactly these five names exist, so no temporary or extra files are left behind.
  EXPECT_EQ(listDir(dir.path()), (std::vector<std::string>{"session.json", "studio.lock", "studio.log",
                                                           "workspace.json", "workspace.json.bak"}));
}

TEST_F(Workspace, NoticesAWorkspaceFileChangedBehindItsBack) {
  ASSERT_EQ(host->call("POST", "api/autosave", save(0, project("\"n\":1"))).status, 200);
  // Another process (a second host on the folder) saves revision 7 in between.
  std::string other = "{\n  \"revision\": 7,\n  \"project\": " + project("\"n\":9") + "\n}";
  writeFile(ws() + ".new", other);
  // The rename swaps the file in one step, so the host never reads a half-written file.
  ASSERT_EQ(std::rename((ws() + ".new").c_str(), ws().c_str()), 0);
  // The client still holds revision 1, but the file now says 7, so the save is refused and the
  // other writer's bytes stay.
  EXPECT_EQ(host->call("POST", "api/autosave", save(1, project("\"n\":2"))).body, kConflict);
  EXPECT_EQ(readFile(ws()), other);
  // Damaged in place: refused as unreadable, left as it is.
  ASSERT_EQ(host->call("POST", "api/autosave", save(7, project("\"n\":3"))).status, 200);
  std::string damaged = readFile(ws());
  // Cutting the last two bytes leaves JSON that no longer parses.
  damaged.resize(damaged.size() - 2);
  writeFile(ws(), damaged);
  EXPECT_EQ(host->call("POST", "api/autosave", save(8, project())).status, 409);
  EXPECT_EQ(readFile(ws()), damaged);
}

TEST_F(Workspace, RefusesBadBodiesAndEnvelopesWithoutWriting) {
  struct Case {
    std::string body;
    std::string error;
  } cases[] = {
      {"", "unexpected end of JSON input"},
      {"{\"revision\":0,", "unexpected end of JSON input"},
      {"[]", "json: cannot unmarshal array into autosave request"},
      {"{\"revision\":\"0\",\"project\":" + project() + "}", "json: cannot unmarshal string into field revision of type int64"},
      {"{\"revision\":0}", "Project size is invalid"},
      {"{\"revision\":0,\"project\":null}", "Project size is invalid"},
      {"{\"revision\":0,\"project\":{\"format\":\"moravent-kramo\",\"version\":2,\"products\":[],\"packages\":[],\"categories\":[]}}", "Unsupported project format"},
      {"{\"revision\":0,\"project\":{\"format\":\"moravent-kramo\",\"version\":1,\"products\":[],\"packages\":[]}}", "Incomplete project structure"},
      {"{\"revision\":0,\"project\":" + project("\"name\":\"A\xff\xc0\x80" "B\"") + "}",
       "Text is not valid UTF-8 at byte 116 of the request. Nothing was stored."},
  };
  // Every case fails with 400 and its own error text, so the workspace file is never created.
  for (const auto& c : cases) {
    Response r = host->call("POST", "api/autosave", c.body);
    EXPECT_EQ(r.status, 400) << c.body;
    EXPECT_EQ(r.body, "{\"error\":\"" + c.error + "\"}\n") << c.body;
  }
  EXPECT_FALSE(exists(ws()));
}

TEST_F(Workspace, ADamagedWorkspaceIsReportedAndNeverOverwritten) {
  struct Case {
    std::string file;
    std::string error;
  } cases[] = {
      {"", "unexpected end of JSON input"},
      {"{\"revision\":3,\"project\":", "unexpected end of JSON input"},
      {"{\"revision\":3,\"project\":{\"format\":\"other\",\"version\":1,\"products\":[],\"packages\":[],\"categories\":[]}}", "Unsupported project format"},
      {"{\"revision\":3}", "Project size is invalid"},
  };
  for (const auto& c : cases) {
    writeFile(ws(), c.file);
    Response init = host->call("GET", "api/init");
    // An unreadable file gives init a null project at revision 0, and the parse or envelope error
    // appears in stateError.
    EXPECT_NE(init.body.find("\"project\":null,\"revision\":0,\"stateError\":\"" + c.error + "\""), std::string::npos)
        << init.body;
    // The save is refused with 409 no matter which revision is posted, and the damaged file stays
    // byte for byte.
    Response r = host->call("POST", "api/autosave", save(3, project()));
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body, "{\"error\":\"Workspace cannot be read. Recover the backup first: " + c.error + "\"}\n");
    EXPECT_EQ(readFile(ws()), c.file);
  }
}

TEST_F(Workspace, RestoreMakesTheBackupCurrentUnderANewRevision) {
  // No backup: 500 and nothing changes.
  ASSERT_EQ(host->call("POST", "api/autosave", save(0, project("\"n\":1"))).status, 200);
  std::string before = readFile(ws());
  Response none = host->call("POST", "api/restore");
  EXPECT_EQ(none.status, 500);
  EXPECT_NE(none.body.find("workspace.json.bak: No such file or directory"), std::string::npos) << none.body;
  EXPECT_EQ(readFile(ws()), before);
  // Four names are expected: session, lock, log and workspace, with no backup and no
  // before-restore copy.
  EXPECT_EQ(listDir(dir.path()).size(), 4u);

  ASSERT_EQ(host->call("POST", "api/autosave", save(1, project("\"n\":2"))).status, 200);
  ASSERT_EQ(host->call("POST", "api/autosave", save(2, project("\"n\":3"))).status, 200);
  // current holds revision 3 with n=3, and the backup holds revision 2 with n=2.
  std::string current = readFile(ws());
  std::string backupBefore = readFile(bak());  // revision 2, n=2

  Response r = host->call("GET", "api/restore");
  // Restore accepts only POST.
  EXPECT_EQ(r.status, 405);
  r = host->call("POST", "api/restore");
  ASSERT_EQ(r.status, 200) << r.body;
  // The new revision is the current file's 3 plus 1, and the project comes from the backup (n=2).
  EXPECT_EQ(r.body, "{\"revision\":4,\"project\":" + project("\"n\":2") + "}\n");
  EXPECT_EQ(readFile(bak()), backupBefore);
  std::vector<std::string> copies;
  for (const auto& n : listDir(dir.path()))
    if (n.rfind("workspace-before-restore-", 0) == 0) copies.push_back(n);
  ASSERT_EQ(copies.size(), 1u);
  // Before it is overwritten, the current file is copied aside under the workspace-before-restore-
  // prefix.
  EXPECT_EQ(readFile(dir / copies[0]), current);
  EXPECT_EQ(readFile(ws()).rfind("{\"revision\":4,", 0), 0u);

  // Again: the same project under a new revision, a second copy.
  EXPECT_EQ(host->call("POST", "api/restore").body, "{\"revision\":5,\"project\":" + project("\"n\":2") + "}\n");
  size_t count = 0;
  for (const auto& n : listDir(dir.path())) count += n.rfind("workspace-before-restore-", 0) == 0;
  EXPECT_EQ(count, 2u);

  // Without a workspace file: backup revision + 1 and no copy.
  std::remove(ws().c_str());
  // With no current file, the backup's revision 2 plus 1 gives 3, which is lower than revisions
  // already handed out, and nothing is copied aside.
  EXPECT_EQ(host->call("POST", "api/restore").body, "{\"revision\":3,\"project\":" + project("\"n\":2") + "}\n");
  count = 0;
  for (const auto& n : listDir(dir.path())) count += n.rfind("workspace-before-restore-", 0) == 0;
  EXPECT_EQ(count, 2u);
}

TEST_F(Workspace, ADamagedBackupIsNeitherServedNorRestored) {
  ASSERT_EQ(host->call("POST", "api/autosave", save(0, project())).status, 200);
  std::string current = readFile(ws());
  struct Case {
    std::string file;
    std::string error;
  } cases[] = {
      {"{\"revision\":1,", "unexpected end of JSON input"},
      {"{\"revision\":1,\"project\":{\"format\":\"moravent-kramo\",\"version\":3,\"products\":[],\"packages\":[],\"categories\":[]}}", "Unsupported project format"},
  };
  for (const auto& c : cases) {
    writeFile(bak(), c.file);
    for (const char* route : {"api/backup", "api/restore"}) {
      Response r = host->call("POST", route);
      EXPECT_EQ(r.status, 500) << route;
      EXPECT_EQ(r.body, "{\"error\":\"" + c.error + "\"}\n") << route;
    }
    EXPECT_EQ(readFile(ws()), current);
    EXPECT_EQ(readFile(bak()), c.file);
    // Five names are expected: the four base files plus the damaged backup.
    EXPECT_EQ(listDir(dir.path()).size(), 5u);  // no before-restore copy
  }
}

TEST_F(Workspace, ARevisionAtItsLimitIsNeverWrappedAround) {
  // This is the largest int64_t, 2^63 - 1.
  const std::string maxRev = "9223372036854775807";
  const std::string refused =
      "{\"error\":\"Workspace revision is at its limit. Save a .mvkramo copy and open it in a new workspace\"}\n";
  std::string atLimit = "{\"revision\":" + maxRev + ",\"project\":" + project() + "}";
  writeFile(ws(), atLimit);
  // Saving would need revision max + 1, which would overflow, so the host answers 500 and writes
  // nothing.
  Response r = host->call("POST", "api/autosave", "{\"revision\":" + maxRev + ",\"project\":" + project() + "}");
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.body, refused);
  EXPECT_EQ(readFile(ws()), atLimit);

  // Restore, with the limit in the backup and then in the workspace file.
  std::string small = "{\"revision\":2,\"project\":" + project() + "}";
  // The first pair puts the limit in the backup and the second puts it in the workspace file;
  // restore refuses both and copies nothing aside.
  for (auto [backup, current] : {std::pair{atLimit, small}, std::pair{small, atLimit}}) {
    writeFile(bak(), backup);
    writeFile(ws(), current);
    r = host->call("POST", "api/restore");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, refused);
    EXPECT_EQ(readFile(ws()), current);
    EXPECT_EQ(listDir(dir.path()).size(), 5u);  // no before-restore copy
  }
}

TEST_F(Workspace, TwoWindowsSavingOnTheSameRevisionCannotBothWin) {
  ASSERT_EQ(host->call("POST", "api/autosave", save(0, project())).status, 200);
  for (int round = 0; round < 5; ++round) {
    int64_t revision = round + 1;
    Response a, b;
    // The two saves run on separate threads, each with its own connection, and carry the same
    // revision.
    std::thread ta([&] { a = host->call("POST", "api/autosave", save(revision, project("\"w\":\"a\""))); });
    std::thread tb([&] { b = host->call("POST", "api/autosave", save(revision, project("\"w\":\"b\""))); });
    ta.join();
    tb.join();
    // Exactly one save wins in each round, and it advances the file by one, which is why the next
    // round posts round + 1.
    ASSERT_EQ((a.status == 200) + (b.status == 200), 1) << a.body << b.body;
    const Response& loser = a.status == 200 ? b : a;
    EXPECT_EQ(loser.status, 409);
    EXPECT_EQ(loser.body, kConflict);
  }
}

}  // namespace
}  // namespace kramo::test
