#pragma once
// JSON as text. The project is an opaque document the host must store and return
// unchanged in meaning, so it is never decoded into values: it is validated, stored
// as posted and copied token by token for replies (numbers exactly as written, keys
// in their order). Only the few fields the host itself needs (an envelope, a
// revision, a name) are decoded.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.h"

namespace kramo::json {

// The whole text must be one JSON value with optional white space around it. The
// error text names the fault like a JSON reader does.
Error validate(std::string_view text);

// Appends a valid JSON value without white space. Within strings "<", ">" and "&"
// become \u003c, \u003e, \u0026; every other token is copied as written.
void appendCompact(std::string& out, std::string_view valid);

// The members of one JSON object, in document order: decoded key and raw value text.
using Members = std::vector<std::pair<std::string, std::string_view>>;

// Reads `text` as one JSON object, checking it on the way. `null` gives no members
// and sets `isNull`; any other kind is a type error naming `what`. Anything but white
// space after the value is an error: `trailingError` when given, else the reader's.
// Strings may hold any bytes: files already stored are read as they are.
Error objectMembers(std::string_view text, Members& out, std::string_view what, bool* isNull = nullptr,
                    std::string_view trailingError = {});

// The same for a request body, whose strings must be valid UTF-8 (the store keeps only
// valid text). With `inner`, the members of the object that is the value of the
// member `innerKey` are read on the same pass (left empty when it is no object).
Error requestMembers(std::string_view body, Members& out, std::string_view what, std::string_view trailingError,
                     std::string_view innerKey = {}, Members* inner = nullptr);

// The raw value of the last member called `key` (later duplicates win), or empty.
std::string_view member(const Members& members, std::string_view key);

// Kind of a raw value by its first byte: '{', '[', '"', 'n' (null), 't'/'f', or '0' (number).
char kindOf(std::string_view raw);

// Decodes a raw string token (with its quotes). Invalid surrogates become U+FFFD.
std::string decodeString(std::string_view raw);

// Reads a raw token as a signed 64-bit integer; `field` names it in the error.
Error decodeInt64(std::string_view raw, std::string_view field, int64_t& out);

// Appends `text` as a JSON string: quotes, \" \\ \n \r \t, other control characters
// as \u00XX, and "<", ">", "&" escaped as above.
void appendQuoted(std::string& out, std::string_view text);

// The type error of a member with the wrong kind of value.
std::string typeError(std::string_view raw, std::string_view field, std::string_view wanted);

}  // namespace kramo::json
