// The platform layer on Windows (Win32 API). Paths and texts are UTF-8 inside the
// host and UTF-16 at every call into the system.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "byte_buffer.h"
#include "digest.h"
#include "platform.h"

namespace kramo::platform {
namespace {

std::wstring wide(std::string_view s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The system's text for an error code, without its final line break.
std::string messageOf(DWORD code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? std::wstring(buf, n) : L"error " + std::to_wstring(code);
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.')) text.pop_back();
  return narrow(text);
}

std::string sysError(const char* op, const std::string& path, DWORD code = GetLastError()) {
  return std::string(op) + " " + path + ": " + messageOf(code);
}

std::string envOr(const wchar_t* name) {
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(name, value.data(), n);
  value.resize(n);
  return narrow(value);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// One argument quoted for CommandLineToArgvW-style parsing.
std::wstring quoteArg(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') out.append(backslashes * 2 + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

// The full path of a program of Windows itself. A bare name would be searched for
// in the executable's own folder and the current folder first, where a planted
// "explorer.exe" beside a downloaded copy of this program would be started instead.
std::string systemProgram(const char* name, bool inWindowsFolder) {
  wchar_t buf[MAX_PATH];
  UINT n = inWindowsFolder ? GetWindowsDirectoryW(buf, MAX_PATH) : GetSystemDirectoryW(buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return name;
  return join(narrow(std::wstring_view(buf, n)), name);
}

// Starts a program without waiting for it and without handing it our handles.
Error start(const std::string& program, const std::vector<std::string>& args) {
  std::wstring line = quoteArg(wide(program));
  for (const auto& a : args) line += L" " + quoteArg(wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si,
                      &pi))
    return "exec: " + program + ": " + messageOf(GetLastError());
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return std::nullopt;
}

// MoveFileExW, waiting out a short hold on either file. A virus scanner or the
// search indexer opens a file that has just been written, and a reader of the
// backup may have it open: until they let go the move fails with a sharing error.
// Any other failure, or one that outlasts about two seconds, is returned.
Error moveFile(const std::string& from, const std::string& to, DWORD flags) {
  std::wstring wfrom = wide(from), wto = wide(to);
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(wfrom.c_str(), wto.c_str(), flags)) return std::nullopt;
    DWORD code = GetLastError();
    bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_ACCESS_DENIED;
    if (!held || attempt == 20) return "rename " + from + " " + to + ": " + messageOf(code);
    Sleep(static_cast<DWORD>(10 * (attempt + 1)));
  }
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  BOOL close() {
    BOOL ok = TRUE;
    if (valid()) ok = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

}  // namespace

std::vector<std::string> arguments(int, char**) {
  // The narrow argv is in the ANSI code page; take the UTF-16 command line instead.
  std::vector<std::string> out;
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return out;
  for (int i = 1; i < count; ++i) out.push_back(narrow(argv[i]));
  LocalFree(argv);
  return out;
}

void initProcess() { SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

void releaseMemory() {}

Error configDir(std::string& out) {
  out = envOr(L"AppData");
  if (out.empty()) return std::string("%AppData% is not defined");
  return std::nullopt;
}

std::string join(std::string_view a, std::string_view b) {
  std::string out(a);
  if (!out.empty() && !isSeparator(out.back())) out.push_back('\\');
  out.append(b);
  return out;
}

std::string parentOf(std::string_view path) {
  size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos) return ".";
  if (at == 0 || (at == 2 && path[1] == ':')) return std::string(path.substr(0, at + 1));
  return std::string(path.substr(0, at));
}

Error makeDirs(const std::string& path) {
  if (path.empty()) return std::string("mkdir : The system cannot find the path specified");
  DWORD attrs = GetFileAttributesW(wide(path).c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    return sysError("mkdir", path, ERROR_DIRECTORY);
  }
  std::string parent = parentOf(path);
  if (parent != path && parent != ".") {
    if (auto e = makeDirs(parent)) return e;
  }
  // The new folder inherits the ACL of the user's profile folder: owner only.
  if (!CreateDirectoryW(wide(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return sysError("mkdir", path);
  return std::nullopt;
}

bool acquireInstance(const std::string& dir) {
  std::wstring name = L"Local\\" + wide(instanceLockName(dir));
  HANDLE h = CreateMutexW(nullptr, FALSE, name.c_str());
  // Taken at once: anything called in between (even a static's guard) may reset it.
  DWORD lastError = GetLastError();
  if (!h) return true;
  // The handle stays open for the life of the process; the system releases it.
  static HANDLE held = h;
  (void)held;
  return lastError != ERROR_ALREADY_EXISTS;
}

Error claimWorkspace(const std::string& dir, const std::function<void()>& whileAlone) {
  std::string name = join(dir, "studio.lock");
  HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return sysError("open", name);
  // A lock on the file's first byte; the file itself stays empty.
  OVERLAPPED at{};
  if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    whileAlone();
    UnlockFileEx(h, 0, 1, 0, &at);
  }
  // Shared from here on (waits while another host starting up is still alone).
  OVERLAPPED shared{};
  if (!LockFileEx(h, 0, 0, 1, 0, &shared)) {
    DWORD code = GetLastError();
    CloseHandle(h);
    return sysError("lock", name, code);
  }
  return std::nullopt;  // the handle stays open (and locked) until the process ends
}

Error openBrowser(const std::string& url, const std::string& dir) {
  for (const wchar_t* var : {L"PROGRAMFILES(X86)", L"PROGRAMFILES", L"LOCALAPPDATA"}) {
    std::string root = envOr(var);
    if (root.empty()) continue;
    for (const char* parts : {"Microsoft\\Edge\\Application\\msedge.exe", "Google\\Chrome\\Application\\chrome.exe"}) {
      std::string candidate = join(root, parts);
      if (GetFileAttributesW(wide(candidate).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      return start(candidate, appWindowArguments(url, dir));
    }
  }
  return start(systemProgram("rundll32.exe", false), {"url.dll,FileProtocolHandler", url});
}

Error openFolder(const std::string& path) { return start(systemProgram("explorer.exe", true), {path}); }

void showError(const std::string& text) {
  using MessageBoxFn = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
  static HMODULE user32 = LoadLibraryW(L"user32.dll");
  auto box = user32 ? reinterpret_cast<MessageBoxFn>(reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")))
                    : nullptr;
  // The box answers with the button pressed (1 for OK); 0, or -1 from Wine without a
  // display, when it could not be shown at all (no desktop in this session). Then the
  // text goes where a caller that redirected standard error can read it.
  if (box && box(nullptr, wide(text).c_str(), L"Moravent Kramo Studio", 16 /* MB_ICONERROR */) > 0) return;
  std::string line = "Moravent Kramo Studio: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

Error readFile(const std::string& path, std::string& out, bool* missing) {
  if (missing) *missing = false;
  out.clear();
  Handle f(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) {
    DWORD code = GetLastError();
    if (missing) *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return sysError("open", path, code);
  }
  LARGE_INTEGER size{};
  if (GetFileSizeEx(f.get(), &size)) resizeForOverwrite(out, static_cast<size_t>(size.QuadPart));
  size_t got = 0;
  for (;;) {
    if (got == out.size()) resizeForOverwrite(out, got + 65536);
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(out.size() - got, 1u << 30));
    if (!ReadFile(f.get(), out.data() + got, want, &n, nullptr)) {
      DWORD code = GetLastError();
      out.clear();
      return sysError("read", path, code);
    }
    if (n == 0) break;
    got += n;
  }
  out.resize(got);
  return std::nullopt;
}

Error compareFile(const std::string& path, std::string_view bytes, bool& same) {
  same = false;
  Handle f(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return sysError("open", path);
  auto chunk = uninitialisedBytes(kCompareChunk);
  size_t at = 0;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(f.get(), chunk.get(), static_cast<DWORD>(kCompareChunk), &n, nullptr)) return sysError("read", path);
    if (n == 0) break;
    if (at + n > bytes.size() || std::memcmp(chunk.get(), bytes.data() + at, n) != 0) return std::nullopt;
    at += n;
  }
  same = at == bytes.size();
  return std::nullopt;
}

Error writeNewFile(const std::string& path, std::string_view bytes, bool& created) {
  created = false;
  Handle f(CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return sysError("open", path);
  created = true;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    if (!WriteFile(f.get(), bytes.data() + done, want, &n, nullptr)) return sysError("write", path);
    done += n;
  }
  if (!FlushFileBuffers(f.get())) return sysError("sync", path);
  if (!f.close()) return sysError("close", path);
  return std::nullopt;
}

Error removeFile(const std::string& path) {
  if (!DeleteFileW(wide(path).c_str())) return sysError("remove", path);
  return std::nullopt;
}

Error linkFile(const std::string& from, const std::string& to, bool* missing) {
  if (missing) *missing = false;
  if (CreateHardLinkW(wide(to).c_str(), wide(from).c_str(), nullptr)) return std::nullopt;
  DWORD code = GetLastError();
  if (missing) *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
  return "link " + from + " " + to + ": " + messageOf(code);
}

Error listFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW found{};
  HANDLE h = FindFirstFileW(wide(join(path, "*")).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return sysError("open", path);
  do {
    std::string name = narrow(found.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (FindNextFileW(h, &found));
  DWORD code = GetLastError();
  FindClose(h);
  if (code != ERROR_NO_MORE_FILES) return sysError("read", path, code);
  return std::nullopt;
}

Error replaceFile(const std::string& from, const std::string& to) {
  return moveFile(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

Error makeTempDir(const std::string& parent, const std::string& prefix, std::string& out) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix;
    if (auto e = randomHex(6, suffix)) return e;
    std::string candidate = join(parent, prefix + suffix);
    if (CreateDirectoryW(wide(candidate).c_str(), nullptr)) {
      out = candidate;
      return std::nullopt;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return sysError("mkdir", candidate);
  }
  return sysError("mkdir", join(parent, prefix), ERROR_ALREADY_EXISTS);
}

Error removeTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(wide(path)), ec);
  if (ec) return "remove " + path + ": " + ec.message();
  return std::nullopt;
}

Error renameFolder(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING: an existing target is never replaced.
  return moveFile(from, to, MOVEFILE_WRITE_THROUGH);
}

Error fileStamp(const std::string& path, FileStamp& out) {
  Handle f(CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f.valid()) return sysError("stat", path);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(f.get(), &info)) return sysError("stat", path);
  out.device = info.dwVolumeSerialNumber;
  out.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // 100-ns ticks since 1601; from 1970 on they fit in nanoseconds as a signed 64-bit value.
  constexpr int64_t kTicksTo1970 = 116444736000000000;
  int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                       info.ftLastWriteTime.dwLowDateTime);
  out.modifiedNs = (ticks - kTicksTo1970) * 100;
  return std::nullopt;
}

std::FILE* openAppend(const std::string& path) { return _wfopen(wide(path).c_str(), L"ab"); }

std::tm localTime(std::time_t t) {
  std::tm tm{};
  localtime_s(&tm, &t);
  return tm;
}

std::tm utcTime(std::time_t t) {
  std::tm tm{};
  gmtime_s(&tm, &t);
  return tm;
}

}  // namespace kramo::platform
