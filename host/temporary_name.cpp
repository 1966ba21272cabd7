#include "host/temporary_name.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace d88extract {
namespace {

constexpr char kTemporaryPrefix[] = ".d88-partial-";
// The most digits an unsigned of 32 bits takes in decimal.
constexpr int kMaxNumberDigits = 10;

// Tells temporary names of one process apart: state of the whole process, as the names are.
std::atomic<unsigned> temporaryCounter{0};

// Reads a run of one to kMaxNumberDigits decimal digits at *at into *value, stepping *at over
// it; false when there is none or it is longer.
bool readNumber(const char** at, uint64_t* value) {
  int digits = 0;
  *value = 0;
  while (**at >= '0' && **at <= '9') {
    *value = *value * 10 + static_cast<uint64_t>(**at - '0');
    ++*at;
    if (++digits > kMaxNumberDigits) return false;
  }
  return digits > 0;
}

}  // namespace

std::string temporaryName(unsigned process) {
  char name[kMaxTemporaryName];
  std::snprintf(name, sizeof name, "%s%u-%u", kTemporaryPrefix, process, temporaryCounter++);
  return name;
}

bool isTemporaryName(const char* name, uint64_t* process) {
  constexpr std::size_t kPrefixSize = sizeof kTemporaryPrefix - 1;
  if (std::strncmp(name, kTemporaryPrefix, kPrefixSize) != 0) return false;
  const char* at = name + kPrefixSize;
  uint64_t first = 0;
  uint64_t second = 0;
  if (!readNumber(&at, &first) || *at++ != '-' || !readNumber(&at, &second)) return false;
  if (*at != '\0') return false;
  *process = first;
  return true;
}

}  // namespace d88extract
