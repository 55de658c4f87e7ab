#include "json_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KRAMO_JSON_SSE2 1
#endif
#if defined(__GNUC__)
#define KRAMO_NOINLINE __attribute__((noinline))
#else
#define KRAMO_NOINLINE
#endif

namespace kramo::json {
namespace {

// Deeper documents are refused instead of exhausting the stack of the handler. Each
// level costs a few hundred bytes of stack in the recursive walk, and a request thread
// may have as little as 1 MiB (the Windows default); a project nests only a few levels.
constexpr int kMaxDepth = 1000;

constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string quoteChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c == '\'') return "'\\''";
  if (c == '"') return "'\"'";
  if (c < 0x20 || c >= 0x7f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "'\\x%02x'", c);
    return buf;
  }
  return std::string("'") + ch + "'";
}

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8Length(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(k) & 0xC0) != 0x80) return 0;
  if (n == 3 && ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0))) return 0;
  if (n == 4 && ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90))) return 0;
  return n;
}

// Check only reads; Strict reads and also requires strings to be valid UTF-8;
// Compact writes the text without white space.
enum class Mode { Check, Strict, Compact };

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;
// Bit 7 of each byte of `v` that equals `c` (exact as a test for "any").
constexpr uint64_t bytesEqual(uint64_t v, unsigned char c) {
  uint64_t x = v ^ (kOnes * c);
  return (x - kOnes) & ~x & kHighs;
}

// One pass over a JSON text that checks it and, unless only checking, writes it out
// compacted. A hand-written scanner because no JSON library here copies tokens
// verbatim (number text, escapes) while dropping white space and escaping "<", ">",
// "&", and none checks a whole document's text as UTF-8 on the same pass. The one
// vectorised validator among the system's packages (simdjson) comes as a Linux
// library only, with nothing to build it for Windows, and checks a whole document
// only by building a tape of it several times the document's size; so the
// scanner's own hot loop is vectorised instead (SSE2, which every x86-64 processor
// has and both builds compile for).
template <Mode M>
class Walker {
 public:
  Walker(std::string_view text, size_t pos, std::string* out) : s_(text), i_(pos), out_(out) {}

  bool value(int depth) {
    if (i_ >= s_.size()) return unexpectedEnd();
    char c = s_[i_];
    switch (c) {
      case '{': return object(depth + 1);
      case '[': return array(depth + 1);
      case '"': return string();
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      default:
        if (c == '-' || isDigit(c)) return number();
        return invalid(c, "looking for beginning of value");
    }
  }

  // Reads an object's members (keys decoded, values raw), checking as it goes.
  // With `inner`, the value of a member called `innerKey` that is an object is read
  // the same way into `inner` (the last such member's, as duplicates go).
  bool members(Members& out, int depth = 1, std::string_view innerKey = {}, Members* inner = nullptr) {
    ++i_;
    space();
    if (i_ >= s_.size()) return unexpectedEnd();
    if (s_[i_] == '}') return ++i_, true;
    for (;;) {
      if (i_ >= s_.size()) return unexpectedEnd();
      if (s_[i_] != '"') return invalid(s_[i_], "looking for beginning of object key string");
      size_t keyStart = i_;
      if (!string()) return false;
      std::string key = decodeString(s_.substr(keyStart, i_ - keyStart));
      space();
      if (i_ >= s_.size()) return unexpectedEnd();
      if (s_[i_] != ':') return invalid(s_[i_], "after object key");
      ++i_;
      space();
      size_t valueStart = i_;
      if (inner && key == innerKey && i_ < s_.size() && s_[i_] == '{') {
        inner->clear();
        if (!members(*inner, depth + 1)) return false;
      } else if (!value(depth)) {
        return false;
      }
      out.emplace_back(std::move(key), s_.substr(valueStart, i_ - valueStart));
      bool more = false;
      if (!next('}', "after object key:value pair", more)) return false;
      if (!more) return true;
    }
  }

  void space() {
    // Any byte above the blank is no white space: one comparison for most bytes.
    while (i_ < s_.size() && static_cast<unsigned char>(s_[i_]) <= ' ' && isSpace(s_[i_])) ++i_;
  }

  // After the value: nothing but white space may follow.
  bool end() {
    space();
    if (i_ < s_.size()) return invalid(s_[i_], "after top-level value");
    return true;
  }

  size_t pos() const { return i_; }
  Error& error() { return err_; }

 private:
  bool fail(std::string text) {
    err_ = std::move(text);
    return false;
  }
  bool unexpectedEnd() { return fail("unexpected end of JSON input"); }
  bool invalid(char c, std::string_view context) {
    return fail("invalid character " + quoteChar(c) + " " + std::string(context));
  }

