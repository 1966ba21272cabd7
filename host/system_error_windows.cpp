// A host failure on Windows: GetLastError's code, and FormatMessage's words for it.

#include <windows.h>

#include <string>

#include "host/last_error.h"
#include "host/output_file.h"

namespace d88extract {

SystemError lastError() { return SystemError{static_cast<int>(GetLastError())}; }

std::string systemErrorText(SystemError error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.code), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string out;
  if (length > 0 && text != nullptr) out.assign(text, length);
  if (text != nullptr) LocalFree(text);
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  if (out.empty()) out = "error " + std::to_string(error.code);
  return out;
}

SystemError permissionDenied() { return SystemError{ERROR_ACCESS_DENIED}; }

}  // namespace d88extract
