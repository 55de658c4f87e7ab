/*
 * Serves files from the embedded file table, which lookups binary-search, so it must be sorted by
 * name. serveStatic cleans the path, redirects folders or maps them to their index.html, then sets
 * type, ETag and a view of the bytes. A matching If-None-Match turns this into 304, and a single
 * Range (subject to If-Range) into 206 or 416.
 */
#include "static_files.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "reply.h"

namespace kramo {
namespace {

struct TypeRow {
  std::string_view ext;
  std::string_view type;
};

// Extensions are compared after lower-casing and include the dot; an unlisted one falls back to
// application/octet-stream.
constexpr TypeRow kTypes[] = {
    {".html", "text/html; charset=utf-8"},  {".htm", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},    {".mjs", "text/javascript; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"}, {".json", "application/json"},
    {".svg", "image/svg+xml"},              {".webp", "image/webp"},
    {".png", "image/png"},                  {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},                {".gif", "image/gif"},
    {".ico", "image/vnd.microsoft.icon"},   {".txt", "text/plain; charset=utf-8"},
    {".md", "text/markdown; charset=utf-8"}, {".markdown", "text/markdown; charset=utf-8"},
    {".map", "application/json"},           {".woff2", "font/woff2"},
    {".wasm", "application/wasm"},          {".xml", "text/xml; charset=utf-8"},
};


// Resolves "." and ".." and doubled slashes; the result has no leading slash.
std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  // The <= bound visits the segment after the last slash; ".." above the root is dropped, so
  // "a/../../b" becomes "b".
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (auto p : parts) {
    if (!out.empty()) out.push_back('/');
    out.append(p);
  }
  return out;
}

bool isFolder(std::string_view name) {
  auto files = embeddedFiles();
  // A folder is any name that some file starts with followed by "/"; lower_bound finds the first
  // candidate. The empty name is the root.
  std::string prefix = std::string(name) + "/";
  if (name.empty()) return true;
  auto it = std::lower_bound(files.begin(), files.end(), prefix,
                             [](const EmbeddedFile& f, const std::string& p) { return f.name < p; });
  return it != files.end() && it->name.substr(0, prefix.size()) == prefix;
}

// A validator for conditional requests. The files carry no modification time, so the
// tag is a digest of the content, computed on first use (FNV-1a, 64 bits).
std::string etagOf(const EmbeddedFile& file) {
  auto files = embeddedFiles();
  // One zeroed slot per table entry, kept across calls; the index comes from the file's address,
  // so file must point into the embedded table.
  static std::unique_ptr<std::atomic<uint64_t>[]> cache(new std::atomic<uint64_t>[files.size() + 1]());
  size_t index = static_cast<size_t>(&file - files.data());
  uint64_t h = cache[index].load(std::memory_order_relaxed);
  if (h == 0) {
    h = 1469598103934665603ull;
    // Relaxed ordering suffices here: threads racing on one slot compute and store the same value.
    for (unsigned char c : file.data) h = (h ^ c) * 1099511628211ull;
    h |= 1;  // never 0, which marks "not computed"
    cache[index].store(h, std::memory_order_relaxed);
  }
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, h, 16);
  (void)ec;
  std::string tag = "\"";
  tag.append(buf, end);
  tag.push_back('"');
  return tag;
}

// Compares weakly: "*" matches anything and a W/ prefix is dropped, so W/"ab" matches "ab";
// entries are split on commas and trimmed.
bool etagListMatches(std::string_view list, const std::string& etag) {
  std::string_view strong = std::string_view(etag);
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == ',' || list[i] == '\t')) ++i;
    size_t j = list.find(',', i);
    if (j == std::string_view::npos) j = list.size();
    std::string_view tag = list.substr(i, j - i);
    while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
    if (tag == "*") return true;
    if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
    if (tag == strong) return true;
    i = j + 1;
  }
  return false;
}

