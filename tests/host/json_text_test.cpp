// The project passes through the host as text: these tests pin down that it keeps
// its meaning exactly (numbers, escapes, key order) while being re-spaced.
#include <gtest/gtest.h>

#include "json_text.h"

namespace kramo::json {
namespace {

std::string compact(std::string_view s) {
  std::string out;
  appendCompact(out, s);
  return out;
}

TEST(JsonText, CompactKeepsTokensAsWrittenAndEscapesMarkup) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" { \"b\" : 1 , \"a\" : [ ] } ", R"({"b":1,"a":[]})"},
      {"[1.50e+3, -0, 123456789012345678901234567890, 1E-7]", "[1.50e+3,-0,123456789012345678901234567890,1E-7]"},
      {R"("\u00e9\n\"\/ x")", R"("\u00e9\n\"\/ x")"},
      {R"({"s":"<a href='x'>&amp;</a>"})", R"({"s":"\u003ca href='x'\u003e\u0026amp;\u003c/a\u003e"})"},
      {"[true,false,null,{}]", "[true,false,null,{}]"},
      {"\"caf\xC3\xA9 \xE2\x80\x94\"", "\"caf\xC3\xA9 \xE2\x80\x94\""},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(c.in), c.out) << c.in;
}

TEST(JsonText, RequestTextMustBeValidUtf8) {
  struct Case {
    std::string text;
    size_t badByte;  // 0: valid
  } cases[] = {
      {"{\"s\":\"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80 long enough to pass eight at a time\"}", 0},
      {"{\"s\":\"A\xFF\xC0\x80" "B\"}", 7},                         // a stray byte, then an overlong NUL
      {"{\"s\":\"A\xC0\x80" "B\"}", 7},                              // overlong
      {"{\"s\":\"\xED\xA0\x80\"}", 6},                                // an encoded surrogate
      {"{\"s\":\"\xF4\x90\x80\x80\"}", 6},                           // beyond U+10FFFF
      {"{\"s\":\"plain text for a whole word \xE2\x80\"}", 34},  // cut short at the end
      {"{\"\xFEkey\":1}", 2},                                      // in a key too
  };
  for (const auto& c : cases) {
    Members m;
    Error e = requestMembers(c.text, m, "T", {});
    if (c.badByte == 0) {
      EXPECT_FALSE(e.has_value()) << *e;
    } else {
      EXPECT_EQ(e.value_or(""), "Text is not valid UTF-8 at byte " + std::to_string(c.badByte) +
                                    " of the request. Nothing was stored.")
          << c.text;
      // Files already stored are read as they are.
      EXPECT_FALSE(objectMembers(c.text, m, "T").has_value()) << c.text;
    }
  }
}

TEST(JsonText, ARequestsInnerObjectIsReadOnTheSamePass) {
  std::string inner = R"( {"a":1,"b":"x\"}","c":[{"d":"]}\\"},[]],"a":"later"} )";
  Members body, members, alone;
  ASSERT_FALSE(requestMembers(R"({"revision":3,"project":)" + inner + "}", body, "T", {}, "project", &members));
  ASSERT_FALSE(objectMembers(inner, alone, "T").has_value());
  EXPECT_EQ(members, alone);
  EXPECT_EQ(member(members, "a"), "\"later\"");
  EXPECT_EQ(member(body, "project").substr(0, 7), R"({"a":1,)");
  // The last such member counts; another kind of value leaves none.
  ASSERT_FALSE(requestMembers(R"({"project":{"x":1},"project":{"y":2}})", body, "T", {}, "project", &members));
  EXPECT_EQ(members, (Members{{"y", "2"}}));
  members.clear();
  ASSERT_FALSE(requestMembers(R"({"project":[{"x":1}]})", body, "T", {}, "project", &members));
  EXPECT_TRUE(members.empty());
}

