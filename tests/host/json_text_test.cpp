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

std::string indented(std::string_view s, int level = 0) {
  std::string out;
  appendIndented(out, s, level);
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

TEST(JsonText, IndentsByTwoBlanksWithEmptyContainersCompact) {
  EXPECT_EQ(indented(R"({"a":[1,{"b":[]}],"c":{},"d":"<"})"),
            "{\n  \"a\": [\n    1,\n    {\n      \"b\": []\n    }\n  ],\n  \"c\": {},\n  \"d\": \"\\u003c\"\n}");
  // Nested at a level: continuation lines carry that level's indentation.
  EXPECT_EQ(indented(R"({"x":1})", 1), "{\n    \"x\": 1\n  }");
  // Re-indenting indented text gives the same text; compacting it gives the compact form.
  std::string once = indented(R"({"k":[1,2,{"z":null}],"n":-1.0e-2})");
  EXPECT_EQ(indented(once), once);
  EXPECT_EQ(compact(once), R"({"k":[1,2,{"z":null}],"n":-1.0e-2})");
}

TEST(JsonText, IndentingStopsAtTheLimitInsteadOfGrowingWithoutBound) {
  // Nesting makes indentation grow with the square of the depth.
  std::string deep = std::string(5000, '[') + std::string(5000, ']');
  std::string out;
  EXPECT_FALSE(appendIndented(out, deep, 0, 1000000));
  EXPECT_LT(out.size(), 1100000u);
  std::string small = R"({"a":[1]})";
  std::string exact = indented(small);
  out.clear();
  EXPECT_TRUE(appendIndented(out, small, 0, exact.size()));
  out.clear();
  EXPECT_FALSE(appendIndented(out, small, 0, exact.size() - 1));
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
