// A stand-in for the file calls of the C library, loaded into the real host with
// LD_PRELOAD by the tests only (the host itself knows nothing of it). It sees every
// file operation the host makes through the C library and, as the environment says:
//
//   KRAMO_PROBE_LOG=<file>            appends one line per operation to <file>:
//                                     "<op>\t<path>", "rename\t<from>\t<to>" or
//                                     "link\t<file>\t<new name>"
//   KRAMO_PROBE_STOP=<n>:<text>       counting from the first operation that changes the
//                                     disk (create, mkdir, rename, link, remove) on a path that
//                                     holds <text>, kills the process with SIGKILL at the
//                                     n-th operation (1 = that first one) instead of
//                                     carrying it out; a write is torn: half its bytes
//                                     reach the file first
//   KRAMO_PROBE_CORRUPT=<pattern>     a file that this process created or moved into
//                                     place, read back under a path that matches the
//                                     shell pattern, gives its first byte changed: the
//                                     disk returns something other than what was written
//
// Operations: create (new file, O_EXCL), open-create (created if missing), open-write,
// open-read, open-folder, write, sync, sync-folder, close, rename, link, remove, mkdir;
// the ones that change the disk are create, open-create, mkdir, rename, link and remove. Descriptors the
// probe did not see being opened (sockets, pipes, the log's stream) pass unseen.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace {

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using OpenFn = int (*)(const char*, int, ...);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using ReadFn = ssize_t (*)(int, void*, size_t);
using FdFn = int (*)(int);
using RenameFn = int (*)(const char*, const char*);
using PathFn = int (*)(const char*);
using MkdirFn = int (*)(const char*, mode_t);
using MkdtempFn = char* (*)(char*);
using UnlinkatFn = int (*)(int, const char*, int);
using LinkatFn = int (*)(int, const char*, int, const char*, int);

struct Open {
  std::string path;
  bool folder = false;
  bool corrupt = false;  // the next read gives its first byte changed
};

struct Probe {
  std::mutex mu;
  int logFd = -1;
  long stopAt = 0;       // 0: never
  std::string stopFrom;  // counting starts at the first change on a path holding this
  long counted = 0;      // operations counted so far (0: not started)
  std::string corruptPattern;
  std::unordered_map<int, Open> open;
  std::set<std::string> ours;  // files this process created or moved into place

  OpenFn open_ = real<OpenFn>("open");
  OpenFn open64_ = real<OpenFn>("open64");
  WriteFn write_ = real<WriteFn>("write");
  ReadFn read_ = real<ReadFn>("read");
  FdFn fsync_ = real<FdFn>("fsync");
  FdFn fdatasync_ = real<FdFn>("fdatasync");
  FdFn close_ = real<FdFn>("close");
  RenameFn rename_ = real<RenameFn>("rename");
  RenameFn link_ = real<RenameFn>("link");
  LinkatFn linkat_ = real<LinkatFn>("linkat");
  PathFn unlink_ = real<PathFn>("unlink");
  PathFn rmdir_ = real<PathFn>("rmdir");
  PathFn remove_ = real<PathFn>("remove");
  UnlinkatFn unlinkat_ = real<UnlinkatFn>("unlinkat");
  MkdirFn mkdir_ = real<MkdirFn>("mkdir");
  MkdtempFn mkdtemp_ = real<MkdtempFn>("mkdtemp");

