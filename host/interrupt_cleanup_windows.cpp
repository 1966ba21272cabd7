// The removal of the temporary file on the console's Ctrl+C, Ctrl+Break and close.
//
// File-scope mutable state, as the control handler can reach nothing else. The path is
// published whole before pendingArmed is set, so that the handler reads only a path written in
// full.

#include <windows.h>

#include <csignal>
#include <cstddef>
#include <cstring>

#include "host/interrupt_cleanup.h"
#include "host/output_file.h"

namespace d88extract {
namespace {

constexpr std::size_t kMaxTemporaryPath = 32768;
wchar_t pendingTemporary[kMaxTemporaryPath];
volatile std::sig_atomic_t pendingArmed = 0;

BOOL WINAPI removePendingOnControl(DWORD) {
  if (pendingArmed) DeleteFileW(pendingTemporary);
  return FALSE;  // and on to the default handler, which ends the process
}

}  // namespace

void armRemoval(const std::wstring& path) {
  if (path.size() >= kMaxTemporaryPath) return;
  pendingArmed = 0;
  std::memcpy(pendingTemporary, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  pendingArmed = 1;
}

void disarmRemoval() { pendingArmed = 0; }

void removeTemporaryFileOnInterrupt() { SetConsoleCtrlHandler(removePendingOnControl, TRUE); }

}  // namespace d88extract
