/*
 * Parses the host's command line into Options, scanning from the front until "--" or the first
 * non-option argument. Each flag takes one or two dashes, and its value follows either "=" or, for
 * -data and -port, as the next argument. The first error, or a help flag, ends parsing at once.
 */
#include "options.h"

#include <charconv>

namespace kramo {

ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  auto malformed = [&](std::string text) {
    r.outcome = ParseOutcome::Malformed;
    r.error = std::move(text);
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" or any argument not starting with a dash ends parsing; it and everything after it
    // are ignored.
    if (arg.size() < 2 || arg[0] != '-') break;  // first non-option ends the options
    size_t dashes = arg[1] == '-' ? 2 : 1;
    if (dashes == 2 && arg.size() == 2) break;  // "--"
    std::string body = arg.substr(dashes);
    // Rejects three dashes or a name that starts with "=", as in "---x" or "-=1".
    if (body.empty() || body[0] == '-' || body[0] == '=') return malformed("bad flag syntax: " + arg);
    std::string name = body;
    std::string value;
    bool hasValue = false;
    // Splits at the first "=", so "-data=a=b" gives the value "a=b".
    if (size_t eq = body.find('='); eq != std::string::npos) {
      name = body.substr(0, eq);
      value = body.substr(eq + 1);
      hasValue = true;
    }
    if (name == "h" || name == "help") {
      r.outcome = ParseOutcome::Help;
      return r;
    }
    if (name == "no-browser") {
      // A boolean takes its value only after "="; in "-no-browser false" the "false" is a
      // non-option that ends parsing.
      if (!hasValue || value == "1" || value == "t" || value == "T" || value == "true" || value == "TRUE" ||
          value == "True") {
        r.options.noBrowser = true;
      } else if (value == "0" || value == "f" || value == "F" || value == "false" || value == "FALSE" ||
                 value == "False") {
        r.options.noBrowser = false;
      } else {
        return malformed("invalid boolean value \"" + value + "\" for -no-browser: parse error");
      }
      continue;
    }
    if (name != "data" && name != "port") return malformed("flag provided but not defined: -" + name);
    if (!hasValue) {
      if (i + 1 >= args.size()) return malformed("flag needs an argument: -" + name);
      // The next argument is taken even if it starts with a dash: "-data -port" sets data to
      // "-port".
      value = args[++i];
    }
    if (name == "data") {
      r.options.data = value;
    } else {
      long long port = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      // The whole value must be digits, with an optional leading "-": "12x" is a parse error. An
      // overlong number such as "99999999999999999999" is still consumed whole, so it is reported
      // as out of range.
      bool whole = !value.empty() && end == value.data() + value.size();
      if (whole && ec == std::errc::result_out_of_range)
        return malformed("invalid value \"" + value + "\" for flag -port: value out of range");
      if (!whole || ec != std::errc())
        return malformed("invalid value \"" + value + "\" for flag -port: parse error");
      r.options.port = port;
    }
  }
  return r;
}

std::string usageText(const std::string& program) {
  return "Usage of " + program +
         ":\n"
         "  -data string\n"
         "    \tOptional workspace directory\n"
         "  -no-browser\n"
         "    \tDo not launch the UI (for local tests)\n"
         "  -port int\n"
         "    \tLoopback port, 0 chooses a free port\n";
}

}  // namespace kramo
