// Fuzzes a whole run of the tool: the input bytes are written as the image, outside a fresh
// working directory, and the tool runs in-process in that directory. The target aborts when
// the run leaves a file outside the working directory, writes a file whose name is not a plain
// file name or that no listing line names, writes a file longer than its listed size, changes
// the image, or prints a listing line out of format.
//
// The working directory also holds a hard link to the image under the image's own name, so an
// entry of that name tries to overwrite the image itself.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "d88extract/run.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr char kImageName[] = "DISK.D88";  // 8 bytes: a directory entry can name it
constexpr char kWorkName[] = "work";
constexpr std::size_t kNameFieldWidth = 8;
constexpr int kMaxListingLines = 319;
constexpr int32_t kSectorsPerTrack = 5;
constexpr int32_t kSectorSize = 1024;

std::string baseDir;  // holds the image and the working directory, nothing else
std::string workDir;
std::string imagePath;
int originalCwd = -1;
std::FILE* errSink = nullptr;

// A name the tool may write: not empty, no '/', '\\' or ':', not dots alone. Checked here on
// its own rather than with the tool's function, so that a fault there shows.
bool isPlainName(const std::string& name) {
  if (name.empty() || name.find_first_of("/\\:") != std::string::npos) return false;
  return name.find_first_not_of('.') != std::string::npos;
}

std::vector<std::string> listDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = opendir(path.c_str());
  FUZZ_CHECK(dir != nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

void writeWhole(const std::string& path, const uint8_t* data, std::size_t size) {
  // O_TRUNC on the existing file keeps its inode, and so the hard link to it.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, data + done, size - done);
    FUZZ_CHECK(written > 0);
    done += static_cast<std::size_t>(written);
  }
  FUZZ_CHECK(close(fd) == 0);
}

