// The web/ tree built into the executable.
#include <gtest/gtest.h>


#include "static_files.h"

namespace kramo {
namespace {

TEST(EmbeddedTree, HoldsEveryFileOfWebInByteOrder) {
  auto files = embeddedFiles();
  ASSERT_FALSE(files.empty());
  for (size_t i = 1; i < files.size(); ++i) EXPECT_LT(files[i - 1].name, files[i].name);
  const EmbeddedFile* index = findEmbedded("index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_FALSE(index->data.empty());
  // Hidden files (build stamps, editor droppings) stay out.
  for (const auto& f : files) {
    EXPECT_NE(f.name[0], '.') << f.name;
    EXPECT_EQ(f.name.find("/."), std::string_view::npos) << f.name;
  }
  EXPECT_EQ(contentTypeFor("assets/1.webp"), "image/webp");
  EXPECT_EQ(contentTypeFor("catalog.json"), "application/json");
}

}  // namespace
}  // namespace kramo