  static constexpr bool kReads = M == Mode::Check || M == Mode::Strict;

  void put(char c) {
    if constexpr (!kReads) out_->push_back(c);
  }
  void put(std::string_view v) {
    if constexpr (!kReads) out_->append(v);
  }

  // The opening bracket and what follows it; `empty` when the closing one does.
  bool open(int depth, char close, bool& empty) {
    if (depth > kMaxDepth) return fail("exceeded max depth");
    put(s_[i_++]);
    space();
    if (i_ >= s_.size()) return unexpectedEnd();
    empty = s_[i_] == close;
    if (empty) {
      ++i_;
      put(close);
    }
    return true;
  }

  // After a member or element: "," means another follows (`more`), the closing
  // bracket ends the container.
  bool next(char close, std::string_view context, bool& more) {
    // Compact text (what a browser sends): the comma follows the value directly.
    if (i_ < s_.size() && s_[i_] == ',') {
      ++i_;
      put(',');
      more = true;
      space();
      return true;
    }
    space();
    if (i_ >= s_.size()) return unexpectedEnd();
    more = s_[i_] == ',';
    if (!more && s_[i_] != close) return invalid(s_[i_], context);
    ++i_;
    if (more) {
      put(',');
      space();
    } else {
      put(close);
    }
    return true;
  }

  bool object(int depth) {
    bool empty = false;
    if (!open(depth, '}', empty)) return false;
    if (empty) return true;
    for (;;) {
      if (i_ >= s_.size()) return unexpectedEnd();
      if (s_[i_] != '"') return invalid(s_[i_], "looking for beginning of object key string");
      if (!string()) return false;
      space();
      if (i_ >= s_.size()) return unexpectedEnd();
      if (s_[i_] != ':') return invalid(s_[i_], "after object key");
      ++i_;
      put(':');
      space();
      if (!value(depth)) return false;
      bool more = false;
      if (!next('}', "after object key:value pair", more)) return false;
      if (!more) return true;
    }
  }

  bool array(int depth) {
    bool empty = false;
    if (!open(depth, ']', empty)) return false;
    if (empty) return true;
    for (;;) {
      if constexpr (kReads) plainColumns();
      if (!(i_ < s_.size() && s_[i_] == '"' ? string() : value(depth))) return false;
      bool more = false;
      if (!next(']', "after array element", more)) return false;
      if (!more) return true;
    }
  }

