// The platform layer on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "byte_buffer.h"
#include "platform.h"

// Passed to posix_spawnp so that a started program gets the host's own environment.
extern char** environ;

namespace kramo::platform {
namespace {

// Builds texts such as "open /a/b: No such file or directory" from an errno value saved by the
// caller.
std::string sysError(const char* op, const std::string& path, int err) {
  return std::string(op) + " " + path + ": " + std::strerror(err);
}

// An unset variable and one set to the empty string both give the empty string.
std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The full path of `program` on PATH, or empty.
std::string findOnPath(const std::string& program) {
  std::string path = envOr("PATH");
  size_t start = 0;
  // The test is <= so that a trailing colon still yields an empty last entry; empty entries mean
  // the current folder. PATH "/bin:" tries "/bin/prog", then "./prog"; an unset PATH tries only
  // "./prog".
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = end > start ? path.substr(start, end - start) : std::string(1, '.');
    candidate.push_back('/');
    candidate.append(program);
    struct stat st {};
    // Only an executable regular file matches, so a folder with the program's name is passed over.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    // After the last entry end equals the size, so start becomes size + 1 and the loop ends.
    start = end + 1;
  }
  return {};
}

// Starts a program with its own session, standard streams on /dev/null and none of
// the host's other descriptors (the listener, client connections). When `wait` is
// false a helper thread reaps it so that no zombie stays behind.
Error spawn(const std::string& program, const std::vector<std::string>& args, bool wait) {
  // argv borrows the strings' buffers, which outlive the posix_spawnp call that reads them.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // On glibc 2.34 and later every descriptor from 3 upward is closed in the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // An empty mask so the child starts with no signals blocked, whatever this thread blocks.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // initProcess ignores SIGPIPE and SIGXFSZ, and ignored signals stay ignored across exec; the
  // child gets their default actions back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = 0;
  // posix_spawnp searches PATH for a name without a slash, such as "xdg-open".
  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn functions return the error number instead of setting errno.
  if (rc != 0) return "exec: " + program + ": " + std::strerror(rc);
  // The exit status is never looked at; waiting only blocks until the child ends and reaps it.
  if (wait) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else {
    // The thread captures only the pid, so it outlives this call safely after detach.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  return std::nullopt;
}

Error syncFolder(const std::string& folder) {
  // O_DIRECTORY makes the open fail when the path is not a folder.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return sysError("open", folder, errno);
  int rc = ::fsync(fd);
  // Saved before close, which may change errno.
  int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the rename itself has happened.
  if (rc != 0 && err != EINVAL && err != ENOTSUP) return sysError("sync", folder, err);
  return std::nullopt;
}

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) {
  // Drops the program name; argc of 0 gives an empty list.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void initProcess() {
  // A write past RLIMIT_FSIZE must fail with EFBIG like any full disk, not kill us.
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
#ifdef M_MMAP_THRESHOLD
  // Each save allocates several buffers of the project's size. Served from fresh
  // mappings they would cost a page fault per 4 KiB on every save; kept in the heap
  // they are reused by the next save. releaseMemory() hands them back when idle.
  // One arena, so that a buffer freed by one request's thread serves the next.
  ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseMemory() {
#ifdef M_MMAP_THRESHOLD
  ::malloc_trim(0);
#endif
}

Error configDir(std::string& out) {
  std::string xdg = envOr("XDG_CONFIG_HOME");
  // Only an absolute XDG_CONFIG_HOME is used, as the XDG base directory rules require; a relative
  // one falls back to HOME.
  if (!xdg.empty() && xdg[0] == '/') {
    out = xdg;
    return std::nullopt;
  }
  std::string home = envOr("HOME");
  if (home.empty()) return std::string("neither $XDG_CONFIG_HOME nor $HOME are defined");
  out = home + "/.config";
  return std::nullopt;
}

std::string join(std::string_view a, std::string_view b) {
  std::string out(a);
  // A slash is added only when needed: "a" and "a/" both join "b" as "a/b", and an empty a gives b
  // unchanged.
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(b);
  return out;
}

// "a/b" gives "a", "/a" gives "/", "a" gives ".", and "a/b/" gives "a/b".
std::string parentOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// Creates missing ancestors first, recursing up to "." or "/".
Error makeDirs(const std::string& path) {
  if (path.empty()) return std::string("mkdir : no such file or directory");
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    return sysError("mkdir", path, ENOTDIR);
  }
  std::string parent = parentOf(path);
  if (parent != path && parent != "." && parent != "/") {
    if (auto e = makeDirs(parent)) return e;
  }
  // 0700: the new folders are for the owner only.
  if (::mkdir(path.c_str(), 0700) != 0) {
    int err = errno;
    // EEXIST with a folder now present means another process made it between the stat and the
    // mkdir, which counts as success.
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    return sysError("mkdir", path, err);
  }
  return std::nullopt;
}

// True when this process is the first for dir; the lock's name comes from a hash of dir, so each
// data folder allows one instance.
bool acquireInstance(const std::string& dir) {
  std::string folder = envOr("XDG_RUNTIME_DIR");
  if (folder.empty()) folder = envOr("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  std::string name = join(folder, instanceLockName(dir));
  // O_NOFOLLOW: in a shared temp folder the name must not lead somewhere else.
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return true;  // no lock to hold: run as the first instance
  // Only EWOULDBLOCK means another process holds the lock; any other flock failure still counts as
  // first.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  return true;  // the descriptor stays open (and locked) until the process ends
}

Error claimWorkspace(const std::string& dir, const std::function<void()>& whileAlone) {
  std::string name = join(dir, "studio.lock");
  int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return sysError("open", name, errno);
  // The exclusive try succeeds only when no other host holds the lock in any mode; whileAlone runs
  // only then, still under that lock.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) whileAlone();
  // Shared from here on (waits while another host starting up is still alone).
  while (::flock(fd, LOCK_SH) != 0) {
    if (errno != EINTR) {
      int err = errno;
      ::close(fd);
      return sysError("lock", name, err);
    }
  }
  return std::nullopt;  // the descriptor stays open (and locked) until the process ends
}

Error openBrowser(const std::string& url, const std::string& dir) {
  // The first of these found on PATH is used; a failure to start it is returned without trying the
  // others.
  for (const char* name : {"chromium", "google-chrome", "microsoft-edge"}) {
    std::string path = findOnPath(name);
    if (path.empty()) continue;
    return spawn(path, appWindowArguments(url, dir), false);
  }
  // With none of them found, the URL goes to the desktop's default handler.
  return spawn("xdg-open", {url}, false);
}

Error openFolder(const std::string& path) { return spawn("xdg-open", {path}, false); }

void showError(const std::string& text) {
  // The dialog is tried only when an X11 or Wayland display is named.
  bool desktop = !envOr("DISPLAY").empty() || !envOr("WAYLAND_DISPLAY").empty();
  std::string zenity = desktop ? findOnPath("zenity") : std::string();
  // spawn waits for the dialog to close; only if zenity could not be started does the text go to
  // standard error instead.
  if (!zenity.empty() &&
      !spawn(zenity, {"--error", "--no-markup", "--title=Moravent Kramo Studio", "--text=" + text}, true))
    return;
  std::string line = "Moravent Kramo Studio: " + text + "\n";
  (void)!::write(2, line.data(), line.size());
}

// missing is set only when open fails with ENOENT.
Error readFile(const std::string& path, std::string& out, bool* missing) {
  if (missing) *missing = false;
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    if (missing) *missing = err == ENOENT;
    return sysError("open", path, err);
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return sysError("read", path, EISDIR);
  }
  // Read the size the file has now in one piece, then whatever it may have grown by.
  resizeForOverwrite(out, st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0);
  size_t got = 0;
  char extra[65536];
  for (;;) {
    // Reads fill out up to its presized length, then go through extra and are appended. A file of
    // 100 bytes at fstat that grows to 150 reads 100 bytes in place, then 50 via extra; one that
    // shrinks to 80 is cut to 80 by the final resize.
    bool intoString = got < out.size();
    char* dst = intoString ? out.data() + got : extra;
    size_t room = intoString ? out.size() - got : sizeof extra;
    ssize_t n = ::read(fd, dst, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      out.clear();
      return sysError("read", path, err);
    }
    if (n == 0) break;
    if (intoString) {
      got += static_cast<size_t>(n);
    } else {
      out.append(extra, static_cast<size_t>(n));
      got = out.size();
    }
  }
  out.resize(got);
  ::close(fd);
  return std::nullopt;
}

// same becomes true only when the file holds exactly bytes: equal content and equal length.
Error compareFile(const std::string& path, std::string_view bytes, bool& same) {
  same = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path, errno);
  auto chunk = uninitialisedBytes(kCompareChunk);
  size_t at = 0;
  bool differs = false;
  for (;;) {
    ssize_t n = ::read(fd, chunk.get(), kCompareChunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return sysError("read", path, err);
    }
    if (n == 0) break;
    size_t got = static_cast<size_t>(n);
    // Stops at the first file byte past the end of bytes or at the first mismatch; a file shorter
    // than bytes ends with at below the size and compares unequal.
    if (at + got > bytes.size() || std::memcmp(chunk.get(), bytes.data() + at, got) != 0) {
      differs = true;
      break;
    }
    at += got;
  }
  ::close(fd);
  same = !differs && at == bytes.size();
  return std::nullopt;
}

