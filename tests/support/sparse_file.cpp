/*
 * Stretches an emptied file to its full length with ftruncate, then puts each piece in place with
 * pwrite, stopping at the first failure.
 */
#include "tests/support/sparse_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace d88extract::test {
namespace {

// A build without 64-bit file offsets would only ever skip the tests of large images.
static_assert(sizeof(off_t) >= sizeof(uint64_t), "build with _FILE_OFFSET_BITS=64");

constexpr mode_t kFileMode = 0644;

bool fitsOffset(uint64_t value) {
  return value <= static_cast<uint64_t>(std::numeric_limits<off_t>::max());
}

bool writeAt(int fd, const Bytes& bytes, uint64_t at) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (!fitsOffset(at + done)) return false;
    const ssize_t wrote =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    // A signal that arrives before any byte is written only repeats the call; a return of 0 counts
    // as failure, so the loop cannot spin.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

bool writeSparseFile(const std::string& path, uint64_t length,
                     const std::map<uint64_t, Bytes>& pieces) {
  if (!fitsOffset(length)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, kFileMode);
  if (fd < 0) return false;
  bool ok = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
  for (const auto& [at, bytes] : pieces) {
    if (!ok) break;
    // The subtraction cannot wrap once at <= length holds, whereas at + bytes.size() could.
    ok = at <= length && bytes.size() <= length - at && writeAt(fd, bytes, at);
  }
  // The close comes first so that the descriptor is released after a failure too, and an error
  // reported by close itself makes the result false.
  return ::close(fd) == 0 && ok;
}

}  // namespace d88extract::test
