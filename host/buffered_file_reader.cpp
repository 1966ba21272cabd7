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

// Whether the file open on fd cannot be read by position: a pipe, a socket or a character
// device (a terminal, /dev/urandom), whose reads would not come back the same.
bool cannotSeek(int fd, const struct stat& info) {
#ifdef _WIN32
  (void)info;
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
#else
  (void)fd;
  return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode);
#endif
}

// The piece a file that cannot seek is read in.
constexpr std::size_t kWholeReadStep = 64 * 1024;
// The part of a side window a slide keeps.
constexpr std::size_t kSideKeptDivisor = 4;

}  // namespace

BufferedFileReader::BufferedFileReader(std::size_t bufferSize, std::size_t keptBytes,
                                       std::size_t unseekableCap)
    : bufferSize(bufferSize),
      keptBytes(keptBytes),
      sideSize(bufferSize / kSideWindowDivisor),
      sideKept(bufferSize / kSideWindowDivisor / kSideKeptDivisor),
      unseekableCap(unseekableCap) {}

BufferedFileReader::~BufferedFileReader() { close(); }

void BufferedFileReader::readWhole() {
  while (whole.size() < unseekableCap) {
    const std::size_t have = whole.size();
    const std::size_t step = std::min(kWholeReadStep, unseekableCap - have);
    whole.resize(have + step);
    const std::size_t got = std::fread(whole.data() + have, 1, step, file);
    ++fileReads;
    whole.resize(have + got);
    if (got < step) break;  // the end of the stream, or an error
  }
}

bool BufferedFileReader::open(const char* path, int* error) {
  close();
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = EINVAL;
  if (path == nullptr) return false;
  std::FILE* opened = std::fopen(path, "rb");
  struct stat info;
  if (opened == nullptr) {
    *error = errno;
    // Windows refuses to open a directory as it refuses a file it may not read: the reason is
    // what it is.
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) *error = EISDIR;
    return false;
  }
  // Opening a directory for reading succeeds on some hosts; it is no image.
  const bool described = fstat(fileno(opened), &info) == 0;
  if (!described || S_ISDIR(info.st_mode)) {
    *error = described ? EISDIR : errno;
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
  hasSize = inMemory || S_ISREG(info.st_mode);
  size = inMemory ? whole.size() : static_cast<uint64_t>(info.st_size);
  streamOffset = 0;
  endSeen = kUnknownOffset;
  return true;
}

void BufferedFileReader::close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  hasIdentity = false;
  hasSize = false;
  inMemory = false;
  std::vector<uint8_t>().swap(whole);
  main.length = 0;
  for (Window& side : sides) side.length = 0;
}

bool BufferedFileReader::getSize(uint64_t* out) const {
  if (file == nullptr || !hasSize) return false;
  *out = size;
  return true;
}

bool BufferedFileReader::getIdentity(FileIdentity* out) const {
  if (file == nullptr || !hasIdentity) return false;
  *out = identity;
  return true;
}

BufferedFileReader::Window* BufferedFileReader::windowHolding(uint64_t at) {
  if (main.holds(at)) return &main;
  for (Window& side : sides) {
    if (side.holds(at)) {
      side.lastUse = ++uses;
      return &side;
    }
  }
  return nullptr;
}

bool BufferedFileReader::followsOn(const Window& window, std::size_t windowSize, std::size_t kept,
                                   uint64_t at) {
  return window.length == windowSize && at >= window.end() && at - window.end() < windowSize - kept;
}

bool BufferedFileReader::nearMain(uint64_t at) const {
  return main.length == 0 || followsOn(main, bufferSize, keptBytes, at);
}