  Probe() {
    if (const char* log = std::getenv("KRAMO_PROBE_LOG"))
      logFd = open_(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (const char* stop = std::getenv("KRAMO_PROBE_STOP")) {
      char* rest = nullptr;
      stopAt = std::strtol(stop, &rest, 10);
      if (rest && *rest == ':') stopFrom = rest + 1;
    }
    if (const char* pattern = std::getenv("KRAMO_PROBE_CORRUPT")) corruptPattern = pattern;
  }

  // Logs one operation and counts it; true when the process must stop here.
  // Called with `mu` held.
  bool step(const char* op, const std::string& path, const std::string& to = {}, bool changes = false) {
    if (logFd >= 0) {
      std::string line = std::string(op) + "\t" + path + (to.empty() ? "" : "\t" + to) + "\n";
      write_(logFd, line.data(), line.size());
    }
    if (stopAt <= 0) return false;
    if (counted == 0) {
      bool first = changes && (path.find(stopFrom) != std::string::npos || to.find(stopFrom) != std::string::npos);
      if (!first) return false;
    }
    return ++counted == stopAt;
  }

  [[noreturn]] void die() {
    if (logFd >= 0) {
      const char line[] = "killed\n";
      write_(logFd, line, sizeof line - 1);
    }
    ::kill(::getpid(), SIGKILL);
    for (;;) ::pause();
  }

  int opened(OpenFn fn, const char* path, int flags, mode_t mode) {
    std::string p = path ? path : "";
    const char* op = (flags & O_DIRECTORY)                 ? "open-folder"
                     : (flags & O_CREAT) && (flags & O_EXCL) ? "create"
                     : (flags & O_CREAT)                     ? "open-create"
                     : (flags & O_ACCMODE) != O_RDONLY        ? "open-write"
                                                              : "open-read";
    bool changes = flags & O_CREAT;
    {
      std::lock_guard lock(mu);
      if (step(op, p, {}, changes)) die();
    }
    int fd = fn(path, flags, mode);
    if (fd < 0) return fd;
    std::lock_guard lock(mu);
    Open o{p, (flags & O_DIRECTORY) != 0, false};
    if (flags & O_CREAT) ours.insert(p);
    if (!o.folder && (flags & O_ACCMODE) == O_RDONLY && !corruptPattern.empty() &&
        ::fnmatch(corruptPattern.c_str(), p.c_str(), 0) == 0 && ours.count(p))
      o.corrupt = true;
    open[fd] = o;
    return fd;
  }

  int synced(FdFn fn, int fd) {
    {
      std::lock_guard lock(mu);
      auto it = open.find(fd);
      if (it != open.end() && step(it->second.folder ? "sync-folder" : "sync", it->second.path)) die();
    }
    return fn(fd);
  }

  int removed(PathFn fn, const char* path) {
    {
      std::lock_guard lock(mu);
      if (step("remove", path ? path : "", {}, true)) die();
      if (path) ours.erase(path);
    }
    return fn(path);
  }
};

Probe& probe() {
  static Probe* p = new Probe();  // never destroyed: calls may come during exit
  return *p;
}

mode_t modeOf(int flags, va_list ap) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = modeOf(flags, ap);
  va_end(ap);
  return probe().opened(probe().open_, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = modeOf(flags, ap);
  va_end(ap);
  return probe().opened(probe().open64_, path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t count) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    auto it = p.open.find(fd);
    if (it != p.open.end() && p.step("write", it->second.path)) {
      p.write_(fd, buf, count / 2);  // a torn write: the first half reached the file
      p.die();
    }
  }
  return p.write_(fd, buf, count);
}

ssize_t read(int fd, void* buf, size_t count) {
  Probe& p = probe();
  ssize_t n = p.read_(fd, buf, count);
  if (n > 0) {
    std::lock_guard lock(p.mu);
    auto it = p.open.find(fd);
    if (it != p.open.end() && it->second.corrupt) {
      static_cast<unsigned char*>(buf)[0] ^= 1;
      it->second.corrupt = false;
    }
  }
  return n;
}

int fsync(int fd) { return probe().synced(probe().fsync_, fd); }
int fdatasync(int fd) { return probe().synced(probe().fdatasync_, fd); }

int close(int fd) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    auto it = p.open.find(fd);
    if (it != p.open.end()) {
      if (p.step("close", it->second.path)) p.die();
      p.open.erase(it);
    }
  }
  return p.close_(fd);
}

int rename(const char* from, const char* to) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    if (p.step("rename", from ? from : "", to ? to : "", true)) p.die();
  }
  int rc = p.rename_(from, to);
  if (rc == 0) {
    std::lock_guard lock(p.mu);
    p.ours.erase(from);
    p.ours.insert(to);
  }
  return rc;
}

int link(const char* from, const char* to) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    if (p.step("link", from, to, true)) p.die();
  }
  return p.link_(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    if (p.step("link", from, to, true)) p.die();
  }
  return p.linkat_(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) { return probe().removed(probe().unlink_, path); }
int rmdir(const char* path) { return probe().removed(probe().rmdir_, path); }
int remove(const char* path) { return probe().removed(probe().remove_, path); }

int unlinkat(int dirfd, const char* path, int flags) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    if (p.step("remove", path, {}, true)) p.die();
  }
  return p.unlinkat_(dirfd, path, flags);
}

int mkdir(const char* path, mode_t mode) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    if (p.step("mkdir", path, {}, true)) p.die();
  }
  return p.mkdir_(path, mode);
}

char* mkdtemp(char* pattern) {
  Probe& p = probe();
  {
    std::lock_guard lock(p.mu);
    if (p.step("mkdir", pattern, {}, true)) p.die();
  }
  return p.mkdtemp_(pattern);
}

}  // extern "C"
