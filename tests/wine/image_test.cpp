// The built Windows executable read as a file: what kind of program it is, what
// it needs beside it, its icon and its version block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "host_process.h"
#include "pe_image.h"
#include "wine.h"

namespace kramo::test {
namespace {

// These are the standard PE resource type ids for icon, icon group, version and manifest.
constexpr uint32_t kIcon = 3, kGroupIcon = 14, kVersion = 16, kManifest = 24;

const PeImage& image() {
  // The image is read and parsed once, and every test then shares the same object.
  static const PeImage pe(readFile(windowsBuild() + "/kramo-studio.exe"));
  return pe;
}

// Bytes are assembled from the highest address down, so 28 00 00 00 gives 40. at() throws on short
// data, so a truncated resource fails the test instead of being read past its end.
uint32_t le32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s.at(at + static_cast<size_t>(i)));
  return v;
}
// Big-endian order is used for the fields of the PNG header.
uint32_t be32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(s.at(at + i));
  return v;
}
uint16_t le16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s.at(at)) | static_cast<uint8_t>(s.at(at + 1)) << 8);
}

TEST(WindowsExecutable, IsA64BitWindowedProgramThatNeedsNoDllBesideIt) {
  const PeImage& pe = image();
  // The checks require the x64 machine type and the PE32+ optional header magic.
  EXPECT_EQ(pe.machine, 0x8664);
  EXPECT_EQ(pe.magic, 0x20b);
  EXPECT_EQ(pe.subsystem, 2) << "2 is the windowed subsystem, 3 would open a console";
  // Only DLLs of Windows itself: the C++ runtime and threads are linked in.
  const std::set<std::string> system = {"advapi32.dll", "bcrypt.dll", "kernel32.dll", "msvcrt.dll",
                                        "mswsock.dll",  "shell32.dll", "user32.dll",  "ws2_32.dll"};
  std::vector<std::string> imports = pe.imports();
  // bcrypt.dll has to be imported, not merely allowed.
  EXPECT_TRUE(std::find(imports.begin(), imports.end(), "bcrypt.dll") != imports.end());
  for (std::string name : imports) {
    // Names are lowercased first, so an import written in any letter case matches the lower-case
    // set.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(system.count(name)) << name << " would have to be shipped beside the executable";
  }
}

TEST(WindowsExecutable, CarriesTheApplicationIconInEverySize) {
  auto res = image().resources();
  std::vector<std::string> groups;
  for (const auto& [key, data] : res)
    if (key.first == kGroupIcon) groups.push_back(data);
  ASSERT_EQ(groups.size(), 1u);
  const std::string& group = groups[0];
  ASSERT_GE(group.size(), 6u);
  // The group starts with a 6-byte header: reserved, type and count. It is followed by one 14-byte
  // entry per image, which gives the exact size checked below.
  EXPECT_EQ(le16(group, 2), 1) << "an icon group";
  size_t count = le16(group, 4);
  ASSERT_EQ(group.size(), 6 + 14 * count);
  std::set<uint32_t> sizes;
  for (size_t i = 0; i < count; ++i) {
    size_t e = 6 + 14 * i;
    // A width byte of 0 stands for 256.
    uint32_t size = static_cast<uint8_t>(group[e]) ? static_cast<uint8_t>(group[e]) : 256;
    sizes.insert(size);
    EXPECT_EQ(le16(group, e + 6), 32) << size;
    // The 16-bit id at entry offset 12 selects the RT_ICON resource, and its byte size must equal
    // the 32-bit value at entry offset 8.
    auto icon = res.find({kIcon, le16(group, e + 12)});
    ASSERT_NE(icon, res.end()) << size;
    const std::string& im = icon->second;
    ASSERT_EQ(im.size(), le32(group, e + 8)) << size;
    size_t opaque = 0;
    // The 256 image is stored as PNG, so its signature and the IHDR width and height are checked
    // in place of a bitmap header.
    if (size == 256) {
      ASSERT_EQ(im.substr(0, 8), "\x89PNG\r\n\x1a\n");
      EXPECT_EQ(im.substr(12, 4), "IHDR");
      EXPECT_EQ(be32(im, 16), 256u);
      EXPECT_EQ(be32(im, 20), 256u);
      continue;
    }
    // Smaller sizes start with a 40-byte bitmap header whose height is doubled, because the colour
    // rows are followed by the mask rows.
    ASSERT_EQ(le32(im, 0), 40u) << size;
    EXPECT_EQ(le32(im, 4), size);
    EXPECT_EQ(le32(im, 8), 2 * size) << "colour rows and mask rows";
    EXPECT_EQ(le16(im, 14), 32);
    ASSERT_GE(im.size(), 40 + size * size * 4);
    // Each pixel takes 4 bytes with alpha last, so only fully opaque pixels are counted; a 16 icon
    // needs more than 128 of its 256.
    for (size_t p = 0; p < size * size; ++p) opaque += static_cast<uint8_t>(im[40 + p * 4 + 3]) == 255;
    EXPECT_GT(opaque, size * size / 2) << size << ": the mark fills most of the square";
  }
  EXPECT_EQ(sizes, (std::set<uint32_t>{16, 24, 32, 48, 64, 256}));
}