std::size_t BufferedFileReader::readAt(uint64_t offset, uint8_t* dest, std::size_t count) {
  // Most reads lie inside the main window.
  if (count > 0 && main.holds(offset) && count <= main.end() - offset) {
    std::memcpy(dest, main.bytes.get() + (offset - main.start), count);
    return count;
  }
  if (file == nullptr) return 0;
  if (inMemory) {
    if (offset >= whole.size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, whole.size() - offset);
    if (n > 0) std::memcpy(dest, whole.data() + offset, n);
    return n;
  }
  std::size_t done = 0;
  while (done < count) {
    if (offset > UINT64_MAX - done) break;
    const uint64_t at = offset + done;
    const std::size_t want = count - done;
    if (const Window* window = windowHolding(at)) {
      const std::size_t n = std::min<std::size_t>(want, window->end() - at);
      std::memcpy(dest + done, window->bytes.get() + (at - window->start), n);
      done += n;
      continue;
    }
    if (at >= endSeen) break;  // nothing lies beyond
    const bool inMainWindow = nearMain(at);
    // A read as large as the window it would pass through gains nothing from it.
    if (want >= (inMainWindow ? bufferSize : sideSize)) {
      done += readFile(at, dest + done, want);
      break;
    }
    if (inMainWindow) {
      if (!main.bytes) main.bytes.reset(new uint8_t[bufferSize]);
      if (!fill(&main, bufferSize, keptBytes, at)) break;
      continue;
    }
    // Far from the main window, which stays where it is for the sequential reader it serves:
    // the side window this read follows on from, or else the one used least lately.
    Window* side = &sides[0];
    for (Window& candidate : sides) {
      if (followsOn(candidate, sideSize, sideKept, at)) {
        side = &candidate;
        break;
      }
      if (candidate.lastUse < side->lastUse) side = &candidate;
    }
    if (!side->bytes) side->bytes.reset(new uint8_t[sideSize]);
    side->lastUse = ++uses;
    if (!fill(side, sideSize, sideKept, at)) break;
  }
  return done;
}

std::size_t BufferedFileReader::readOnce(uint64_t offset, uint8_t* dest, std::size_t count) {
  if (file == nullptr) return 0;
  if (inMemory) return readAt(offset, dest, count);
  return readFile(offset, dest, count);
}

bool BufferedFileReader::fill(Window* w, std::size_t windowSize, std::size_t kept, uint64_t at) {
  const uint64_t end = w->end();
  std::size_t asked = 0;
  std::size_t got = 0;
  if (followsOn(*w, windowSize, kept, at)) {
    // A read just past the end of a full window is often followed by a read back a little way
    // (a walk over records returning to their data): slide the window forward, keeping its
    // tail, so that the read back lands inside it and the file is read straight on.
    std::memmove(w->bytes.get(), w->bytes.get() + windowSize - kept, kept);
    asked = windowSize - kept;
    got = readFile(end, w->bytes.get() + kept, asked);
    w->start = end - kept;
    w->length = kept + got;
  } else {
    asked = windowSize;
    got = readFile(at, w->bytes.get(), asked);
    w->start = at;
    w->length = got;
  }
  endSeen = got < asked ? w->end() : kUnknownOffset;
  return w->holds(at);
}

std::size_t BufferedFileReader::readFile(uint64_t at, uint8_t* dest, std::size_t count) {
  if (count == 0) return 0;
#ifndef _WIN32
  if (readsByOffset) {
    // One call a read, where a seek and a read would take two, and the stream's own offset
    // stays as it is.
    std::size_t done = 0;
    while (done < count) {
      if (at > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - done) break;
      ++fileReads;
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
  if (at != streamOffset) {
    if (!seekStream(file, at)) {
      streamOffset = kUnknownOffset;
      return 0;
    }
    streamOffset = at;
  }
  ++fileReads;
  const std::size_t got = std::fread(dest, 1, count, file);
  if (got < count) {
    // Let a later read try again rather than stop at a remembered end of file or error.
    std::clearerr(file);
    streamOffset = kUnknownOffset;
  } else {
    streamOffset = at + got;
  }
  return got;
}

}  // namespace d88extract
