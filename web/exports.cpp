// The functions the page's script calls, as plain C functions over the page session. Text
// comes back as a zero-terminated UTF-8 string, bytes as a count with d88web_result() pointing
// at them; both stay valid until the next call.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "web/page_session.h"

namespace {

d88extract::PageSession session;  // with static lifetime, as a program's main owns its state
std::string report;
std::vector<uint8_t> result;

}  // namespace

extern "C" {

// Checks the size bytes at bytes as an image and returns the report.
EMSCRIPTEN_KEEPALIVE const char* d88web_load(const uint8_t* bytes, std::size_t size) {
  report = session.load(bytes, size);
  result.clear();
  result.shrink_to_fit();
  return report.c_str();
}

// Reads the entry in slot `slot` of disk `disk`; returns the bytes read, -1 when none.
EMSCRIPTEN_KEEPALIVE int32_t d88web_entry(int32_t disk, int32_t slot) {
  if (!session.readEntry(disk, slot, &result)) return -1;
  return static_cast<int32_t>(result.size());
}

// Makes the zip of every file; returns its size.
EMSCRIPTEN_KEEPALIVE int32_t d88web_zip() {
  result = session.zipAll();
  return static_cast<int32_t>(result.size());
}

// Where the bytes of the last d88web_entry or d88web_zip are.
EMSCRIPTEN_KEEPALIVE const uint8_t* d88web_result() { return result.data(); }

}  // extern "C"