// O_EXCL never touches an existing file; created stays true after a later write, sync or close
// failure, so the caller knows a partial file exists.
Error writeNewFile(const std::string& path, std::string_view bytes, bool& created) {
  created = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return sysError("open", path, errno);
  created = true;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return sysError("write", path, err);
    }
    done += static_cast<size_t>(n);
  }
  // fsync before close so the contents are on disk before the file is, for instance, renamed into
  // place.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return sysError("sync", path, err);
  }
  if (::close(fd) != 0) return sysError("close", path, errno);
  return std::nullopt;
}

Error removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return sysError("remove", path, errno);
  return std::nullopt;
}

// link fails when to already exists; missing reports ENOENT, which also covers a missing folder on
// either side.
Error linkFile(const std::string& from, const std::string& to, bool* missing) {
  if (missing) *missing = false;
  if (::link(from.c_str(), to.c_str()) == 0) return std::nullopt;
  int err = errno;
  if (missing) *missing = err == ENOENT;
  return "link " + from + " " + to + ": " + std::strerror(err);
}

Error listFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(path.c_str());
  if (!d) return sysError("open", path, errno);
  // readdir gives names in no particular order.
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(d);
  return std::nullopt;
}

Error replaceFile(const std::string& from, const std::string& to) {
  // rename replaces an existing target in one step; syncing the parent folder then makes the new
  // entry durable.
  if (::rename(from.c_str(), to.c_str()) != 0) return "rename " + from + " " + to + ": " + std::strerror(errno);
  return syncFolder(parentOf(to));
}

