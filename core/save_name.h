#ifndef D88EXTRACT_CORE_SAVE_NAME_H_
#define D88EXTRACT_CORE_SAVE_NAME_H_

#include <cstdint>
#include <set>
#include <string>

// The names a file is offered under when it is saved one by one, as the page saves them: text
// any file system takes, and no two of one session alike.
namespace d88extract {

// The character a byte or character a file system cannot take is replaced by.
constexpr char kSaveNameReplacement = '_';

struct SaveName {
  std::string name;      // UTF-8
  bool sjis = false;     // a character was converted from Shift_JIS (one of 0x80 and above)
  bool cleaned = false;  // something was replaced (or "_" put before a device name)
};

// Returns the name the file of the entry named raw is saved under: raw decoded from Shift_JIS
// character by character into UTF-8, each byte that starts no character, each control
// character and each of / \ : * ? " < > | replaced by '_', as is a leading dot and a trailing dot
// or space; "_" for an empty name, and '_' put before a Windows device name (CON, NUL.TXT).
SaveName saveName(const std::string& raw);

// Returns folder, then '_', then name: a file of disk N of a several-disk image is saved as
// "disk-N_NAME" (folder diskFolderName's).
std::string prefixedSaveName(const std::string& folder, const std::string& name);

// The names given so far in one session, so that no two are alike, letters A-Z and a-z taken
// as the same (as case-blind file systems take them).
class DistinctNames {
 public:
  // Returns name when it is not given yet; else name with "~2", "~3", ... put before its
  // extension (the part from its last dot, unless that dot starts it), the first not given.
  // Either way the result is given from now on; *repeated tells whether it differs from name.
  std::string take(const std::string& name, bool* repeated);
  // Forgets every name.
  void clear() { taken.clear(); }

 private:
  std::set<std::string> taken;  // the names given, letters in lower case
};

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_SAVE_NAME_H_
