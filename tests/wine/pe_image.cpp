/*
 * Reads a 64-bit Windows executable held in memory and a version block taken from its resources,
 * throwing std::runtime_error on any malformed input. The constructor checks the MZ and PE headers
 * and stores the header fields, the import and resource directory addresses and the section table.
 * offsetOf turns those in-memory addresses into file offsets through the section table, and
 * imports and resources walk their directories with it. Every read goes through Reader, which
 * checks bounds and reads little-endian.
 */
#include "pe_image.h"

#include <stdexcept>

namespace kramo::test {
namespace {

[[noreturn]] void malformed(const std::string& what) { throw std::runtime_error("malformed executable: " + what); }

// Rounds up to a multiple of four, e.g. 13 becomes 16 and 16 stays 16.
size_t align4(size_t at) { return (at + 3) & ~size_t{3}; }

// Converts UTF-16 to UTF-8 by code point, e.g. 0xE9 becomes the bytes 0xC3 0xA9.
std::string utf8(std::u16string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // Joins a high surrogate with the following unit, e.g. 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

struct Reader {
  std::string_view data;
  uint16_t u16(size_t at) const {
    if (at + 2 > data.size()) malformed("read past the end");
    return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8);
  }
  // Built from two bounds-checked halves, low half first.
  uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
  // A zero-terminated UTF-16 text from `at`; `end` is set after its terminator.
  std::u16string text(size_t at, size_t limit, size_t& end) const {
    std::u16string out;
    // Stops at `limit`, so a text can never run past its enclosing block.
    for (; at + 2 <= limit; at += 2) {
      char16_t c = u16(at);
      if (c == 0) {
        end = at + 2;
        return out;
      }
      out.push_back(c);
    }
    malformed("unterminated text");
  }
};

// A block is its length, value length and type, then a key, padding to four bytes, the value,
// padding, and child blocks up to `length`. `next` receives the end of the block.
VersionNode parseNode(const Reader& r, size_t at, size_t& next) {
  size_t length = r.u16(at);
  size_t valueLength = r.u16(at + 2);
  VersionNode node;
  node.text = r.u16(at + 4) == 1;
  size_t end = at + length;
  if (length < 6 || end > r.data.size()) malformed("version block length");
  size_t p = 0;
  node.key = r.text(at + 6, end, p);
  p = align4(p);
  // The value length counts UTF-16 units for text values and bytes for binary ones.
  size_t valueBytes = node.text ? valueLength * 2 : valueLength;
  if (p + valueBytes > end) malformed("version value length");
  if (node.text) {
    size_t stop = 0;
    node.value = valueLength ? utf8(r.text(p, p + valueBytes, stop)) : std::string();
  } else {
    node.value = std::string(r.data.substr(p, valueBytes));
  }
  p = align4(p + valueBytes);
  // Each child is at least 6 bytes long, so this loop always advances.
  while (p < end) {
    size_t after = 0;
    node.children.push_back(parseNode(r, p, after));
    p = align4(after);
  }
  next = end;
  return node;
}

}  // namespace

const VersionNode* VersionNode::child(std::u16string_view name) const {
  for (const auto& c : children)
    if (c.key == name) return &c;
  return nullptr;
}

PeImage::PeImage(std::string bytes) : bytes_(std::move(bytes)) {
  if (bytes_.size() < 0x40 || bytes_.compare(0, 2, "MZ") != 0) malformed("no MZ header");
  // Offset 0x3C holds the file offset of the PE signature.
  size_t pe = u32(0x3C);
  if (bytes_.compare(pe, 4, std::string("PE\0\0", 4)) != 0) malformed("no PE signature");
  machine = u16(pe + 4);
  size_t count = u16(pe + 6);
  size_t optionalSize = u16(pe + 20);
  // The optional header follows the 4-byte signature and the 20-byte file header.
  size_t opt = pe + 24;
  magic = u16(opt);
  if (magic != 0x20b) return;  // only 64-bit images are read further
  subsystem = u16(opt + 68);
  // Data directories start at 112 and take 8 bytes each. Entry 1 is imports and entry 2 is
  // resources.
  size_t directories = u32(opt + 108);
  if (directories > 1) importRva_ = u32(opt + 112 + 8);
  if (directories > 2) resourceRva_ = u32(opt + 112 + 16);
  // Section headers follow the optional header, 40 bytes each.
  for (size_t i = 0, at = opt + optionalSize; i < count; ++i, at += 40)
    sections_.push_back({u32(at + 12), u32(at + 8), u32(at + 20), u32(at + 16)});
}

uint16_t PeImage::u16(size_t at) const { return Reader{bytes_}.u16(at); }
uint32_t PeImage::u32(size_t at) const { return Reader{bytes_}.u32(at); }

size_t PeImage::offsetOf(uint32_t rva) const {
  for (const auto& s : sections_) {
    // A section covers the larger of its virtual and raw sizes. For example, with rva 0x1000 and
    // raw 0x400, address 0x1234 maps to offset 0x634. Addresses past rawSize have no bytes in the
    // file.
    if (rva >= s.rva && rva - s.rva < std::max(s.size, s.rawSize)) {
      if (rva - s.rva >= s.rawSize) malformed("address in uninitialised data");
      return s.raw + (rva - s.rva);
    }
  }
  malformed("address outside every section");
}

std::vector<std::string> PeImage::imports() const {
  std::vector<std::string> out;
  if (!importRva_) return out;
  // Import descriptors are 20 bytes each, with the name address at offset 12. A zero name ends the
  // list.
  for (size_t at = offsetOf(importRva_);; at += 20) {
    uint32_t name = u32(at + 12);
    if (name == 0) break;
    size_t p = offsetOf(name);
    size_t end = bytes_.find('\0', p);
    if (end == std::string::npos) malformed("unterminated DLL name");
    out.push_back(bytes_.substr(p, end - p));
  }
  return out;
}

std::map<std::pair<uint32_t, uint32_t>, std::string> PeImage::resources() const {
  std::map<std::pair<uint32_t, uint32_t>, std::string> out;
  if (!resourceRva_) return out;
  size_t base = offsetOf(resourceRva_);
  // Entries of a directory: (id, offset); entries with a name in place of an id are skipped.
  auto entries = [&](size_t dir) {
    std::vector<std::pair<uint32_t, uint32_t>> list;
    // Named entries come before id entries, so starting at `named` skips them.
    size_t named = u16(dir + 12), ids = u16(dir + 14);
    for (size_t i = named; i < named + ids; ++i) {
      size_t e = dir + 16 + 8 * i;
      list.emplace_back(u32(e), u32(e + 4));
    }
    return list;
  };
  for (auto [type, typeDir] : entries(base)) {
    // Offsets with the high bit set point to a subdirectory and are relative to the resource
    // section start.
    if (!(typeDir & 0x80000000u)) malformed("resource type without a folder");
    for (auto [name, nameDir] : entries(base + (typeDir & 0x7fffffffu))) {
      if (!(nameDir & 0x80000000u)) malformed("resource name without a folder");
      auto languages = entries(base + (nameDir & 0x7fffffffu));
      // Only the first language is taken. Its leaf holds the data address, then its size.
      if (languages.empty() || (languages[0].second & 0x80000000u)) malformed("resource without data");
      size_t leaf = base + languages[0].second;
      size_t at = offsetOf(u32(leaf));
      size_t size = u32(leaf + 4);
      if (at + size > bytes_.size()) malformed("resource data past the end");
      out[{type, name}] = bytes_.substr(at, size);
    }
  }
  return out;
}

VersionNode PeImage::parseVersion(std::string_view data) {
  size_t next = 0;
  return parseNode(Reader{data}, 0, next);
}

}  // namespace kramo::test
