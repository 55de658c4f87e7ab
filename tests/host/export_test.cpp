// The export writer's pieces that need no server: names, base64, manifest, note, and
// the bound on the game files.
#include <gtest/gtest.h>

#include <filesystem>

#include "base64.h"
#include "bounds.h"
#include "export_writer.h"
#include "workspace_store.h"

namespace kramo {
namespace {

// Each run of characters other than ASCII letters, digits, "_" and "-" becomes one "_". The result
// is trimmed of "_" at both ends, cut to 60 characters, and replaced by "Kramo" if empty. For
// example, "Café — Shop" loses é, the spaces and the em dash to a single "_".
TEST(SafeName, KeepsLettersDigitsUnderscoreAndDash) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Shop (test)", "Shop_test"},
      {"  ##  ", "Kramo"},
      {"", "Kramo"},
      {"a  b--c__d", "a_b--c__d"},
      {"_x_", "x"},
      {"Caf\xC3\xA9 \xE2\x80\x94 Shop", "Caf_Shop"},
      {std::string(100, 'A'), std::string(60, 'A')},
      // Trimmed before it is cut, so a cut can end in "_".
      {std::string(59, 'b') + " c", std::string(59, 'b') + "_"},
  };
  for (const auto& c : cases) EXPECT_EQ(safeName(c.in), c.out) << c.in;
}

TEST(Base64, DecodesTheStandardAlphabetStrictly) {
  struct Case {
    const char* in;
    const char* out;  // null: refused
  } cases[] = {
      {"", ""},           {"YQ==", "a"},      {"YWI=", "ab"},      {"YWJj", "abc"},   {"YW\r\nJj", "abc"},
      {"+/+/", "\xfb\xff\xbf"},
      {"YQ", nullptr},    {"YQ=", nullptr},   {"YQ===", nullptr},  {"Y===", nullptr}, {"YQ==YQ==", nullptr},
      {"YW Jj", nullptr}, {"-_-_", nullptr},  {"YWJj=", nullptr},
  };
  // A null expected output marks an input that must be refused. Line breaks are skipped, but
  // padding is required, and spaces and the URL-safe alphabet are refused.
  for (const auto& c : cases) {
    std::string out;
    Error e = decodeBase64(c.in, out);
    if (c.out) {
      EXPECT_FALSE(e.has_value()) << c.in;
      EXPECT_EQ(out, c.out) << c.in;
    } else {
      EXPECT_TRUE(e.has_value()) << c.in;
    }
  }
  std::string out;
  // The error gives the offset of the first bad character: '*' is at index 2.
  EXPECT_EQ(*decodeBase64("YW*j", out), "illegal base64 data at input byte 2");
}

TEST(ExportTexts, ManifestKeysInByteOrderAndNoteWithCrLf) {
  std::vector<std::pair<std::string, std::string>> digests;
  // Every game file gets a digest of 64 "a"s and the project 64 "b"s, so the entries can be told
  // apart.
  for (const auto& [name, rel] : kExportNames) digests.emplace_back(std::string(rel), std::string(64, 'a'));
  digests.emplace_back("Project.mvkramo", std::string(64, 'b'));
  std::string m = manifestText(digests, "2026-01-02T03:04:05Z");
  std::vector<size_t> at;
  for (const char* key : {"\"app\"", "\"createdUTC\"", "\"files\"", "\"Client/IBSCategory.txt\"", "\"Client/IBSPackage.txt\"",
                          "\"Client/IBSProduct.txt\"", "\"Project.mvkramo\"", "\"Server/CashShopPackage.txt\"",
                          "\"Server/CashShopProduct.txt\"", "\"notice\"", "\"profile\""}) {
    at.push_back(m.find(key));
    ASSERT_NE(at.back(), std::string::npos) << key;
  }
  // Positions that keep increasing mean the keys, nested file names included, appear in byte
  // order.
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  EXPECT_EQ(m.substr(0, 48), "{\n  \"app\": \"Moravent Kramo Studio 1.2 English\",\n");
  EXPECT_NE(m.find("\n    \"Project.mvkramo\": \"bbbb"), std::string::npos);
  EXPECT_EQ(m.back(), '}');

  std::string note = deployNote();
  EXPECT_EQ(note.rfind("Moravent Kramo Studio \xE2\x80\x94 ", 0), 0u);
  EXPECT_TRUE(note.ends_with("\r\nAll previous export directories remain untouched.\r\n"));
  size_t lines = 0;
  // Every LF must follow a CR. The note starts with "M", so note[i - 1] is never read at index 0.
  for (size_t i = 0; i < note.size(); ++i) {
    if (note[i] == '\n') {
      ++lines;
      EXPECT_EQ(note[i - 1], '\r');
    }
  }
  EXPECT_EQ(lines, 11u);
}

TEST(ExportFolder, TheGameFilesMayHoldTheLimitTogetherAndNotAByteMore) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("kramo-export-" + std::to_string(unixNanos()));
  fs::create_directories(dir);
  // Two files that fill the bound; base64 of "xxx" is "eHh4", of "xx" "eHg=".
  size_t first = kGameFilesMax / 2 / 3 * 3;
  // Returns the base64 of n 'x' bytes: "eHh4" for every 3 bytes, then "eHg=" or "eA==" for a
  // remainder of 2 or 1.
  auto xs = [](size_t n) {
    std::string out;
    out.reserve(n / 3 * 4 + 4);
    for (size_t i = 0; i < n / 3; ++i) out += "eHh4";
    if (n % 3 == 2) out += "eHg=";
    if (n % 3 == 1) out += "eA==";
    return out;
  };
  ExportRequest req;
  req.project = R"({"format":"moravent-kramo","version":1,"products":[],"packages":[],"categories":[]})";
  req.name = "largest";
  // The first pass is one byte over the bound, and the second is exactly at it.
  for (size_t extra : {size_t{1}, size_t{0}}) {
    req.files = {{"CashShopPackage.txt", xs(kGameFilesMax - first + extra)}, {"CashShopProduct.txt", xs(first)},
                 {"IBSCategory.txt", ""}, {"IBSPackage.txt", ""}, {"IBSProduct.txt", ""}};
    std::string folder;
    Error e = exportFolder(dir.string(), req, folder);
    if (extra) {
      EXPECT_EQ(e.value_or(""), "Game file is too large");
      // The oversize check runs before anything is made, so no Exports folder exists.
      EXPECT_FALSE(fs::exists(dir / "Exports"));  // refused before anything is made
    } else {
      ASSERT_FALSE(e.has_value()) << *e;
      EXPECT_EQ(fs::file_size(fs::path(folder) / "Server" / "CashShopPackage.txt") +
                    fs::file_size(fs::path(folder) / "Server" / "CashShopProduct.txt"),
                kGameFilesMax);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kramo
