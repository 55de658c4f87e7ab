#pragma once
// Starts the real kramo-studio for a test and talks to it.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "http_client.h"

namespace kramo::test {

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// Names in a folder, sorted ("." and ".." left out); empty when it does not exist.
std::vector<std::string> listDir(const std::string& path);

// A folder for PATH holding stand-ins for the browsers and xdg-open: each appends
// its name and arguments, one per line, to calls.log in that folder and exits.
std::string makeFakeTools(const TempDir& dir);
std::string makeFakeTools(const std::string& folder);

// The executable to start (the one built with the tests unless changed).
std::string& hostBinary();

struct Launch {
  std::vector<std::string> args;          // after the program name
  std::string pathEnv;                    // PATH for the host (fake tools); empty: an empty folder
  long long fileSizeLimit = -1;           // RLIMIT_FSIZE in bytes, -1 for none
  long long openFileLimit = -1;           // RLIMIT_NOFILE, -1 for none
  long long stackLimit = -1;              // RLIMIT_STACK in bytes (also threads' default), -1 for none
  std::vector<std::string> runner = {};   // a program that runs the host (Wine), with its arguments
  std::vector<std::string> env = {};      // "NAME=value" entries added to, or replacing, the defaults
  double urlSeconds = 10;                 // how long start() waits for the URL
};

class HostProcess {
 public:
  // Starts `-no-browser -port 0 -data <data>` (plus extra args) and reads the URL.
  static std::unique_ptr<HostProcess> start(const std::string& data, const std::string& pathEnv = {},
                                            long long fileSizeLimit = -1);
  // The same with these arguments and limits; waits for the URL.
  static std::unique_ptr<HostProcess> start(const Launch& launch);
  // Starts with exactly these arguments and does not wait for any output.
  static std::unique_ptr<HostProcess> spawn(const Launch& launch);
  ~HostProcess();

  Response call(const std::string& method, const std::string& route, const std::string& body = {},
                std::vector<std::pair<std::string, std::string>> headers = {}) const;
  // A call in two steps: its request bytes, then the exchange alone (for timing).
  std::string request(const std::string& method, const std::string& route, const std::string& body = {}) const;
  Response exchange(const std::string& request) const;

  // Waits up to `seconds` for the process to end; its exit status, or -1 if still running.
  int waitExit(double seconds);
  void kill(int signal);
  bool running();
  // Everything the process wrote to standard output / error so far (after it ended: all).
  std::string output();
  std::string errors();
  // Talks to the host at this URL ("http://127.0.0.1:PORT/s/TOKEN/", with or
  // without a final line break) from now on.
  void useUrl(const std::string& text);

  pid_t pid = 0;
  std::string url;
  std::string prefix;  // "/s/<token>/"
  unsigned short port = 0;

 private:
  void drain(double seconds);
  int outFd_ = -1;
  int errFd_ = -1;
  std::string out_;
  std::string err_;
  bool reaped_ = false;
  int status_ = -1;
};

// Standard base64 (with "=" padding), as the client encodes export files.
std::string b64(const std::string& bytes);

// A minimal project that passes the envelope check, with an optional extra member.
std::string project(const std::string& extra = {});

}  // namespace kramo::test