TEST(JsonText, AStringEndsAtItsFirstSpecialByteWhereverItLies) {
  // Plain text is passed over in blocks: every length around a block's size, with
  // the quote, an escape, a control character or a stray byte at every place in it,
  // and strings that end near the end of the text.
  for (size_t length = 0; length <= 40; ++length) {
    std::string plain(length, 'x');
    for (const std::string& tail : {std::string(",\"b\":1}"), std::string("}")}) {
      Members m;
      std::string text = "{\"a\":\"" + plain + "\"" + tail;
      ASSERT_FALSE(requestMembers(text, m, "T", {}).has_value()) << text;
      EXPECT_EQ(member(m, "a"), "\"" + plain + "\"");
      ASSERT_FALSE(objectMembers(text, m, "T").has_value()) << text;
      EXPECT_EQ(member(m, "a"), "\"" + plain + "\"");
    }
    Members m;
    std::string array = "{\"a\":[\"" + plain + "\",\"" + plain + "\"]}";
    ASSERT_FALSE(requestMembers(array, m, "T", {}).has_value());
    EXPECT_EQ(member(m, "a"), "[\"" + plain + "\",\"" + plain + "\"]");
    for (size_t at = 0; at < length; ++at) {
      std::string s = plain;
      m.clear();
      s.replace(at, 1, "\\\"");  // an escaped quote does not end it
      std::string escaped = "{\"a\":\"" + s + "\"}";
      ASSERT_FALSE(requestMembers(escaped, m, "T", {}).has_value()) << at;
      EXPECT_EQ(member(m, "a"), "\"" + s + "\"");
      s = plain;
      s[at] = '\x01';
      EXPECT_EQ(requestMembers("{\"a\":\"" + s + "\"}", m, "T", {}).value_or(""),
                "invalid character '\\x01' in string literal");
      EXPECT_EQ(objectMembers("{\"a\":\"" + s + "\"}", m, "T").value_or(""),
                "invalid character '\\x01' in string literal");
      s[at] = '\xFF';
      EXPECT_EQ(requestMembers("{\"a\":\"" + s + "\"}", m, "T", {}).value_or(""),
                "Text is not valid UTF-8 at byte " + std::to_string(6 + at) + " of the request. Nothing was stored.");
      s.replace(at, 1, "\xC3\xA9");
      EXPECT_FALSE(requestMembers("{\"a\":\"" + s + "\"}", m, "T", {}).has_value()) << at;
    }
  }
}

TEST(JsonText, ARunOfShortStringsIsReadToItsEndAndNoFurther) {
  // A row's columns in one array: strings of every short length one after another,
  // then each byte of the run in turn replaced by a quote, a control character, a
  // stray byte or a blank (white space between columns is allowed, inside a string
  // it is text).
  std::string run;
  for (int k = 0; k < 60; ++k)
    run += (k ? ",\"" : "\"") + std::string(static_cast<size_t>(k % 9), static_cast<char>('a' + k % 26)) + "\"";
  std::string text = "{\"c\":[" + run + "],\"d\":1}";
  Members m, checked;
  ASSERT_FALSE(requestMembers(text, m, "T", {}).has_value());
  EXPECT_EQ(member(m, "c"), "[" + run + "]");
  EXPECT_EQ(member(m, "d"), "1");
  for (size_t at = 6; at < 6 + run.size(); ++at) {
    bool inText = text[at] != '"' && text[at] != ',';
    for (char c : {'"', '\x01', ' '}) {
      std::string bad = text;
      bad[at] = c;
      // The same text read as a stored file (byte by byte, its strings not checked
      // as UTF-8) is the reference.
      m.clear();
      checked.clear();
      Error fast = requestMembers(bad, m, "T", {});
      Error plain = objectMembers(bad, checked, "T");
      EXPECT_EQ(fast, plain) << at << " " << static_cast<int>(c);
      if (!fast) {
        EXPECT_EQ(m, checked) << at;
      }
    }
    std::string bad = text;
    bad[at] = '\xFF';
    Error e = requestMembers(bad, m, "T", {});
    if (inText) {
      EXPECT_EQ(e.value_or(""), "Text is not valid UTF-8 at byte " + std::to_string(at) + " of the request. Nothing was stored.");
    } else {
      EXPECT_TRUE(e.has_value()) << at;
    }
  }
}

