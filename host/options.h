#pragma once
// The host's three command-line options, parsed the way Go-style flag parsers do:
// one or two dashes, "=value" or the value as the next argument, a boolean alone
// meaning true; parsing stops at "--" or at the first argument that is no option.
#include <string>
#include <vector>

namespace kramo {

struct Options {
  bool noBrowser = false;
  std::string data;
  long long port = 0;
};

enum class ParseOutcome { Run, Help, Malformed };

struct ParseResult {
  ParseOutcome outcome = ParseOutcome::Run;
  Options options;
  std::string error;  // for Malformed: the first line of the complaint
};

ParseResult parseOptions(const std::vector<std::string>& args);

// The usage text with the three help texts, ending with a line break.
std::string usageText(const std::string& program);

}  // namespace kramo