// One "bytes=first-last" range (or a suffix "bytes=-n"). Returns false when the header
// is not a single byte range, which is then ignored and the whole file served.
bool parseRange(std::string_view header, size_t size, size_t& first, size_t& count, bool& satisfiable) {
  if (header.substr(0, 6) != "bytes=") return false;
  std::string_view spec = header.substr(6);
  if (spec.find(',') != std::string_view::npos) return false;
  size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return false;
  auto num = [](std::string_view t, uint64_t& v) {
    if (t.empty()) return false;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc() && end == t.data() + t.size();
  };
  std::string_view a = spec.substr(0, dash), b = spec.substr(dash + 1);
  uint64_t start = 0, last = 0;
  satisfiable = true;
  if (a.empty()) {
    if (!num(b, last)) return false;
    // "bytes=-0" asks for nothing, so it is unsatisfiable rather than malformed.
    if (last == 0) return satisfiable = false, true;
    // A suffix longer than the file is clamped: "bytes=-500" on 200 bytes gives first 0, count
    // 200.
    size_t n = static_cast<size_t>(std::min<uint64_t>(last, size));
    first = size - n;
    count = n;
    return true;
  }
  if (!num(a, start)) return false;
  // "bytes=200-" on a 200-byte file cannot overlap and ends as 416.
  if (start >= size) return satisfiable = false, true;
  if (b.empty()) {
    last = size - 1;
  } else {
    // A reversed range counts as no range, so the whole file is served; "bytes=10-999" on 100
    // bytes is clamped to first 10, count 90.
    if (!num(b, last) || last < start) return false;
    last = std::min<uint64_t>(last, size - 1);
  }
  first = static_cast<size_t>(start);
  count = static_cast<size_t>(last - start + 1);
  return true;
}

}  // namespace

const EmbeddedFile* findEmbedded(std::string_view name) {
  auto files = embeddedFiles();
  auto it = std::lower_bound(files.begin(), files.end(), name,
                             [](const EmbeddedFile& f, std::string_view n) { return f.name < n; });
  if (it == files.end() || it->name != name) return nullptr;
  return &*it;
}

std::string_view contentTypeFor(std::string_view name) {
  size_t slash = name.find_last_of('/');
  // Only the last segment is searched for a dot, so a dot in a folder name is not taken as an
  // extension.
  std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(base.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& t : kTypes)
    if (t.ext == ext) return t.type;
  return "application/octet-stream";
}

void serveStatic(const Request& req, std::string_view path, Reply& reply) {
  std::string name = cleanPath(path);
  const EmbeddedFile* file = nullptr;
  if (isFolder(name)) {
    // A folder is served by its index file; its address must end in "/" so that the
    // page's relative links resolve inside it.
    if (!path.empty() && path.back() != '/') {
      // The Location is relative: for "docs/guide" it is "guide/", which the browser resolves to
      // "docs/guide/".
      size_t slash = name.find_last_of('/');
      std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
      reply.status = 301;
      reply.set("Location", last + "/");
      return;
    }
    file = findEmbedded(name.empty() ? "index.html" : name + "/index.html");
    name = name.empty() ? "index.html" : name + "/index.html";
  } else {
    file = findEmbedded(name);
  }
  if (!file) return plainError(reply, 404, "404 page not found");

  if (reply.get("Content-Type").empty()) reply.set("Content-Type", std::string(contentTypeFor(name)));
  std::string etag = etagOf(*file);
  reply.set("ETag", etag);
  reply.set("Accept-Ranges", "bytes");
  reply.useView = true;
  reply.view = file->data;

  std::string_view inm = req.header("If-None-Match");
  if (!inm.empty() && etagListMatches(inm, etag)) {
    reply.status = 304;
    reply.view = {};
    // A 304 carries no body, so its Content-Type goes too, while the ETag stays.
    reply.headers.erase(std::remove_if(reply.headers.begin(), reply.headers.end(),
                                       [](const auto& h) { return h.first == "Content-Type"; }),
                        reply.headers.end());
    return;
  }
  std::string_view range = req.header("Range");
  std::string_view ifRange = req.header("If-Range");
  // Without Range, or when If-Range names another tag, the full 200 reply set above stands.
  if (range.empty() || (!ifRange.empty() && ifRange != etag)) return;
  size_t first = 0, count = 0;
  bool satisfiable = true;
  size_t size = file->data.size();
  if (!parseRange(range, size, first, count, satisfiable)) return;
  if (!satisfiable) {
    plainError(reply, 416, "invalid range: failed to overlap");
    // plainError replaced the view with a text body; Content-Range gives the file's full size.
    reply.set("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  reply.status = 206;
  reply.view = file->data.substr(first, count);
  // The last byte is inclusive: first 10, count 90 gives "bytes 10-99/100".
  reply.set("Content-Range",
            "bytes " + std::to_string(first) + "-" + std::to_string(first + count - 1) + "/" + std::to_string(size));
}

}  // namespace kramo
