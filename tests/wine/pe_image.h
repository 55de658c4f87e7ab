#pragma once
// A small reader of a Windows executable (PE32+) for the tests: the header fields
// that say what kind of program it is, the DLLs it imports and its resources. It
// reads exactly what the tests check and throws std::runtime_error on anything
// malformed, so a broken file fails the test with a reason.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kramo::test {

struct VersionNode {
  std::u16string key;
  std::string value;                 // text values as UTF-8; binary ones as raw bytes
  bool text = false;
  std::vector<VersionNode> children;
  const VersionNode* child(std::u16string_view name) const;
};

class PeImage {
 public:
  explicit PeImage(std::string bytes);

  uint16_t machine = 0;
  uint16_t magic = 0;      // 0x20b for a 64-bit image
  uint16_t subsystem = 0;  // 2: windowed, 3: console

  // Names of the imported DLLs, as stored.
  std::vector<std::string> imports() const;
  // Resources with a numeric type and name: (type, name) -> data (first language).
  std::map<std::pair<uint32_t, uint32_t>, std::string> resources() const;
  // The version block (resource type 16) as a tree.
  static VersionNode parseVersion(std::string_view data);

 private:
  size_t offsetOf(uint32_t rva) const;
  uint32_t u32(size_t at) const;
  uint16_t u16(size_t at) const;
  std::string bytes_;
  struct Section {
    uint32_t rva, size, raw, rawSize;
  };
  std::vector<Section> sections_;
  uint32_t importRva_ = 0, resourceRva_ = 0;
};

}  // namespace kramo::test
