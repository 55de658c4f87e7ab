/*
 * Turns the externally linked row table into a span of name and data views, built once on the
 * first call of embeddedFiles; each view points straight at the table's bytes, and the count
 * symbol bounds how many rows are read.
 */
#include "embedded_files.h"

#include <cstdint>
#include <vector>

// One row per file, laid out by the generated assembler table.
struct KramoEmbeddedRow {
  const char* name;
  std::uintptr_t nameSize;
  const char* data;
  std::uintptr_t dataSize;
};

extern "C" const KramoEmbeddedRow kramo_embedded_files[];
extern "C" const std::uintptr_t kramo_embedded_count;

namespace kramo {

std::span<const EmbeddedFile> embeddedFiles() {
  static const std::vector<EmbeddedFile> files = [] {
    std::vector<EmbeddedFile> out;
    out.reserve(kramo_embedded_count);
    for (std::uintptr_t i = 0; i < kramo_embedded_count; ++i) {
      const KramoEmbeddedRow& r = kramo_embedded_files[i];
      out.push_back({{r.name, r.nameSize}, {r.data, r.dataSize}});
    }
    return out;
  }();
  return files;
}

}  // namespace kramo