Error makeTempDir(const std::string& parent, const std::string& prefix, std::string& out) {
  std::string pattern = join(parent, prefix + "XXXXXX");
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkdtemp rewrites the six X characters in place, which is why the pattern is copied into a
  // writable buffer.
  if (!::mkdtemp(buf.data())) return sysError("mkdir", pattern, errno);  // mkdtemp uses 0700
  out = buf.data();
  return std::nullopt;
}

Error removeTree(const std::string& path) {
  std::error_code ec;
  // remove_all treats a path that does not exist as success.
  std::filesystem::remove_all(path, ec);
  if (ec) return "remove " + path + ": " + ec.message();
  return std::nullopt;
}

Error renameFolder(const std::string& from, const std::string& to) {
  struct stat st {};
  // rename would replace an existing empty folder, so any existing entry at the target is refused
  // first.
  if (::lstat(to.c_str(), &st) == 0) return "rename " + from + " " + to + ": " + std::strerror(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return "rename " + from + " " + to + ": " + std::strerror(errno);
  return syncFolder(parentOf(to));
}

Error fileStamp(const std::string& path, FileStamp& out) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return sysError("stat", path, errno);
  out.device = static_cast<uint64_t>(st.st_dev);
  out.inode = static_cast<uint64_t>(st.st_ino);
  out.size = static_cast<uint64_t>(st.st_size);
  // Seconds and nanoseconds joined: 2 s and 5 ns give 2000000005.
  out.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return std::nullopt;
}

std::FILE* openAppend(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "a");
  // When fdopen fails the descriptor is closed here, so nothing stays open.
  if (!f) ::close(fd);
  return f;
}

std::tm localTime(std::time_t t) {
  // localtime_r and gmtime_r fill the caller's struct rather than a shared static one.
  std::tm tm {};
  ::localtime_r(&t, &tm);
  return tm;
}

std::tm utcTime(std::time_t t) {
  std::tm tm {};
  ::gmtime_r(&t, &tm);
  return tm;
}

}  // namespace kramo::platform