TEST(WindowsExecutable, CarriesItsVersionBlockAndManifest) {
  auto res = image().resources();
  auto version = res.find({kVersion, 1});
  ASSERT_NE(version, res.end());
  VersionNode root = PeImage::parseVersion(version->second);
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  const std::string& fixed = root.value;
  // The fixed part is 52 bytes; offset 8 holds the major version shifted left by 16 plus the
  // minor, so 1.2 reads 0x00010002.
  ASSERT_EQ(fixed.size(), 52u);
  EXPECT_EQ(le32(fixed, 0), 0xFEEF04BDu);
  EXPECT_EQ(le32(fixed, 8), 0x00010002u) << "file version 1.2";
  EXPECT_EQ(le32(fixed, 12), 0u) << "file version .0.0";
  EXPECT_EQ(le32(fixed, 16), 0x00010002u) << "product version 1.2";
  EXPECT_EQ(le32(fixed, 20), 0u) << "product version .0.0";
  EXPECT_EQ(le32(fixed, 36), 1u) << "an application";

  const VersionNode* info = root.child(u"StringFileInfo");
  ASSERT_TRUE(info && info->children.size() == 1);
  const VersionNode& table = info->children[0];
  EXPECT_EQ(table.key, u"040904B0") << "US English, Unicode";
  std::map<std::u16string, std::string> strings;
  for (const auto& s : table.children) strings[s.key] = s.value;
  EXPECT_EQ(strings[u"CompanyName"], "Moravent");
  EXPECT_EQ(strings[u"ProductName"], "Moravent Kramo Studio");
  EXPECT_EQ(strings[u"FileVersion"], "1.2.0.0");
  EXPECT_EQ(strings[u"ProductVersion"], "1.2.0.0");
  EXPECT_EQ(strings[u"OriginalFilename"], "kramo-studio.exe");
  EXPECT_EQ(strings[u"FileDescription"].rfind("Moravent Kramo Studio", 0), 0u);
  EXPECT_NE(strings[u"LegalCopyright"].find("Moravent"), std::string::npos);
  const VersionNode* var = root.child(u"VarFileInfo");
  ASSERT_TRUE(var && var->child(u"Translation"));
  // The value holds two little-endian 16-bit numbers, 0x0409 and 0x04B0, the same pair as the
  // table key.
  EXPECT_EQ(var->child(u"Translation")->value, std::string("\x09\x04\xb0\x04", 4));

  auto manifest = res.find({kManifest, 1});
  ASSERT_NE(manifest, res.end());
  EXPECT_NE(manifest->second.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_EQ(manifest->second.find("@"), std::string::npos) << "an unconfigured placeholder";
}

}  // namespace
}  // namespace kramo::test
