// Writes a zip with the zip writer for the script test that reads it back with Python's zipfile
// and Info-ZIP's unzip: UTF-8 names in folders and at the root, an empty file, a file of a
// full disk's size, and a name of raw bytes without the UTF-8 flag. File number i holds bytes
// (i * 31 + k * 7 + k / 256) mod 256 at offset k, so a reader can check them without a copy.

#include <cstdio>
#include <string>
#include <vector>

#include "core/zip_writer.h"
#include "tests/support/image_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "make_test_zip");
    return 2;
  }
  struct File {
    std::string name;
    std::size_t size;
    bool utf8;
  };
  const std::vector<File> files = {
      {"README", 30, true},
      {"disk-0/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", 3072, true},           // ソフト
      {"disk-1/\xE8\xA1\xA8", 409600, true},                                 // 表
      {"disk-1/\xEF\xBD\xB9\xEF\xBE\x9E\xEF\xBD\xB0\xEF\xBE\x91", 0, true},  // ｹﾞｰﾑ
      {"RAW\x83\x40", 5, false},
  };
  d88extract::ZipWriter writer;
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::vector<uint8_t> data(files[i].size);
    for (std::size_t k = 0; k < data.size(); ++k) {
      data[k] = static_cast<uint8_t>(i * 31 + k * 7 + k / 256);
    }
    if (!writer.addFile(files[i].name, data.data(), data.size(), files[i].utf8)) {
      std::fprintf(stderr, "make_test_zip: %s: not added\n", files[i].name.c_str());
      return 1;
    }
  }
  d88extract::test::writeFile(argv[1], writer.finish());
  return 0;
}
