#pragma once
// The host's size bounds, one chain: the largest project the client accepts (its
// import, open and new-project flows test the same figure) is stored, sent back and
// exported whole; every request body that carries it has room for it, and nothing
// above these bounds is taken in.
#include <cstddef>

namespace kramo {

constexpr size_t MiB = 1024 * 1024;

// A project as stored: 256 MiB holds a shop at every row limit with long names and
// descriptions and the texts of the five imported files (about 200 MiB).
constexpr size_t kProjectMin = 30;
constexpr size_t kProjectMax = 256 * MiB;

// The five game files of one export, decoded, each and together: room for the
// largest import (48 MiB) written back in UTF-16, which doubles it.
constexpr size_t kGameFilesMax = 128 * MiB;

// A request's own members around the project (revision, name, keys, white space).
constexpr size_t kRequestSlack = 1 * MiB;

// Request bodies: one project, and for an export the files in base64 as well.
constexpr size_t kBodyLimit = kProjectMax + kRequestSlack;
constexpr size_t kExportBodyLimit = kProjectMax + (kGameFilesMax + 5 * 3) / 3 * 4 + kRequestSlack;

}  // namespace kramo
