#include "host/buffered_file_reader.h"

#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

namespace d88extract {
namespace {

bool seekStream(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
  if (offset > static_cast<uint64_t>(std::numeric_limits<__int64>::max())) return false;
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Whether the file open on fd is a pipe or a socket, which cannot seek back.
bool cannotSeek(int fd, const struct stat& info) {
#ifdef _WIN32
  (void)info;
  return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_PIPE;
#else
  (void)fd;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
#endif
}

// The piece a file that cannot seek is read in.
constexpr std::size_t kWholeReadStep = 64 * 1024;

}  // namespace

BufferedFileReader::~BufferedFileReader() { close(); }

void BufferedFileReader::readWhole() {
  while (whole.size() < unseekableCap) {
    const std::size_t have = whole.size();
    const std::size_t step = std::min(kWholeReadStep, unseekableCap - have);
    whole.resize(have + step);
    const std::size_t got = std::fread(whole.data() + have, 1, step, file);
    whole.resize(have + got);
    if (got < step) break;  // the end of the stream, or an error
  }
}

bool BufferedFileReader::open(const char* path) {
  close();
  if (path == nullptr) return false;
  std::FILE* opened = std::fopen(path, "rb");
  if (opened == nullptr) return false;
  // Opening a directory for reading succeeds on some hosts; it is no image.
  struct stat info;
  if (fstat(fileno(opened), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(opened);
    return false;
  }
  // The stream's own buffer would only copy every byte twice.
  std::setvbuf(opened, nullptr, _IONBF, 0);
  file = opened;
#ifndef _WIN32
  readsByOffset = S_ISREG(info.st_mode);
#endif
  hasIdentity = identifyDescriptor(fileno(opened), &identity);
  inMemory = cannotSeek(fileno(opened), info);
  whole.clear();
  if (inMemory) readWhole();
  if (!buffer) buffer.reset(new uint8_t[bufferSize]);
  position = 0;
  fileOffset = 0;
  bufferStart = 0;
  bufferLength = 0;
  bufferReachesEnd = false;
  return true;
}

void BufferedFileReader::close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  hasIdentity = false;
  inMemory = false;
  std::vector<uint8_t>().swap(whole);
  bufferLength = 0;
  bufferReachesEnd = false;
}

std::size_t BufferedFileReader::readThroughBuffer(uint8_t* dest, std::size_t count) {
  if (file == nullptr) return 0;
  std::size_t done = 0;
  while (done < count) {
    const uint64_t bufferEnd = bufferStart + bufferLength;
    if (position >= bufferStart && position < bufferEnd) {
      const std::size_t offset = static_cast<std::size_t>(position - bufferStart);
      const std::size_t n = std::min(count - done, bufferLength - offset);
      std::memcpy(dest + done, buffer.get() + offset, n);
      done += n;
      position += n;
      continue;
    }
    if (bufferReachesEnd && position >= bufferEnd) break;  // nothing lies beyond
    if (count - done >= bufferSize) {
      // A read as large as the buffer gains nothing from passing through it.
      const std::size_t got = readAt(position, dest + done, count - done);
      done += got;
      position += got;
      break;
    }
    if (!fill()) break;
  }
  return done;
}

std::size_t BufferedFileReader::readUnbuffered(uint8_t* dest, std::size_t count) {
  if (file == nullptr) return 0;
  const std::size_t got = readAt(position, dest, count);
  position += got;
  return got;
}

bool BufferedFileReader::getIdentity(FileIdentity* out) const {
  if (file == nullptr || !hasIdentity) return false;
  *out = identity;
  return true;
}

std::size_t BufferedFileReader::readAt(uint64_t at, uint8_t* dest, std::size_t count) {
  if (count == 0) return 0;
  if (inMemory) {
    if (at >= whole.size()) return 0;
    const std::size_t n = std::min(count, whole.size() - static_cast<std::size_t>(at));
    std::memcpy(dest, whole.data() + at, n);
    return n;
  }
#ifndef _WIN32
  if (readsByOffset) {
    // One call a read, where a seek and a read would take two, and the stream's own offset
    // stays as it is.
    std::size_t done = 0;
    while (done < count) {
      if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - done) break;
      const ssize_t got =
          ::pread(fileno(file), dest + done, count - done, static_cast<off_t>(at + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }
#endif
  // Other files, which may not seek, are read through the stream; a read that follows on from
  // the last one needs no seek of its own.
  if (at != fileOffset) {
    if (!seekStream(file, at)) {
      fileOffset = kUnknownOffset;
      return 0;
    }
    fileOffset = at;
  }
  const std::size_t got = std::fread(dest, 1, count, file);
  if (got < count) {
    // Let a later read try again rather than stop at a remembered end of file or error.
    std::clearerr(file);
    fileOffset = kUnknownOffset;
  } else {
    fileOffset = at + got;
  }
  return got;
}

bool BufferedFileReader::fill() {
  const uint64_t bufferEnd = bufferStart + bufferLength;
  if (bufferLength == bufferSize && position >= bufferEnd &&
      position - bufferEnd < bufferSize - keptBytes) {
    // A read just past the end of a full buffer is often followed by a seek back a little way
    // (a walk over records returning to where it began): slide the buffer forward, keeping its
    // tail, so that the seek back lands inside it and the file is read straight on from where
    // the last fill ended.
    std::memmove(buffer.get(), buffer.get() + bufferSize - keptBytes, keptBytes);
    const std::size_t got = readAt(bufferEnd, buffer.get() + keptBytes, bufferSize - keptBytes);
    bufferStart = bufferEnd - keptBytes;
    bufferLength = keptBytes + got;
    bufferReachesEnd = got < bufferSize - keptBytes;
    return position < bufferStart + bufferLength;
  }
  bufferStart = position;
  bufferLength = readAt(position, buffer.get(), bufferSize);
  bufferReachesEnd = bufferLength < bufferSize;
  return bufferLength > 0;
}

}  // namespace d88extract
