// Autosave through the host against the disk's floor for the same save, in one run.
//
//   host-bench <path to kramo-studio> [project MB ...]
//
// Without sizes it measures the sizes below; with them, only those (to profile one).
// For projects of about 1, 8 and 30 MB and at the largest size the store keeps, it
// times the "api/autosave" round trip (request sent, checks, the stored file written,
// verified and moved into place, the backup kept, reply) against the floor: what a
// save must do at least for the same bytes, done by hand. The floor copies the old
// file to the backup as a plain durable write (write, flush, read back), then writes
// the new file as a temporary file (write, flush, read back), renames it into place,
// flushes the folder and reads the file back. The request's bytes are made before the
// clock starts (a browser sends the text it already holds), and the two alternate,
// so that both meet the same machine. It prints the medians, the ratio of the
// medians (target 1.0 or less at every size) and the range of the runs' own ratios,
// the idle host's resident memory (target 15 MB or less) and the size of the
// executable, and ends with exit code 1 when a target is missed. Times are wall-clock
// time: waiting for the disk is what a save costs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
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

// Read back in pieces into one buffer made before the clock starts, and compared.
std::vector<char>& readBuffer() {
  static std::vector<char> buffer(1 << 20);
  return buffer;
}

void fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) fail("floor write");
    done += static_cast<size_t>(n);
  }
}

void readBack(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("floor read");
  std::vector<char>& chunk = readBuffer();
  size_t at = 0;
  for (;;) {
    ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0) fail("floor read");
    if (n == 0) break;
    size_t got = static_cast<size_t>(n);
    if (at + got > bytes.size() || std::memcmp(chunk.data(), bytes.data() + at, got) != 0) fail("floor compare");
    at += got;
  }
  ::close(fd);
  if (at != bytes.size()) fail("floor compare");
}

// write + flush + read back; `flags` say whether the file must be new or is replaced.
void durableWrite(const std::string& path, const std::string& bytes, int flags) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (fd < 0) fail("floor open");
  writeAll(fd, bytes);
  if (::fsync(fd) != 0) fail("floor sync");
  ::close(fd);
  readBack(path, bytes);
}

void syncFolder(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::fsync(fd) != 0) fail("floor folder sync");
  ::close(fd);
}

// The floor of a save: the old file copied to the backup, the new one written to a
// temporary file and moved into place.
void floorSave(const std::string& dir, const std::string& previous, const std::string& bytes) {
  std::string path = dir + "/workspace.json", temp = path + ".bench.tmp";
  durableWrite(path + ".bak", previous, O_TRUNC);
  durableWrite(temp, bytes, O_EXCL);
  if (::rename(temp.c_str(), path.c_str()) != 0) fail("floor rename");
  syncFolder(dir);
  readBack(path, bytes);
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

  std::printf("host autosave round trip vs the disk's floor (wall-clock time, medians; target ratio <= 1.00)\n");
  std::printf("%10s %5s %10s %10s %7s %15s\n", "project", "runs", "host ms", "floor ms", "ratio", "run ratios");
  double worst = 0;
  for (size_t bytes : sizes) {
    std::string project = makeProject(bytes);
    bool largest = bytes > 100000000;
    // Small saves take a few milliseconds, so a busy machine's noise weighs more:
    // more runs there.
    int runs = largest ? 3 : bytes >= 30000000 ? 9 : bytes >= 8000000 ? 11 : 21;
    TempDir hostDir, floorDir;
    auto host = HostProcess::start(hostDir.path());
    std::vector<double> hostTimes, floorTimes, ratios;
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
        ratios.push_back(hostTime / floorTime);
      }
    }
    double h = median(hostTimes) * 1000, d = median(floorTimes) * 1000;
    worst = std::max(worst, h / d);
    auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%7.1f MB %5d %10.1f %10.1f %7.2f %7.2f - %5.2f\n", static_cast<double>(project.size()) / 1e6, runs,
                h, d, h / d, *lo, *hi);
    if (largest)
      std::printf("host resident memory after saves of the largest project: %.1f MB\n",
                  static_cast<double>(rssKiB(host->pid)) / 1024.0);
    host->call("POST", "api/quit");
  }
  double idleMb = static_cast<double>(idleRss) / 1024.0;
  bool ratioOk = worst <= 1.00, memoryOk = idleRss > 0 && idleMb <= 15.0;
  std::printf("worst autosave ratio: %.2f (target <= 1.00) %s\n", worst, ratioOk ? "ok" : "MISSED");
  std::printf("idle host resident memory: %.1f MB (target <= 15 MB) %s\n", idleMb, memoryOk ? "ok" : "MISSED");
  std::printf("executable size: %.1f MB (no target)\n", static_cast<double>(st.st_size) / (1024.0 * 1024.0));
  std::printf("host: %s\n", ratioOk && memoryOk ? "every target met" : "target(s) MISSED");
  return ratioOk && memoryOk ? 0 : 1;
}
