#ifndef D88EXTRACT_TESTS_SUPPORT_SCRATCH_DIR_H_
#define D88EXTRACT_TESTS_SUPPORT_SCRATCH_DIR_H_

#include <string>
#include <vector>

namespace d88extract::test {

// A fresh, empty directory that is removed with all it holds when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return root; }
  std::string file(const std::string& name) const { return root + "/" + name; }
  // The names of the entries in the directory, sorted.
  std::vector<std::string> list() const;

 private:
  std::string root;
};

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_SCRATCH_DIR_H_
