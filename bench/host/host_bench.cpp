// Autosave through the host against the disk's floor for the same save, in one run.
//
//   host-bench <path to kramo-studio> [project MB ...]
//
// Without sizes it measures the sizes below; with them, only those (to profile one).
// For projects of about 1, 8 and 30 MB and at the largest size the store keeps, it
// times the "api/autosave" round trip (request sent, checks, the stored file written,
// verified and moved into place, the backup kept, reply) against the floor: what a
// save must do at least for the same bytes, done directly. The floor writes the
// backup copy and the new file each as a temporary file, flushes it, reads it back,
// renames it into place and flushes the folder. It prints the ratio host / floor
// (target 1.3 or less at every size), the idle host's resident memory (target 15 MB
// or less) and the size of the executable, and ends with exit code 1 when a target
// is missed. Times are wall-clock time: waiting for the disk is what a save costs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "platform.h"
#include "workspace_store.h"

using namespace kramo;
using namespace kramo::test;
using Clock = std::chrono::steady_clock;

namespace {

// A project shaped like a real shop: rows of short text columns.
std::string makeProject(size_t targetBytes) {
  std::string p = R"({"format":"moravent-kramo","version":1,"name":"Bench","products":[)";
  size_t row = 0;
  while (p.size() < targetBytes) {
    if (row) p.push_back(',');
    p += R"({"id":"p)" + std::to_string(row) + R"(","s":[)";
    for (int c = 0; c < 19; ++c) p += (c ? ",\"" : "\"") + std::to_string(row * 19 + c) + "\"";
    p += R"(],"c":[)";
    for (int c = 0; c < 17; ++c) p += (c ? ",\"" : "\"") + std::string(c == 1 ? "Item name <x>" : "12.5") + "\"";
    p += R"(],"comment":""})";
    ++row;
  }
  return p + R"(],"packages":[],"categories":[]})";
}

void writeSynced(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0) {
    std::perror("baseline write");
    std::exit(1);
  }
  ::close(fd);
}

void syncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(fd);
  ::close(fd);
}

// Reads with the same routine the host uses, so that only the work differs.
std::string readBack(const std::string& path) {
  std::string out;
  if (platform::readFile(path, out)) std::exit(1);
  return out;
}

// One atomic replace done by hand: temp, flush, read back, rename, flush folder.
void replaceDirectly(const std::string& dir, const std::string& path, const std::string& bytes) {
  std::string temp = path + ".bench.tmp";
  writeSynced(temp, bytes);
  if (readBack(temp) != bytes) std::exit(1);
  ::rename(temp.c_str(), path.c_str());
  syncFolder(dir);
}

// The floor of a save: the previous file kept as the backup, the new one written.
void floorSave(const std::string& dir, const std::string& previous, const std::string& bytes) {
  std::string path = dir + "/workspace.json";
  replaceDirectly(dir, path + ".bak", previous);
  replaceDirectly(dir, path, bytes);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long rssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: host-bench <path to kramo-studio> [project MB ...]\n");
    return 2;
  }
  // About 1, 8 and 30 MB, and the largest project the store keeps.
  std::vector<size_t> sizes{size_t{1000000}, size_t{8000000}, size_t{30000000}, kProjectMax - 4096};
  if (argc > 2) sizes.clear();
  for (int i = 2; i < argc; ++i) {
    double mb = std::atof(argv[i]);
    if (!(mb > 0) || mb * 1e6 > static_cast<double>(kProjectMax - 4096)) {
      std::fprintf(stderr, "host-bench: %s is not a project size in MB the store keeps\n", argv[i]);
      return 2;
    }
    sizes.push_back(static_cast<size_t>(mb * 1e6));
  }
  hostBinary() = argv[1];
  struct stat st {};
  ::stat(argv[1], &st);

  TempDir idleDir;
  auto idle = HostProcess::start(idleDir.path());
  idle->call("GET", "api/init");
  idle->call("GET", "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long idleRss = rssKiB(idle->pid);
  idle->call("POST", "api/quit");

  std::printf("host autosave round trip vs the disk's floor (wall-clock time, median of runs; target ratio <= 1.30)\n");
  std::printf("%10s %12s %12s %8s\n", "project", "host ms", "floor ms", "ratio");
  double worst = 0;
  for (size_t bytes : sizes) {
    std::string project = makeProject(bytes);
    bool largest = bytes > 100000000;
    // Small saves take a few milliseconds, so a busy machine's noise weighs more:
    // more runs there.
    int runs = largest ? 3 : bytes >= 30000000 ? 5 : 15;
    TempDir hostDir, floorDir;
    auto host = HostProcess::start(hostDir.path());
    std::vector<double> hostTimes, floorTimes;
    int64_t revision = 0;
    for (int i = 0; i < runs + 1; ++i) {  // the first of each is a warm-up
      std::string body = "{\"revision\":" + std::to_string(revision) + ",\"project\":" + project + "}";
      // The floor works on the same bytes the host stores, before and after.
      std::string previous = encodeState(revision, project), stored = encodeState(revision + 1, project);
      double hostTime = 0, floorTime = 0;
      auto floor = [&] {
        auto t0 = Clock::now();
        floorSave(floorDir.path(), previous, stored);
        floorTime = seconds(t0, Clock::now());
      };
      // Alternate which goes first, so that neither always meets the other's
      // write-back on the disk.
      if (i % 2) floor();
      // The request is built before the clock starts: the client's own copying of the
      // body is not the host's work (a browser sends the text it already holds).
      std::string request = host->request("POST", "api/autosave", body);
      auto t0 = Clock::now();
      Response r = host->exchange(request);
      hostTime = seconds(t0, Clock::now());
      if (r.status != 200) {
        std::fprintf(stderr, "autosave failed: %d %s\n", r.status, r.body.c_str());
        return 1;
      }
      ++revision;
      if (i % 2 == 0) floor();
      if (i > 0) {
        hostTimes.push_back(hostTime);
        floorTimes.push_back(floorTime);
      }
    }
    double h = median(hostTimes) * 1000, d = median(floorTimes) * 1000;
    worst = std::max(worst, h / d);
    std::printf("%7.1f MB %12.1f %12.1f %8.2f\n", static_cast<double>(project.size()) / 1e6, h, d, h / d);
    if (largest)
      std::printf("host resident memory after saves of the largest project: %.1f MB\n",
                  static_cast<double>(rssKiB(host->pid)) / 1024.0);
    host->call("POST", "api/quit");
  }
  double idleMb = static_cast<double>(idleRss) / 1024.0;
  bool ratioOk = worst <= 1.30, memoryOk = idleRss > 0 && idleMb <= 15.0;
  std::printf("worst autosave ratio: %.2f (target <= 1.30) %s\n", worst, ratioOk ? "ok" : "MISSED");
  std::printf("idle host resident memory: %.1f MB (target <= 15 MB) %s\n", idleMb, memoryOk ? "ok" : "MISSED");
  std::printf("executable size: %.1f MB (no target)\n", static_cast<double>(st.st_size) / (1024.0 * 1024.0));
  std::printf("host: %s\n", ratioOk && memoryOk ? "every target met" : "target(s) MISSED");
  return ratioOk && memoryOk ? 0 : 1;
}
