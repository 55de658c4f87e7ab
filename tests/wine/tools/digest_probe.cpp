// Runs the host's own digest and random routines inside Wine, so that a Linux test
// can hold them against OpenSSL's: for every file named on the command line one
// line with its SHA-256 digest; "--random N" prints N random bytes in hex instead.
#include <cstdio>
#include <string>

#include "digest.h"
#include "platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = kramo::platform::arguments(argc, argv);
  for (size_t i = 0; i < args.size(); ++i) {
    std::string line;
    if (args[i] == "--random" && i + 1 < args.size()) {
      if (auto e = kramo::randomHex(std::stoul(args[++i]), line)) line = "error: " + *e;
    } else {
      std::string bytes;
      if (auto e = kramo::platform::readFile(args[i], bytes)) line = "error: " + *e;
      else line = kramo::sha256Hex(bytes);
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
