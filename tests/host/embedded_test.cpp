// The web/ tree built into the executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "static_files.h"

namespace kramo {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(EmbeddedTree, HoldsEveryFileOfWebInByteOrder) {
  // The files of web/ on disk (hidden ones, such as build stamps, stay out), in byte
  // order of their names relative to web/.
  const fs::path web = fs::path(KRAMO_SOURCE_DIR) / "web";
  std::vector<std::string> onDisk;
  for (auto it = fs::recursive_directory_iterator(web); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = it->path().filename().string();
    if (name[0] == '.') {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) onDisk.push_back(fs::relative(it->path(), web).generic_string());
  }
  std::sort(onDisk.begin(), onDisk.end());
  ASSERT_GT(onDisk.size(), 10u);

  auto files = embeddedFiles();
  std::vector<std::string> embedded;
  for (const auto& f : files) embedded.emplace_back(f.name);
  EXPECT_EQ(embedded, onDisk) << "the executable is not built from this web/ tree";
  for (const auto& f : files) EXPECT_TRUE(f.data == slurp(web / std::string(f.name))) << f.name;
  const EmbeddedFile* index = findEmbedded("index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(findEmbedded("no/such.html"), nullptr);
  EXPECT_EQ(contentTypeFor("assets/1.webp"), "image/webp");
  EXPECT_EQ(contentTypeFor("catalog.json"), "application/json");
}

}  // namespace
}  // namespace kramo