  static constexpr bool special(unsigned char c) {
    if constexpr (M == Mode::Check) return c == '"' || c == '\\' || c < 0x20;
    if constexpr (M == Mode::Strict) return c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
    return c == '"' || c == '\\' || c < 0x20 || c == '<' || c == '>' || c == '&';
  }

#ifdef KRAMO_JSON_SSE2
  // Bit k set when byte k of the sixteen at `p` ends a run of plain string text: a
  // quote, a backslash, a control character or, when strings must be checked as
  // UTF-8, any byte of 0x80 and above.
  static unsigned specialMask(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
    if constexpr (M == Mode::Strict) {
      // Signed, the bytes of 0x80 and above are negative: one comparison for both.
      stop = _mm_or_si128(stop, _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
    } else {
      stop = _mm_or_si128(stop, _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(stop));
  }
#endif

  // Reading modes pass over plain text sixteen bytes at a time where the processor
  // has SSE2 (every x86-64 one), else eight: most of a project is the text of its
  // values, so the first special byte is found with one test of a block instead of
  // a test per byte.
  void skipPlain() {
    if constexpr (kReads) {
#ifdef KRAMO_JSON_SSE2
      while (i_ + 16 <= s_.size()) {
        if (unsigned mask = specialMask(s_.data() + i_)) {
          i_ += static_cast<size_t>(__builtin_ctz(mask));
          return;
        }
        i_ += 16;
      }
#endif
      while (i_ + 8 <= s_.size()) {
        uint64_t w;
        std::memcpy(&w, s_.data() + i_, 8);
        uint64_t stop = bytesEqual(w, '"') | bytesEqual(w, '\\') | ((w - kOnes * 0x20) & ~w & kHighs);
        if constexpr (M == Mode::Strict) stop |= w & kHighs;
        if (stop) break;
        i_ += 8;
      }
    }
    while (i_ < s_.size() && !special(static_cast<unsigned char>(s_[i_]))) ++i_;
  }

  // Most strings of a project are short and plain: the closing quote is the first
  // special byte of the sixteen after the opening one. That case is settled here,
  // small enough to be inlined; every other goes on in `longString`.
  bool string() {
    if constexpr (kReads) {
      if (size_t end = plainStringEnd(i_)) {
        i_ = end + 1;
        return true;
      }
    }
    return longString();
  }

  // A row's columns: short plain strings, each followed directly by a comma and the
  // next string. Several of them are settled from one block's special bytes: a
  // string ends at its first special byte when that is a quote, and the next one's
  // specials are the bits that follow. Stops at the opening quote of the first string
  // it cannot settle so (longer, with an escape or a non-ASCII byte, or the last),
  // which the general way then reads.
  void plainColumns() {
#ifdef KRAMO_JSON_SSE2
    const char* p = s_.data();
    size_t n = s_.size(), open = i_;
    while (open + 17 <= n && p[open] == '"') {
      size_t base = open + 1, first = open;
      unsigned mask = specialMask(p + base);  // bit k: byte base + k
      while (mask) {
        size_t close = base + static_cast<size_t>(__builtin_ctz(mask));
        if (p[close] != '"' || close + 2 >= n || p[close + 1] != ',' || p[close + 2] != '"') {
          i_ = open;
          return;
        }
        open = close + 2;
        size_t next = open + 1 - base;  // the next string's first byte, as a bit
        if (next >= 16) break;
        mask &= ~0u << next;
      }
      if (open == first) break;  // not settled within a block
    }
    i_ = open;
#endif
  }

  // Where the string at `at` ends (its closing quote) when it is plain and its end
  // lies within the sixteen bytes after its opening quote; else 0.
  size_t plainStringEnd(size_t at) const {
#ifdef KRAMO_JSON_SSE2
    if (at + 17 <= s_.size() && s_[at] == '"') {
      if (unsigned mask = specialMask(s_.data() + at + 1)) {
        size_t end = at + 1 + static_cast<size_t>(__builtin_ctz(mask));
        if (s_[end] == '"') return end;
      }
    }
#else
    (void)at;
#endif
    return 0;
  }

  KRAMO_NOINLINE bool longString() {
    size_t copied = i_;
    ++i_;
    for (;;) {
      skipPlain();
      if (i_ >= s_.size()) return unexpectedEnd();
      char c = s_[i_];
      if constexpr (M == Mode::Strict) {
        if (static_cast<unsigned char>(c) >= 0x80) {
          size_t n = utf8Length(s_, i_);
          if (n == 0) return fail("Text is not valid UTF-8 at byte " + std::to_string(i_) + " of the request. Nothing was stored.");
          i_ += n;
          continue;
        }
      }
      if (c == '"') {
        ++i_;
        put(s_.substr(copied, i_ - copied));
        return true;
      }
      if (static_cast<unsigned char>(c) < 0x20) return invalid(c, "in string literal");
      if (c == '\\') {
        if (i_ + 1 >= s_.size()) return unexpectedEnd();
        char e = s_[i_ + 1];
        if (e == 'u') {
          for (size_t k = 2; k < 6; ++k) {
            if (i_ + k >= s_.size()) return unexpectedEnd();
            if (!isHex(s_[i_ + k])) return invalid(s_[i_ + k], "in \\u hexadecimal character escape");
          }
          i_ += 6;
        } else if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                   e == 't') {
          i_ += 2;
        } else {
          return invalid(e, "in string escape code");
        }
        continue;
      }
      // "<", ">" or "&": only reached when writing.
      put(s_.substr(copied, i_ - copied));
      put(c == '<' ? "\\u003c" : c == '>' ? "\\u003e" : "\\u0026");
      copied = ++i_;
    }
  }

  bool number() {
    size_t start = i_;
    if (s_[i_] == '-') {
      ++i_;
      if (i_ >= s_.size()) return unexpectedEnd();
      if (!isDigit(s_[i_])) return invalid(s_[i_], "in numeric literal");
    }
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      ++i_;
      if (i_ >= s_.size()) return unexpectedEnd();
      if (!isDigit(s_[i_])) return invalid(s_[i_], "after decimal point in numeric literal");
      while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ >= s_.size()) return unexpectedEnd();
      if (!isDigit(s_[i_])) return invalid(s_[i_], "in exponent of numeric literal");
      while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    }
    put(s_.substr(start, i_ - start));
    return true;
  }

  bool literal(std::string_view word) {
    for (size_t k = 0; k < word.size(); ++k) {
      if (i_ + k >= s_.size()) return unexpectedEnd();
      if (s_[i_ + k] != word[k]) {
        return invalid(s_[i_ + k], "in literal " + std::string(word) + " (expecting " + quoteChar(word[k]) + ")");
      }
    }
    i_ += word.size();
    put(word);
    return true;
  }

  std::string_view s_;
  size_t i_;
  std::string* out_;
  Error err_;
};

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

uint32_t hex4(std::string_view s) {
  uint32_t v = 0;
  for (char c : s.substr(0, 4)) {
    v <<= 4;
    if (isDigit(c)) v |= static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
    else v |= static_cast<uint32_t>(c - 'A' + 10);
  }
  return v;
}

