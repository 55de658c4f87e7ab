#pragma once
// The Windows executable under Wine: one fresh prefix for the whole test program,
// in the folder that tests/wine/run.sh made for this run (KRAMO_WINE_ROOT), with
// its own home folder and a stand-in for the desktop's URL handler. Every Wine
// process runs headless (no DISPLAY): an error box cannot be shown there, so it
// does not wait for anyone, and the host writes its text to standard error.
#include <string>
#include <vector>

#include "host_process.h"

namespace kramo::test {

// The folder of the Windows build (KRAMO_WINDOWS_BUILD, set by tests/wine/run.sh).
std::string windowsBuild();

class Wine {
 public:
  // The prefix, made on first use (wineboot; may take a minute on a busy machine).
  static Wine& get();

  // A launch of the Windows executable with these arguments.
  Launch launch(std::vector<std::string> args) const;
  // Runs a Windows program to its end (at most `seconds`); its exit status, -1 when
  // it had to be killed. Standard output goes to `out`.
  int run(const std::string& program, const std::vector<std::string>& args, double seconds,
          std::string* out = nullptr) const;

  // The Windows name of a Linux path (drive Z: is the Linux root).
  static std::string windowsPath(const std::string& path);
  // The Linux path of a folder or file on drive C: of the prefix, e.g. "Program Files".
  std::string driveC(const std::string& rel) const;

  const std::string& build() const { return build_; }  // the Windows build folder
  // Calls of the desktop's URL handler (xdg-open), as makeFakeTools logs them.
  std::string urlHandlerCalls() const;

 private:
  Wine();
  std::vector<std::string> env() const;
  int runUnix(std::vector<std::string> argv, double seconds, std::string* out = nullptr) const;
  std::string root_, build_, prefix_, home_, bin_;
};

}  // namespace kramo::test
