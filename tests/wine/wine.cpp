#include "wine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace kramo::test {
namespace {

std::string requiredEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) throw std::runtime_error(std::string(name) + " is not set: run the Wine tests with make test-wine");
  return v;
}

}  // namespace

std::string windowsBuild() { return requiredEnv("KRAMO_WINDOWS_BUILD"); }

Wine& Wine::get() {
  static std::unique_ptr<Wine> wine(new Wine());
  return *wine;
}

Wine::Wine() {
  root_ = requiredEnv("KRAMO_WINE_ROOT");
  build_ = windowsBuild();
  prefix_ = root_ + "/prefix";
  home_ = root_ + "/home";
  bin_ = root_ + "/bin";
  std::filesystem::create_directories(home_);
  std::filesystem::create_directories(bin_);
  // xdg-open, which Wine's browser bridge calls for a URL, logs instead of opening.
  std::string fake = makeFakeTools(root_);
  if (fake != bin_) throw std::runtime_error("unexpected fake tools folder " + fake);
  hostBinary() = build_ + "/kramo-studio.exe";
  std::string out;
  int status = run("wineboot", {"--init"}, 300, &out);
  if (status != 0) throw std::runtime_error("wineboot failed (" + std::to_string(status) + "): " + out);
  // The prefix is complete once its background setup has ended and the server with it.
  status = runUnix({"/usr/bin/wineserver", "-w"}, 300, &out);
  if (status != 0) throw std::runtime_error("wineserver -w failed (" + std::to_string(status) + "): " + out);
}

std::vector<std::string> Wine::env() const {
  return {"PATH=" + bin_ + ":/usr/bin:/bin",
          "HOME=" + home_,
          "WINEPREFIX=" + prefix_,
          "WINEDEBUG=-all",
          // No Mono or Gecko download prompts, no menu entries in the home folder.
          "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d",
          // Wine turns the Linux arguments into UTF-16 by the locale's character set.
          "LC_ALL=C.UTF-8",
          // Wine's server is found through a folder under TMPDIR: one for every process
          // of the prefix, so that they all share one server (and run.sh can end it).
          "TMPDIR=" + root_ + "/tmp"};
}

Launch Wine::launch(std::vector<std::string> args) const {
  Launch l;
  l.args = std::move(args);
  l.pathEnv = bin_ + ":/usr/bin:/bin";
  l.runner = {"/usr/bin/wine"};
  l.env = env();
  l.urlSeconds = 120;
  return l;
}

int Wine::run(const std::string& program, const std::vector<std::string>& args, double seconds,
              std::string* out) const {
  std::vector<std::string> argv{"/usr/bin/wine", program};
  argv.insert(argv.end(), args.begin(), args.end());
  return runUnix(argv, seconds, out);
}

// The output goes to a file, not a pipe: Wine's helper processes that outlive the
// program would die of a closed pipe halfway through their work (wineboot's setup).
int Wine::runUnix(std::vector<std::string> argv, double seconds, std::string* out) const {
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  std::vector<std::string> envs = env();
  envs.push_back("TZ=UTC");
  std::vector<char*> cenv;
  for (auto& e : envs) cenv.push_back(e.data());
  cenv.push_back(nullptr);

  static int runs = 0;
  std::string log = root_ + "/run-" + std::to_string(++runs) + ".log";
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + log);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execve(cargv[0], cargv.data(), cenv.data());
    ::_exit(127);
  }
  ::close(fd);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  bool killed = false;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      killed = true;
      break;
    }
    ::usleep(20000);
  }
  if (out) *out = readFile(log);
  if (killed) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
std::string Wine::windowsPath(const std::string& path) {
  std::string out = "Z:" + path;
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string Wine::driveC(const std::string& rel) const { return prefix_ + "/drive_c/" + rel; }

std::string Wine::urlHandlerCalls() const { return readFile(bin_ + "/calls.log"); }

}  // namespace kramo::test