TEST(JsonText, RefusesMalformedText) {
  const char* bad[] = {
      "",        "{",         "{\"a\"}",     "{\"a\":1,}", "[1,]",      "01",       "1.",     ".5",
      "-",       "1e",        "+1",          "tru",        "nul",       "\"abc",    "\"\\x\"", "\"\\u12g4\"",
      "\"a\tb\"", "{a:1}",    "[1] [2]",     "{\"a\":1}}", "'x'",       "NaN",      "[\"\x01\"]",
  };
  for (const char* text : bad) EXPECT_TRUE(validate(text).has_value()) << text;
  EXPECT_EQ(*validate("{\"a\":"), "unexpected end of JSON input");
  EXPECT_EQ(*validate("[1 2]"), "invalid character '2' after array element");
  EXPECT_EQ(*validate("{} x"), "invalid character 'x' after top-level value");
  EXPECT_FALSE(validate(" \r\n\t{\"a\":[1,2.5e10,\"\\ud83d\\ude00\"]} \n").has_value());
}

TEST(JsonText, RefusesNestingBeyondTheDepthLimitWithoutCrashing) {
  std::string deep(200000, '[');
  EXPECT_EQ(*validate(deep), "exceeded max depth");
  std::string fine = std::string(1000, '[') + std::string(1000, ']');
  EXPECT_FALSE(validate(fine).has_value());
}

TEST(JsonText, ObjectMembersKeepOrderAndLastDuplicateWins) {
  Members m;
  ASSERT_FALSE(objectMembers(R"( {"a":1,"b\u0041":[ 2 ],"a":"x"} )", m, "T").has_value());
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[1].first, "bA");
  EXPECT_EQ(m[1].second, "[ 2 ]");
  EXPECT_EQ(member(m, "a"), "\"x\"");
  EXPECT_EQ(member(m, "missing"), "");

  bool isNull = false;
  EXPECT_FALSE(objectMembers("null", m, "T", &isNull).has_value());
  EXPECT_TRUE(isNull);
  EXPECT_EQ(*objectMembers("[1]", m, "T"), "json: cannot unmarshal array into T");
  EXPECT_EQ(*objectMembers("{} {}", m, "T", nullptr, "Unexpected data after JSON"), "Unexpected data after JSON");
  EXPECT_FALSE(objectMembers("{} \r\n\t ", m, "T", nullptr, "Unexpected data after JSON").has_value());
}

TEST(JsonText, DecodesStringsAndIntegers) {
  EXPECT_EQ(decodeString(R"("a\"b\\c\/\b\f\n\r\t")"), "a\"b\\c/\b\f\n\r\t");
  EXPECT_EQ(decodeString(R"("\ud83d\ude00 \u00e9")"), "\xF0\x9F\x98\x80 \xC3\xA9");
  EXPECT_EQ(decodeString(R"("\ud800x")"), "\xEF\xBF\xBDx");  // lone surrogate -> U+FFFD

  int64_t v = 7;
  EXPECT_FALSE(decodeInt64("-9223372036854775808", "r", v).has_value());
  EXPECT_EQ(v, INT64_MIN);
  EXPECT_FALSE(decodeInt64("null", "r", v).has_value());
  EXPECT_EQ(v, 0);
  for (const char* bad : {"1.0", "1e2", "9223372036854775808", "\"1\"", "true", "[]"})
    EXPECT_TRUE(decodeInt64(bad, "r", v).has_value()) << bad;
}

TEST(JsonText, QuotesTextForReplies) {
  std::string out;
  appendQuoted(out, "a\"\\\n\r\t\x01<>&\xC3\xA9\xFF/");
  EXPECT_EQ(out, "\"a\\\"\\\\\\n\\r\\t\\u0001\\u003c\\u003e\\u0026\xC3\xA9\\ufffd/\"");
}

}  // namespace
}  // namespace kramo::json
