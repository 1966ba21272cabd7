#ifndef D88EXTRACT_TESTS_SUPPORT_LOGGING_SOURCE_H_
#define D88EXTRACT_TESTS_SUPPORT_LOGGING_SOURCE_H_

// An image in memory for the reader that logs what is read of it, and that a test may change
// while the reader holds it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "image/byte_source.h"
#include "tests/support/image_builder.h"

namespace d88extract::test {

struct SourceLog {
  Bytes bytes;  // the image
  uint64_t reads = 0;
  uint64_t bytesRead = 0;               // by all the reads
  std::map<uint64_t, int> headerReads;  // reads of a sector header's 16 bytes, by offset

  // The most times one offset's header was read.
  int mostHeaderReads() const;
  // The reads of headers, all offsets together.
  uint64_t headerReadsInAll() const;
};

// A source over log->bytes that counts each read in *log.
std::unique_ptr<ByteSource> loggingSource(std::shared_ptr<SourceLog> log);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_LOGGING_SOURCE_H_
