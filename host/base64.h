#pragma once
#include <string>
#include <string_view>

#include "error.h"

namespace kramo {

// Decodes standard base64 (RFC 4648 alphabet, "=" padding required). Line breaks
// (CR, LF) are skipped; any other character outside the alphabet, or a misplaced
// "=", is an error "illegal base64 data at input byte N".
Error decodeBase64(std::string_view text, std::string& out);

}  // namespace kramo
