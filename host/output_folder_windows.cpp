// OutputFolder on Windows: the folder's full path, every name looked up under it.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/interrupt_cleanup.h"
#include "host/last_error.h"
#include "host/output_file.h"
#include "host/wide_name_windows.h"

namespace d88extract {
namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates path and any parents missing, adding each folder created to *made, outermost first,
// and to chain; true when path is a folder afterwards.
bool createFolders(const std::wstring& path, int chain, std::vector<std::wstring>* made,
                   SystemError* error) {
  if (isFolder(path)) return true;
  if (makeChainFolder(chain, path)) {
    made->push_back(path);
    return true;
  }
  DWORD failure = GetLastError();
  const std::wstring parent = path.substr(0, parentPathEnd(path, path.size()));
  if (failure == ERROR_PATH_NOT_FOUND && !parent.empty() && parent.size() < path.size()) {
    if (!createFolders(parent, chain, made, error)) return false;
    if (makeChainFolder(chain, path)) {
      made->push_back(path);
      return true;
    }
    failure = GetLastError();
  }
  if (failure == ERROR_ALREADY_EXISTS) {
    if (isFolder(path)) return true;
    failure = ERROR_DIRECTORY;
  }
  *error = SystemError{static_cast<int>(failure)};
  return false;
}

}  // namespace

OutputFolder::~OutputFolder() = default;

bool OutputFolder::isOpen() const { return opened; }

void OutputFolder::close() {
  opened = false;
  path.clear();
  madeFolders.clear();
  releaseFolderChain(chain);
  chain = kNoFolderChain;
}

void OutputFolder::closeRemovingIfEmpty() {
  // A folder that holds anything fails to go, and so do those around it.
  for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder) {
    if (!RemoveDirectoryW(folder->c_str())) break;
  }
  close();
}

// No folder is surveyed here: what a name holds is asked of the host each time.
bool OutputFolder::mayHold(const HostName&) const { return true; }

bool OutputFolder::openCreating(const std::string& given, SystemError* error) {
  close();
  std::wstring wide;
  if (!toWide(given.empty() ? std::string(".") : given, false, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    return false;
  }
  chain = takeFolderChain();
  if (!createFolders(wide, chain, &madeFolders, error)) {
    closeRemovingIfEmpty();  // what a failed open made goes again
    return false;
  }
  if (madeFolders.empty()) {
    releaseFolderChain(chain);  // none of its own for an interrupt to remove
    chain = kNoFolderChain;
  }
  path = wide;
  if (!isSeparator(path.back())) path.push_back(L'\\');
  opened = true;
  return true;
}

bool OutputFolder::openChild(const OutputFolder& parent, const HostName& name, SystemError* error) {
  close();
  std::wstring wide;
  if (!toWide(name.bytes, name.utf8, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    return false;
  }
  const std::wstring child = parent.path + wide;
  chain = takeFolderChain();
  if (makeChainFolder(chain, child)) {
    madeFolders.push_back(child);
  } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = lastError();
    close();
    return false;
  } else {
    close();  // there before: nothing of it to remove
  }
  const DWORD attributes = GetFileAttributesW(child.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = lastError();
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *error = SystemError{ERROR_CANT_ACCESS_FILE};
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    *error = SystemError{ERROR_DIRECTORY};
    return false;
  }
  path = child + L"\\";
  opened = true;
  return true;
}

bool OutputFolder::lookUp(const HostName& name, NameLookup* out, SystemError* error) const {
  std::wstring wide;
  if (!toWide(name.bytes, name.utf8, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    return false;
  }
  const std::wstring full = path + wide;
  *out = NameLookup();
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD failure = GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) return true;
    *error = SystemError{static_cast<int>(failure)};
    return false;
  }
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    out->kind = NameLookup::Kind::kOther;
    return true;
  }
  // Opened for no access at all, the reparse point itself if it became one: only to tell
  // which file it is.
  HANDLE handle = CreateFileW(
      full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = lastError();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known =
      GetFileInformationByHandle(handle, &info) != 0 && GetFileType(handle) == FILE_TYPE_DISK;
  if (!known) *error = lastError();
  CloseHandle(handle);
  if (!known) return false;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    out->kind = NameLookup::Kind::kOther;
    return true;
  }
  out->kind = NameLookup::Kind::kRegularFile;
  out->identity.device = info.dwVolumeSerialNumber;
  out->identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out->writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  return true;
}

}  // namespace d88extract
