#pragma once
// Everything the host needs from the operating system, behind one seam: the instance
// lock, the default workspace folder, files and folders with owner-only permissions,
// the durable replace, starting the browser and the file manager, and the error box.
// platform_posix.cpp implements it for Linux and other POSIX systems; a Windows file
// implements the same functions with the Win32 API.
//
// Error texts follow one pattern: "<operation> <path>: <system message>".
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace kramo::platform {

// The arguments after the program name, as UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Process-wide settings made once at start-up (signals that must not end the host,
// e.g. a write past a file-size limit must fail with an error instead).
void initProcess();

// Returns memory the process no longer uses to the system (called when idle).
void releaseMemory();

// The user's configuration folder (XDG_CONFIG_HOME or ~/.config; %AppData%).
Error configDir(std::string& out);

// Joins two path parts with the platform's separator.
std::string join(std::string_view a, std::string_view b);
// The folder part of a path ("." when it has none).
std::string parentOf(std::string_view path);

// Creates a folder and its missing parents, each with owner-only permission (0700).
Error makeDirs(const std::string& path);

// True when this process may run the host for `dir`, false when another process
// already holds the per-workspace lock. The lock lives as long as the process.
bool acquireInstance(const std::string& dir);

// Claims the workspace folder for the life of the process, through the lock file
// "studio.lock" in it; every host serving the folder holds a claim, shared with the
// others. When no other process holds one, `whileAlone` runs first, while this claim
// is still exclusive: nothing another host is writing can be in the folder then.
Error claimWorkspace(const std::string& dir, const std::function<void()>& whileAlone);

// Starts the application window on `url` with its profile under `dir`; does not wait.
Error openBrowser(const std::string& url, const std::string& dir);
// Shared by the implementations: the name of the per-workspace lock ("MoraventKramo_"
// and the first 16 hex digits of the SHA-256 of `dir`) and the four arguments of the
// application window.
std::string instanceLockName(const std::string& dir);
std::vector<std::string> appWindowArguments(const std::string& url, const std::string& dir);
// Opens a folder in the desktop's file manager; does not wait.
Error openFolder(const std::string& path);
// Shows a modal error message titled "Moravent Kramo Studio" (standard error when
// no desktop is available) and returns when it is closed.
void showError(const std::string& text);

// Reads a whole file. `missing` is set when the failure is that the file does not exist.
Error readFile(const std::string& path, std::string& out, bool* missing = nullptr);
// Reads a file back in pieces and compares it with `bytes` (length and every byte)
// without holding a second copy of it in memory; `same` tells the outcome. A piece
// is small enough to stay in the processor's cache from its read to its comparison.
constexpr size_t kCompareChunk = 256 * 1024;
Error compareFile(const std::string& path, std::string_view bytes, bool& same);
// Creates a new file exclusively (0600), writes all bytes, flushes them to the disk
// and closes it. `created` tells whether the file now exists (so the caller can
// remove it after a failure).
Error writeNewFile(const std::string& path, std::string_view bytes, bool& created);
Error removeFile(const std::string& path);
// Gives the file `from` the second name `to` (a hard link; `to` must not exist).
// `missing` is set when `from` does not exist. Fails where the file system has no
// hard links.
Error linkFile(const std::string& from, const std::string& to, bool* missing = nullptr);
// The names in a folder, "." and ".." left out.
Error listFolder(const std::string& path, std::vector<std::string>& names);
// Moves `from` onto `to` (same folder), replacing `to`, and returns only once the
// move is on the disk.
Error replaceFile(const std::string& from, const std::string& to);
// Makes a new folder (0700) in `parent` named `prefix` plus a unique suffix.
Error makeTempDir(const std::string& parent, const std::string& prefix, std::string& out);
// Removes a folder with everything in it; a missing folder is no error.
Error removeTree(const std::string& path);
// Renames a folder to a name that must not exist yet, durably.
Error renameFolder(const std::string& from, const std::string& to);
// The identity of a file's current content: a replaced file (new inode) or one
// written in place (new modification time or size) gets a different stamp.
struct FileStamp {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
Error fileStamp(const std::string& path, FileStamp& out);

// Opens a file for appending (created 0600 when missing); null on failure.
std::FILE* openAppend(const std::string& path);

// The SHA-256 digest of `bytes` and bytes from the cryptographic random source, from
// the system's own library (OpenSSL's libcrypto on POSIX, CNG on Windows).
constexpr size_t kSha256Size = 32;
Error sha256(std::string_view bytes, unsigned char (&out)[kSha256Size]);
Error randomBytes(unsigned char* out, size_t count);

std::tm localTime(std::time_t t);
std::tm utcTime(std::time_t t);

}  // namespace kramo::platform
