// StagedFile on Windows: a file under a temporary name in the folder, moved under its own name
// once complete.

#include <windows.h>

#include <cstdint>

#include "host/interrupt_cleanup.h"
#include "host/last_error.h"
#include "host/output_file.h"
#include "host/temporary_name.h"
#include "host/wide_name_windows.h"

namespace d88extract {

StagedFile::~StagedFile() { discard(); }

bool StagedFile::create(const OutputFolder& in, SystemError* error, bool) {
  discard();
  const unsigned process = static_cast<unsigned>(GetCurrentProcessId());
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    std::wstring name;
    toWide(temporaryName(process), false, &name);
    const std::wstring full = in.path + name;
    // FILE_SHARE_DELETE: an interrupt may remove it while it is being written.
    HANDLE opened = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      *error = lastError();
      return false;
    }
    handle = opened;
    folder = in.path;
    temporary = full;
    armRemoval(full);
    return true;
  }
  *error = SystemError{ERROR_FILE_EXISTS};
  return false;
}

bool StagedFile::write(const uint8_t* data, std::size_t size, SystemError* error) {
  if (handle == nullptr) {
    *error = SystemError{ERROR_INVALID_HANDLE};
    return false;
  }
  constexpr std::size_t kMaxChunk = 1u << 30;
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(size > kMaxChunk ? kMaxChunk : size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle), data, chunk, &written, nullptr) || written == 0) {
      *error = written == 0 && GetLastError() == ERROR_SUCCESS ? SystemError{ERROR_DISK_FULL}
                                                               : lastError();
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

StagedFile::Placed StagedFile::place(const HostName& name, bool replace, SystemError* error) {
  if (temporary.empty()) {
    *error = SystemError{ERROR_INVALID_HANDLE};
    return Placed::kFailed;
  }
  if (handle != nullptr) {
    const bool closed = CloseHandle(static_cast<HANDLE>(handle)) != 0;
    handle = nullptr;
    if (!closed) {
      *error = lastError();
      discard();
      return Placed::kFailed;
    }
  }
  std::wstring wide;
  if (!toWide(name.bytes, name.utf8, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    discard();
    return Placed::kFailed;
  }
  if (!MoveFileExW(temporary.c_str(), (folder + wide).c_str(),
                   replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
    const DWORD failure = GetLastError();
    if (!replace && (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS)) {
      return Placed::kExists;
    }
    *error = SystemError{static_cast<int>(failure)};
    discard();
    return Placed::kFailed;
  }
  disarmRemoval();
  temporary.clear();
  return Placed::kPlaced;
}

void StagedFile::discard() {
  if (handle != nullptr) {
    CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
  }
  if (!temporary.empty()) {
    DeleteFileW(temporary.c_str());
    disarmRemoval();
    temporary.clear();
  }
}

}  // namespace d88extract
