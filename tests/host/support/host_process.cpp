/*
 * Runs the host binary as a child process for the tests and talks to it. spawn forks and execs it
 * with a small fixed environment, pipes for standard output and error, and optional resource
 * limits. start then waits for the first output line, treats it as the session URL and splits it
 * into a port and a path prefix, which call, request and exchange use for every request. drain
 * collects pipe output into buffers that output() and errors() return. running() reaps the child
 * once and keeps its status for waitExit(). Alongside are file helpers, a temporary folder, fake
 * browser scripts that log their arguments, base64 and a minimal project builder.
 */
#include "host_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kramo::test {

// mkdtemp needs a writable, NUL-terminated buffer ending in XXXXXX and replaces those characters
// in place, so path_ is read back from the buffer rather than from pattern.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kramo-host-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// lstat rather than stat, so a dangling symbolic link still counts as present.
bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Sorted and without "." and ".." so lists compare equal regardless of directory order; a folder
// that cannot be opened gives an empty list.
std::vector<std::string> listDir(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(path.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string makeFakeTools(const TempDir& dir) { return makeFakeTools(dir.path()); }

// Each script appends its own name without the folder, then each argument on its own line, then a
// "--" line, to bin/calls.log. For example, "chromium --app=U" logs "chromium\n--app=U\n--\n". The
// returned folder is meant to go on PATH.
std::string makeFakeTools(const std::string& folder) {
  std::string bin = folder + "/bin";
  std::filesystem::create_directories(bin);
  for (const char* name : {"chromium", "xdg-open"}) {
    std::string script = bin + "/" + name;
    writeFile(script, "#!/bin/sh\nfor a in \"${0##*/}\" \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + bin +
                          "/calls.log'\nprintf -- '--\\n' >> '" + bin + "/calls.log'\n");
    ::chmod(script.c_str(), 0755);
  }
  return bin;
}

// Returns a reference to a static, so an assignment changes the binary for every later spawn.
std::string& hostBinary() {
  static std::string path = KRAMO_BINARY;
  return path;
}

// argv is the runner words first, then the host binary, then the host's own arguments, so a runner
// can wrap the binary.
std::unique_ptr<HostProcess> HostProcess::spawn(const Launch& launch) {
  int out[2], err[2];
  // All four ends are close-on-exec. In the child, dup2 copies the write ends onto 1 and 2 without
  // that flag, so only standard output and error survive execve.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv = launch.runner;
  argv.push_back(hostBinary());
  argv.insert(argv.end(), launch.args.begin(), launch.args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  // With an empty pathEnv, PATH names a folder that does not exist, so the host finds no browser
  // to launch; HOME is likewise absent and TZ is fixed to UTC.
  std::string pathEnv = "PATH=" + (launch.pathEnv.empty() ? std::string("/nonexistent") : launch.pathEnv);
  std::string tmpEnv = std::string("TMPDIR=") + (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  std::vector<std::string> env{pathEnv, "HOME=/nonexistent", tmpEnv, "TZ=UTC"};
  for (const auto& entry : launch.env) {
    // An extra entry replaces any default with the same "NAME=" prefix. For example, "PATH=/x"
    // removes the built-in PATH before it is appended.
    std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(entry);
  }
  std::vector<char*> cenv;
  for (auto& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Each limit is applied only when non-negative; -1 leaves the inherited value. Soft and hard
    // limits are set equal, so the child cannot raise them again.
    if (launch.fileSizeLimit >= 0) {
      rlimit lim{static_cast<rlim_t>(launch.fileSizeLimit), static_cast<rlim_t>(launch.fileSizeLimit)};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    // A low descriptor cap is how a test makes the host's accept calls run out of descriptors.
    if (launch.openFileLimit >= 0) {
      rlimit lim{static_cast<rlim_t>(launch.openFileLimit), static_cast<rlim_t>(launch.openFileLimit)};
      ::setrlimit(RLIMIT_NOFILE, &lim);
    }
    // RLIMIT_STACK is set before execve, so it applies to the host from its start.
    if (launch.stackLimit >= 0) {
      rlimit lim{static_cast<rlim_t>(launch.stackLimit), static_cast<rlim_t>(launch.stackLimit)};
      ::setrlimit(RLIMIT_STACK, &lim);
    }
    ::execve(cargv[0], cargv.data(), cenv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // The parent keeps only the read ends; it closed its copies of the write ends, so the pipes
  // report end of file once the child exits.
  auto host = std::unique_ptr<HostProcess>(new HostProcess());
  host->pid = pid;
  host->outFd_ = out[0];
  host->errFd_ = err[0];
  return host;
}

std::unique_ptr<HostProcess> HostProcess::start(const std::string& data, const std::string& pathEnv,
                                                long long fileSizeLimit) {
  // No browser, port 0 so the host picks a free port, and the given data folder.
  return start(Launch{{"-no-browser", "-port", "0", "-data", data}, pathEnv, fileSizeLimit});
}

// Waits until a full line is printed, urlSeconds pass or the child exits, and throws with the
// captured standard error if no line arrived.
std::unique_ptr<HostProcess> HostProcess::start(const Launch& launch) {
  auto host = spawn(launch);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(launch.urlSeconds);
  while (host->out_.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    host->drain(0.05);
    if (!host->running()) break;
  }
  size_t nl = host->out_.find('\n');
  if (nl == std::string::npos) throw std::runtime_error("host printed no URL: " + host->err_);
  host->useUrl(host->out_.substr(0, nl));
  return host;
}

void HostProcess::useUrl(const std::string& text) {
  url = text;
  while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
  // http://127.0.0.1:PORT/s/TOKEN/
  size_t colon = url.find(':', 7);
  size_t slash = url.find('/', colon);
  port = static_cast<unsigned short>(std::stoi(url.substr(colon + 1, slash - colon - 1)));
  prefix = url.substr(slash);
}

// Kills and reaps a child that is still running, so no zombie outlives the test.
HostProcess::~HostProcess() {
  if (running()) {
    ::kill(pid, SIGKILL);
    waitExit(5);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

// Routes are relative. For example, "api/init" becomes prefix + "api/init", as in
// "/s/abc/api/init".
Response HostProcess::call(const std::string& method, const std::string& route, const std::string& body,
                           std::vector<std::pair<std::string, std::string>> headers) const {
  return send(port, Call{method, prefix + route, body, std::move(headers)});
}

std::string HostProcess::request(const std::string& method, const std::string& route, const std::string& body) const {
  return requestBytes(port, Call{method, prefix + route, body, {}});
}

// Sends the request text exactly as given; no prefix is added.
Response HostProcess::exchange(const std::string& request) const { return kramo::test::exchange(port, request); }

// Waits up to the given time for either pipe, then reads at most one 4096-byte chunk from each
// ready pipe. POLLHUP is included so the last bytes after exit are still read; a read of 0 or an
// error is ignored.
void HostProcess::drain(double seconds) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (::poll(fds, 2, static_cast<int>(seconds * 1000)) <= 0) return;
  char buf[4096];
  for (int i = 0; i < 2; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
    ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
    if (n > 0) (i == 0 ? out_ : err_).append(buf, static_cast<size_t>(n));
  }
}

// Once waitpid has returned the child, reaped_ stops further waits on that pid. The status is the
// exit code, or 128 plus the signal, so SIGKILL gives 137.
bool HostProcess::running() {
  if (reaped_) return false;
  int status = 0;
  pid_t r = ::waitpid(pid, &status, WNOHANG);
  if (r == pid) {
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// Polls every 5 ms and returns -1 if the child is still running at the deadline; tests use a short
// wait, such as 0.5 s, to show a child stays up.
int HostProcess::waitExit(double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

// Does nothing once the child has been reaped, so a pid that is no longer ours is not signalled.
void HostProcess::kill(int signal) {
  if (running()) ::kill(pid, signal);
}

// Up to twenty 10 ms drains pick up output that is still in the pipe, then the accumulated text is
// returned.
std::string HostProcess::output() {
  for (int i = 0; i < 20; ++i) drain(0.01);
  return out_;
}

std::string HostProcess::errors() {
  for (int i = 0; i < 20; ++i) drain(0.01);
  return err_;
}

// Standard base64 with '=' padding. Full 3-byte groups become four characters; one leftover byte
// gives two characters and "==", two give three and "=". For example, "a" (0x61) gives n =
// 0x610000, then indices 24 and 16, so "YQ==".
std::string b64(const std::string& bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(a[(n >> s) & 63]);
  }
  if (i + 1 == bytes.size()) {
    uint32_t n = uint8_t(bytes[i]) << 16;
    out += {a[n >> 18], a[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    uint32_t n = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
    out += {a[n >> 18], a[(n >> 12) & 63], a[(n >> 6) & 63], '='};
  }
  return out;
}

// The extra members are inserted before the closing brace. For example, project("\"n\":1") ends
// with ",\"categories\":[],\"n\":1}".
std::string project(const std::string& extra) {
  std::string p = R"({"format":"moravent-kramo","version":1,"products":[],"packages":[],"categories":[])";
  if (!extra.empty()) p += "," + extra;
  return p + "}";
}

}  // namespace kramo::test