// Skips JSON white space (blank, tab, line feed, carriage return) from `pos`.
size_t skipSpace(std::string_view text, size_t pos) {
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  return pos;
}

std::string kindName(std::string_view raw) {
  switch (kindOf(raw)) {
    case '{': return "object";
    case '[': return "array";
    case '"': return "string";
    case 't':
    case 'f': return "bool";
    case 'n': return "null";
    default: return "number " + std::string(raw);
  }
}

}  // namespace

Error validate(std::string_view text) {
  Walker<Mode::Check> w(text, skipSpace(text, 0), nullptr);
  if (!w.value(0) || !w.end()) return std::move(w.error());
  return std::nullopt;
}

void appendCompact(std::string& out, std::string_view valid) {
  out.reserve(out.size() + valid.size());
  Walker<Mode::Compact> w(valid, skipSpace(valid, 0), &out);
  w.value(0);
}

namespace {
template <Mode M>
Error readMembers(std::string_view text, Members& out, std::string_view what, bool* isNull,
                  std::string_view trailingError, std::string_view innerKey = {}, Members* inner = nullptr) {
  Walker<M> w(text, skipSpace(text, 0), nullptr);
  size_t start = w.pos();
  if (isNull) *isNull = false;
  bool isObject = start < text.size() && text[start] == '{';
  if (!(isObject ? w.members(out, 1, innerKey, inner) : w.value(0))) return std::move(w.error());
  size_t valueEnd = w.pos();
  if (!w.end()) return trailingError.empty() ? std::move(w.error()) : Error(std::string(trailingError));
  if (isObject) return std::nullopt;
  std::string_view raw = text.substr(start, valueEnd - start);
  if (kindOf(raw) == 'n') {
    if (isNull) *isNull = true;
    return std::nullopt;
  }
  return "json: cannot unmarshal " + kindName(raw) + " into " + std::string(what);
}
}  // namespace

Error objectMembers(std::string_view text, Members& out, std::string_view what, bool* isNull,
                    std::string_view trailingError) {
  return readMembers<Mode::Check>(text, out, what, isNull, trailingError);
}

Error requestMembers(std::string_view body, Members& out, std::string_view what, std::string_view trailingError,
                     std::string_view innerKey, Members* inner) {
  return readMembers<Mode::Strict>(body, out, what, nullptr, trailingError, innerKey, inner);
}

std::string_view member(const Members& members, std::string_view key) {
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->first == key) return it->second;
  return {};
}

char kindOf(std::string_view raw) {
  if (raw.empty()) return 0;
  char c = raw[0];
  return c == '-' || isDigit(c) ? '0' : c;
}

std::string decodeString(std::string_view raw) {
  std::string out;
  if (raw.size() < 2) return out;
  std::string_view s = raw.substr(1, raw.size() - 2);
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '\\') {
      size_t j = s.find('\\', i);
      if (j == std::string_view::npos) j = s.size();
      out.append(s.substr(i, j - i));
      i = j;
      continue;
    }
    char e = s[i + 1];
    i += 2;
    switch (e) {
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        uint32_t cp = hex4(s.substr(i));
        i += 4;
        if (cp >= 0xD800 && cp < 0xDC00) {
          uint32_t low = 0;
          if (i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') low = hex4(s.substr(i + 2));
          if (low >= 0xDC00 && low < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          } else {
            cp = 0xFFFD;
          }
        } else if (cp >= 0xDC00 && cp < 0xE000) {
          cp = 0xFFFD;
        }
        appendUtf8(out, cp);
        break;
      }
      default: out.push_back(e);  // '"', '\\', '/'
    }
  }
  return out;
}

std::string typeError(std::string_view raw, std::string_view field, std::string_view wanted) {
  return "json: cannot unmarshal " + kindName(raw) + " into field " + std::string(field) + " of type " +
         std::string(wanted);
}

Error decodeInt64(std::string_view raw, std::string_view field, int64_t& out) {
  out = 0;
  char kind = kindOf(raw);
  if (kind == 0 || kind == 'n') return std::nullopt;
  bool integer = kind == '0' && raw.find_first_of(".eE") == std::string_view::npos;
  if (integer) {
    auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), out);
    if (ec == std::errc() && end == raw.data() + raw.size()) return std::nullopt;
    out = 0;
  }
  return typeError(raw, field, "int64");
}

void appendQuoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      size_t n = utf8Length(text, i);
      if (n == 0) {
        out.append("\\ufffd");
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case '<': out.append("\\u003c"); break;
      case '>': out.append("\\u003e"); break;
      case '&': out.append("\\u0026"); break;
      default:
        if (c < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out.push_back('"');
}

}  // namespace kramo::json
