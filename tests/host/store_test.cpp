// The store's routines on a real folder: the envelope check, the verified write, the
// atomic replace with its backup copy, and the workspace file's exact text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "workspace_store.h"

namespace kramo {
namespace {

namespace fs = std::filesystem;

// A folder under the system temporary directory, named from unixNanos(), removed with all its
// contents when the test ends. operator/ gives the path of a name inside it, and names() returns
// sorted entries so comparisons do not depend on directory order.
struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() / ("kramo-store-" + std::to_string(unixNanos()));
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string operator/(const char* name) const { return (path / name).string(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The smallest envelope these tests treat as valid: the format, version 1 and the three arrays.
const std::string kMinimal = R"({"format":"moravent-kramo","version":1,"products":[],"packages":[],"categories":[]})";

TEST(ValidProject, ChecksOnlyTheEnvelope) {
  std::string pad(40, ' ');
  // A null error means the text must pass; otherwise the exact message is expected. The 29-space
  // text is one byte under the size that at30 below shows passes, "Moravent-Kramo" shows the
  // format is compared case-sensitively, and version 1.0 must fail because the version has to be
  // an integer literal.
  struct Case {
    std::string text;
    const char* error;  // null: passes
  } cases[] = {
      {kMinimal, nullptr},
      {R"({"format":"moravent-kramo","version":1,"products":[1,{}],"packages":[],"categories":[],"x":{"deep":[]}})", nullptr},
      {std::string(29, ' '), "Project size is invalid"},
      {R"({"format":"moravent-kramo","version":2,"products":[],"packages":[],"categories":[]})", "Unsupported project format"},
      {R"({"format":"Moravent-Kramo","version":1,"products":[],"packages":[],"categories":[]})", "Unsupported project format"},
      {R"({"version":1,"products":[],"packages":[],"categories":[],"pad":"....."})", "Unsupported project format"},
      {R"({"format":"moravent-kramo","version":1,"products":[],"packages":[],"pad":"......"})", "Incomplete project structure"},
      {R"({"format":"moravent-kramo","version":1,"products":[],"packages":[],"categories":null})", "Incomplete project structure"},
      {R"({"format":"moravent-kramo","version":1,"products":{},"packages":[],"categories":[]})", "json: cannot unmarshal object into field products of type array"},
      {R"({"format":"moravent-kramo","version":1.0,"products":[],"packages":[],"categories":[]})", "json: cannot unmarshal number 1.0 into field version of type int64"},
      {"[" + pad + "]", "json: cannot unmarshal array into project"},
      {"{\"format\":\"moravent-kramo\",\"version\":1," + pad, "unexpected end of JSON input"},
  };
  for (const auto& c : cases) {
    Error e = validProject(c.text);
    if (!c.error) {
      EXPECT_FALSE(e.has_value()) << c.text.substr(0, 80) << " -> " << e.value_or("");
    } else {
      // value_or("(passed)") shows a text that wrongly passes as "(passed)" in the failure output,
      // not as an empty message.
      EXPECT_EQ(e.value_or("(passed)"), c.error) << c.text.substr(0, 80);
    }
  }
  // Both size bounds are inclusive.
  std::string at30(30, ' ');
  // Thirty characters, a brace, 28 spaces and a brace, pass the size check, so the error comes
  // from the missing format instead; with 29 characters the size check failed.
  at30.front() = '{';
  at30.back() = '}';
  EXPECT_EQ(validProject(at30).value_or(""), "Unsupported project format");
  // kMinimal padded with spaces before its closing brace to exactly kProjectMax bytes passes. One
  // more trailing byte fails the size check.
  std::string atMax = kMinimal.substr(0, kMinimal.size() - 1) + std::string(kProjectMax - kMinimal.size(), ' ') + "}";
  ASSERT_EQ(atMax.size(), kProjectMax);
  EXPECT_FALSE(validProject(atMax).has_value());
  EXPECT_EQ(validProject(atMax + " ").value_or(""), "Project size is invalid");
}

TEST(WorkspaceText, HoldsTheProjectAsPostedRevisionFirstWithoutFinalLineBreak) {
  // The project text is stored verbatim after the revision: "1.50" stays as written and "<&>" is
  // not escaped.
  std::string text = encodeState(7, R"({"b":1.50,"a":["<&>"]})");
  EXPECT_EQ(text, R"({"revision":7,"project":{"b":1.50,"a":["<&>"]}})");
  int64_t rev = 0;
  std::string_view project;
  ASSERT_FALSE(decodeState(text, rev, project).has_value());
  EXPECT_EQ(rev, 7);
  EXPECT_EQ(project.substr(0, 1), "{");
  // A quoted revision is a type error; it is not converted to a number.
  EXPECT_EQ(*decodeState(R"({"revision":"7","project":{}})", rev, project),
            "json: cannot unmarshal string into field revision of type int64");
}

// writeVerified creates the file with mode 0600 and refuses a path that already exists, naming it
// in the error.
TEST(WriteVerified, CreatesOwnerOnlyFilesAndNeverOverwrites) {
  Folder dir;
  ASSERT_FALSE(writeVerified(dir / "new.txt", "payload").has_value());
  EXPECT_EQ(slurp(dir / "new.txt"), "payload");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "new.txt").c_str(), &st), 0);
  // Masking with 0777 compares only the permission bits, not the file-type bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Error again = writeVerified(dir / "new.txt", "other");
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(again->find("new.txt"), std::string::npos);
  EXPECT_EQ(slurp(dir / "new.txt"), "payload");  // the existing file is left alone
}

// With backup set, each write after the first copies the previous contents to ".bak". Writing one,
// two, three leaves "three" and a backup of "two"; a later write without backup leaves "two" in
// place. Only the two names remain, so no temporary file is left behind.
TEST(AtomicWrite, KeepsOneBackupAndLeavesNoTemporaryFiles) {
  Folder dir;
  std::string path = dir / "state.json";
  ASSERT_FALSE(atomicWrite(path, "one", true).has_value());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"state.json"});  // nothing to back up yet
  ASSERT_FALSE(atomicWrite(path, "two", true).has_value());
  ASSERT_FALSE(atomicWrite(path, "three", true).has_value());
  EXPECT_EQ(slurp(path), "three");
  EXPECT_EQ(slurp(path + ".bak"), "two");
  ASSERT_FALSE(atomicWrite(path, "four", false).has_value());
  EXPECT_EQ(slurp(path + ".bak"), "two");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"state.json", "state.json.bak"}));

  // Missing folders are made on the way.
  ASSERT_FALSE(atomicWrite(dir / "a/b/c.json", "x", false).has_value());
  EXPECT_EQ(slurp(dir / "a/b/c.json"), "x");
}

TEST(AtomicWrite, AFailedBackupLeavesTheOldFileAndTheOldBackup) {
  Folder dir;
  std::string path = dir / "state.json";
  ASSERT_FALSE(atomicWrite(path, "old", false).has_value());
  // A folder where the backup copy must go: the copy cannot replace it.
  fs::create_directories(path + ".bak/keep");
  // The folder at the ".bak" path makes the backup step fail. The error must start with "Cannot
  // create backup: ", the original keeps "old", and nothing inside the folder is touched.
  Error e = atomicWrite(path, "new", true);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->rfind("Cannot create backup: ", 0), 0u) << *e;
  EXPECT_EQ(slurp(path), "old");
  EXPECT_TRUE(fs::exists(path + ".bak/keep"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"state.json", "state.json.bak"}));

  // A path that cannot be read (a folder) is refused before anything is replaced.
  fs::create_directories(dir / "folder.json");
  // The target itself is a folder; the write is refused and the folder is still there afterwards.
  EXPECT_TRUE(atomicWrite(dir / "folder.json", "x", true).has_value());
  EXPECT_TRUE(fs::is_directory(dir / "folder.json"));
}

}  // namespace
}  // namespace kramo