bool sameBytes(const std::string& path, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::vector<uint8_t> bytes(size + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return got == size && std::memcmp(bytes.data(), data, size) == 0;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // the listing prints lower case only
}

// Parses exactly `digits` hex digits at text[at], or, with digits 0, 4 to 8 of them up to the
// next '\n'. Advances at past them.
uint32_t parseHex(const std::string& text, std::size_t& at, int digits) {
  uint32_t value = 0;
  int count = 0;
  while (at < text.size() && (digits == 0 ? text[at] != '\n' : count < digits)) {
    const int digit = hexDigit(text[at]);
    FUZZ_CHECK(digit >= 0);
    value = value << 4 | static_cast<uint32_t>(digit);
    ++at;
    ++count;
  }
  FUZZ_CHECK(digits == 0 ? count >= 4 && count <= 8 : count == digits);
  return value;
}

void expectLiteral(const std::string& text, std::size_t& at, const char* literal) {
  const std::size_t length = std::strlen(literal);
  FUZZ_CHECK(text.compare(at, length, literal) == 0);
  at += length;
}

// Parses the listing, one "%-8s   START:%02x %02x    END:%02x %02x   SIZE:%04x\n" line per
// entry. A name has no space and at most 8 bytes, so its field is always 8 bytes wide, and a
// '\n' inside a name cannot be mistaken for a line end. Returns, per name, the largest size
// listed for it.
std::map<std::string, int64_t> parseListing(const std::string& text) {
  std::map<std::string, int64_t> sizes;
  std::size_t at = 0;
  int lines = 0;
  while (at < text.size()) {
    FUZZ_CHECK(++lines <= kMaxListingLines);
    FUZZ_CHECK(text.size() - at > kNameFieldWidth);
    const std::string field = text.substr(at, kNameFieldWidth);
    const std::size_t nameLength =
        field.find(' ') == std::string::npos ? kNameFieldWidth : field.find(' ');
    FUZZ_CHECK(field.find_first_not_of(' ', nameLength) == std::string::npos);
    FUZZ_CHECK(field.find('\0') == std::string::npos);
    const std::string name = field.substr(0, nameLength);
    at += kNameFieldWidth;
    expectLiteral(text, at, "   START:");
    const uint32_t startTrack = parseHex(text, at, 2);
    expectLiteral(text, at, " ");
    const uint32_t startSector = parseHex(text, at, 2);
    expectLiteral(text, at, "    END:");
    const uint32_t endTrack = parseHex(text, at, 2);
    expectLiteral(text, at, " ");
    const uint32_t endSector = parseHex(text, at, 2);
    expectLiteral(text, at, "   SIZE:");
    const uint32_t printed = parseHex(text, at, 0);
    expectLiteral(text, at, "\n");
    const int64_t size = ((int64_t{endTrack} * kSectorsPerTrack + endSector) -
                          (int64_t{startTrack} * kSectorsPerTrack + startSector) + 1) *
                         kSectorSize;
    FUZZ_CHECK(printed == static_cast<uint32_t>(size));
    auto found = sizes.find(name);
    if (found == sizes.end()) {
      sizes.emplace(name, size);
    } else if (size > found->second) {
      found->second = size;
    }
  }
  return sizes;
}

void removeWrittenFiles() {
  for (const std::string& name : listDirectory(workDir)) {
    if (name == kImageName) continue;
    FUZZ_CHECK(unlink((workDir + "/" + name).c_str()) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/d88fuzz-run-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  baseDir = pattern;
  workDir = baseDir + "/" + kWorkName;
  imagePath = baseDir + "/" + kImageName;
  FUZZ_CHECK(mkdir(workDir.c_str(), 0755) == 0);
  writeWhole(imagePath, nullptr, 0);
  FUZZ_CHECK(link(imagePath.c_str(), (workDir + "/" + kImageName).c_str()) == 0);
  originalCwd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(originalCwd >= 0);
  errSink = std::fopen("/dev/null", "wb");
  FUZZ_CHECK(errSink != nullptr);
  std::atexit([] {
    removeWrittenFiles();
    unlink((workDir + "/" + kImageName).c_str());
    rmdir(workDir.c_str());
    unlink(imagePath.c_str());
    rmdir(baseDir.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  writeWhole(imagePath, data, size);

  char* listing = nullptr;
  std::size_t listingSize = 0;
  std::FILE* out = open_memstream(&listing, &listingSize);
  FUZZ_CHECK(out != nullptr);
  std::string program = "d88extract";
  std::string path = imagePath;
  char* argv[] = {program.data(), path.data(), nullptr};
  FUZZ_CHECK(chdir(workDir.c_str()) == 0);
  const int status = std::make_unique<d88extract::Extractor>()->run(2, argv, out, errSink);
  FUZZ_CHECK(fchdir(originalCwd) == 0);
  FUZZ_CHECK(std::fclose(out) == 0);
  const std::string text(listing, listingSize);
  std::free(listing);

  FUZZ_CHECK(status == 0);
  const std::map<std::string, int64_t> listed = parseListing(text);

  // Nothing beside the image and the working directory.
  std::vector<std::string> outside = listDirectory(baseDir);
  FUZZ_CHECK(outside.size() == 2);
  FUZZ_CHECK((outside[0] == kImageName && outside[1] == kWorkName) ||
             (outside[0] == kWorkName && outside[1] == kImageName));
  FUZZ_CHECK(sameBytes(imagePath, data, size));

  for (const std::string& name : listDirectory(workDir)) {
    struct stat info;
    FUZZ_CHECK(lstat((workDir + "/" + name).c_str(), &info) == 0);
    FUZZ_CHECK(S_ISREG(info.st_mode));
    if (name == kImageName) {
      struct stat image;
      FUZZ_CHECK(stat(imagePath.c_str(), &image) == 0);
      FUZZ_CHECK(info.st_ino == image.st_ino && info.st_dev == image.st_dev);
      continue;
    }
    FUZZ_CHECK(isPlainName(name));
    const auto entry = listed.find(name);
    FUZZ_CHECK(entry != listed.end());
    // Files are written in whole sectors, as far as they read, never past the listed size.
    FUZZ_CHECK(info.st_size > 0 && info.st_size <= entry->second);
    FUZZ_CHECK(info.st_size % kSectorSize == 0);
  }
  removeWrittenFiles();
  return 0;
}
