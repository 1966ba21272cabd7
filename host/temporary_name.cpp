#include "host/temporary_name.h"

#include <atomic>
#include <cstdio>

namespace d88extract {
namespace {

constexpr char kTemporaryPrefix[] = ".d88-partial-";

// Tells temporary names of one process apart: state of the whole process, as the names are.
std::atomic<unsigned> temporaryCounter{0};

}  // namespace

std::string temporaryName(unsigned process) {
  char name[kMaxTemporaryName];
  std::snprintf(name, sizeof name, "%s%u-%u", kTemporaryPrefix, process, temporaryCounter++);
  return name;
}

}  // namespace d88extract
