#pragma once
// The web/ tree built into the executable (see cmake/EmbedWeb.cmake): file names
// relative to web/, with "/" between folders, in byte order.
#include <span>
#include <string_view>

namespace kramo {

struct EmbeddedFile {
  std::string_view name;
  std::string_view data;
};

std::span<const EmbeddedFile> embeddedFiles();

}  // namespace kramo
