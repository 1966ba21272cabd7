#include "host/file_identity.h"

#include <initializer_list>

namespace d88extract {

bool KeptFiles::add(const FileIdentity& identity) {
  if (count == kMaxFiles) return false;
  files[count++] = identity;
  return true;
}

bool KeptFiles::contains(const FileIdentity& identity) const {
  for (int i = 0; i < count; ++i) {
    if (files[i] == identity) return true;
  }
  return false;
}

KeptFiles filesOfStreams(std::FILE* out, std::FILE* err) {
  KeptFiles files;
  for (std::FILE* stream : {out, err}) {
    FileIdentity identity;
    if (identifyStream(stream, &identity)) files.add(identity);
  }
  return files;
}

}  // namespace d88extract
