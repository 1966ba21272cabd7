// Fuzzes d88ls's report on any image: the input bytes are written as the image, and d88ls runs
// in-process on it with --json and -a, then with --json, --tracks and -a. The target aborts
// when a document is not exactly one valid JSON value (UTF-8) ending in a line feed, or when
// its rows and tracks are not as many as the --tsv lines of the same run.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d88ls/run.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/json_check.h"

namespace {

std::string imagePath;
std::FILE* errSink = nullptr;

// What one run of d88ls prints to standard output for args and the image.
std::string runLs(std::vector<std::string> args) {
  static d88extract::Lister lister;  // as the program's, one for every run
  std::string program = "d88ls";
  std::vector<char*> argv = {program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(imagePath.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  FUZZ_CHECK(out != nullptr);
  lister.run(static_cast<int>(argv.size() - 1), argv.data(), out, errSink, true);
  FUZZ_CHECK(!lister.outputFailed());
  std::rewind(out);
  std::string text;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
    text.append(buffer, got);
  }
  std::fclose(out);
  return text;
}

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::size_t lines(const std::string& text) { return countOf(text, "\n"); }

void checkDocument(const std::string& json, const std::string& tsv, const char* rowStart) {
  std::string why;
  if (!d88extract::test::isValidJson(json, &why)) {
    std::fprintf(stderr, "not JSON: %s\n", why.c_str());
    std::abort();
  }
  FUZZ_CHECK(!json.empty() && json.back() == '\n');
  // A row or track begins its own line with its image, which no other line does.
  FUZZ_CHECK(tsv.size() > 0 && countOf(json, rowStart) == lines(tsv) - 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/d88ls-fuzz-XXXXXX";
  const int fd = mkstemp(pattern);
  FUZZ_CHECK(fd >= 0);
  close(fd);
  imagePath = pattern;
  std::atexit([] { unlink(imagePath.c_str()); });
  errSink = std::fopen("/dev/null", "wb");
  FUZZ_CHECK(errSink != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::FILE* image = std::fopen(imagePath.c_str(), "wb");
  FUZZ_CHECK(image != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, image) == size);
  FUZZ_CHECK(std::fclose(image) == 0);
  const std::string rowStart = "\n{\"image\":\"" + imagePath + "\",\"disk\":";
  checkDocument(runLs({"--json", "-a"}), runLs({"--tsv", "-a"}), rowStart.c_str());
  checkDocument(runLs({"--json", "--tracks", "-a"}), runLs({"--tsv", "--tracks", "-a"}),
                rowStart.c_str());
  return 0;
}
