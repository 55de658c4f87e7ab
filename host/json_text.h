#pragma once
// JSON as text. The project is an opaque document the host must store and return
// unchanged in meaning, so it is never decoded into values: it is validated and
// copied token by token (numbers exactly as written, keys in their order), compacted
// for replies or indented for the workspace file. Only the few fields the host itself
// needs (an envelope, a revision, a name) are decoded.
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

// Appends a valid JSON value indented by two blanks per level, starting at `level`
// (the opening bracket is written where `out` ends). Empty arrays and objects stay
// "[]" and "{}". Strings are escaped as by appendCompact. Indentation grows with
// depth, so a deeply nested value can grow without bound: when the appended text
// would pass `limit` bytes, it stops and returns false (`out` is then incomplete).
bool appendIndented(std::string& out, std::string_view valid, int level, size_t limit = SIZE_MAX);

// The members of one JSON object, in document order: decoded key and raw value text.
using Members = std::vector<std::pair<std::string, std::string_view>>;

// Reads `text` as one JSON object, checking it on the way. `null` gives no members
// and sets `isNull`; any other kind is a type error naming `what`. Anything but white
// space after the value is an error: `trailingError` when given, else the reader's.
Error objectMembers(std::string_view text, Members& out, std::string_view what, bool* isNull = nullptr,
                    std::string_view trailingError = {});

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
