// Stands in for a browser inside Wine: appends its own file name and its arguments,
// one per line, to calls.log in its own folder; then, while a file "hold" is in that
// folder, it stays running; then it appends a line "--" and ends. The arguments are
// taken from the UTF-16 command line, so the log shows exactly what the host
// passed, non-ASCII letters included; the hold shows whether the host waited.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const std::wstring& s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

bool append(const std::wstring& path, const std::string& text) {
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == text.size();
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, n);
  size_t slash = path.find_last_of(L"\\/");
  std::wstring folder = path.substr(0, slash + 1);

  std::string text = utf8(path.substr(slash + 1)) + "\n";
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; argv && i < count; ++i) text += utf8(argv[i]) + "\n";

  std::wstring log = folder + L"calls.log";
  if (!append(log, text)) return 1;
  while (GetFileAttributesW((folder + L"hold").c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(50);
  return append(log, "--\n") ? 0 : 1;
}
