#ifndef D88EXTRACT_TESTS_SUPPORT_SPARSE_FILE_H_
#define D88EXTRACT_TESTS_SUPPORT_SPARSE_FILE_H_

// Image files of gigabytes that take a few kilobytes of disk: the bytes that matter written at
// their offsets, holes everywhere else.

#include <cstdint>
#include <map>
#include <string>

#include "tests/support/image_builder.h"

namespace d88extract::test {

// Makes path a file of `length` bytes, replacing any file there: each piece's bytes at its
// offset (pieces must lie inside length), zeros everywhere else, left as holes where the file
// system keeps them. Returns false when the host cannot make a file that long or a write fails.
bool writeSparseFile(const std::string& path, uint64_t length,
                     const std::map<uint64_t, Bytes>& pieces);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_SPARSE_FILE_H_
