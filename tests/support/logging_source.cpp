#include "tests/support/logging_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace d88extract::test {
namespace {

class LoggingSource : public ByteSource {
 public:
  explicit LoggingSource(std::shared_ptr<SourceLog> log) : log(std::move(log)) {}

  std::size_t readAt(uint64_t offset, uint8_t* dest, std::size_t count) override {
    ++log->reads;
    if (count == kSectorHeaderSize) ++log->headerReads[offset];
    if (offset >= log->bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(count, log->bytes.size() - offset);
    if (n > 0) std::memcpy(dest, log->bytes.data() + offset, n);
    log->bytesRead += n;
    return n;
  }
  bool getSize(uint64_t* out) const override {
    *out = log->bytes.size();
    return true;
  }
  bool getIdentity(FileIdentity*) const override { return false; }

 private:
  std::shared_ptr<SourceLog> log;
};

}  // namespace

int SourceLog::mostHeaderReads() const {
  int most = 0;
  for (const auto& [offset, reads] : headerReads) most = std::max(most, reads);
  return most;
}

uint64_t SourceLog::headerReadsInAll() const {
  uint64_t all = 0;
  for (const auto& [offset, reads] : headerReads) all += static_cast<uint64_t>(reads);
  return all;
}

std::unique_ptr<ByteSource> loggingSource(std::shared_ptr<SourceLog> log) {
  return std::make_unique<LoggingSource>(std::move(log));
}

}  // namespace d88extract::test
