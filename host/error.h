#pragma once
// Host routines report failure as a value, never by throwing: the text is what the
// user finally reads in a JSON error reply or in the error box.
#include <optional>
#include <string>

namespace kramo {

using Error = std::optional<std::string>;

}  // namespace kramo
