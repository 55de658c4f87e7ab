/*
 * Finds and sets header fields by name, ignoring ASCII letter case; each lookup scans the list in
 * order and returns the first match's value, or an empty view when no field matches.
 */
#include "http_types.h"

#include <algorithm>
#include <cctype>

namespace kramo {
namespace {
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

std::string_view Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
  return {};
}

// Overwrites only the first matching field, which keeps its spelling and place; a new field is
// appended only when none matches.
void Reply::set(std::string_view name, std::string value) {
  for (auto& [k, v] : headers) {
    if (sameName(k, name)) {
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::move(value));
}

std::string_view Reply::get(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
  return {};
}

}  // namespace kramo
