// The Windows digest and random source (the system's CNG) against OpenSSL's on the
// same bytes: lengths around SHA-256's block and padding boundaries, and more.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "digest.h"
#include "host_process.h"
#include "wine.h"

namespace kramo::test {
namespace {

// Lines are split on \n and a trailing \r is dropped, so CRLF output compares equal to the hex
// strings. A last line without \n is kept, and a final \n adds no empty line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    at = nl + 1;
  }
  return out;
}

TEST(WindowsDigest, MatchesOpenSslOnTheSameBytes) {
  Wine& wine = Wine::get();
  TempDir dir;
  // A fixed seed makes the random inputs the same on every run.
  std::mt19937 rng(7);
  std::vector<std::string> inputs, args;
  // SHA-256 adds 1 padding byte and an 8-byte length to the data: 55 + 9 = 64 fits one block,
  // while 56 + 9 = 65 needs a second block. In the same way, 119 and 120 straddle the two-block
  // boundary.
  for (size_t size : {0, 1, 3, 55, 56, 63, 64, 65, 119, 120, 1000, (5 << 20) + 3}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    // The non-ASCII name also exercises the conversion to a Windows path.
    std::string path = dir / ("Prüfsumme " + std::to_string(size) + ".bin");
    writeFile(path, bytes);
    inputs.push_back(bytes);
    args.push_back(Wine::windowsPath(path));
  }
  args.insert(args.end(), {"--random", "32", "--random", "32"});
  std::string out;
  ASSERT_EQ(wine.run(wine.build() + "/tests/wine/tools/digest-probe.exe", args, 120, &out), 0) << out;
  std::vector<std::string> got = lines(out);
  // The probe prints one digest per file, followed by one line for each --random request.
  ASSERT_EQ(got.size(), inputs.size() + 2) << out;
  for (size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(got[i], sha256Hex(inputs[i])) << inputs[i].size() << " bytes";

  std::set<std::string> randoms{got[inputs.size()], got[inputs.size() + 1]};
  // The two 32-byte random draws must differ, and each must print as 64 lowercase hex digits.
  EXPECT_EQ(randoms.size(), 2u);
  for (const auto& r : randoms) {
    EXPECT_EQ(r.size(), 64u) << r;
    EXPECT_EQ(r.find_first_not_of("0123456789abcdef"), std::string::npos) << r;
  }
}

}  // namespace
}  // namespace kramo::test
