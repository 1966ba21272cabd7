// The functions the page's script calls, as plain C functions over the page's one state
// object. Text comes back as a zero-terminated UTF-8 string, bytes as a count with
// d88web_result() pointing at them; both stay valid until the next call.

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "web/page_session.h"

namespace {

// The page's state, with static lifetime as a program's main owns its state: the session and
// the last answer of each kind, which the script reads before its next call.
struct PageState {
  d88extract::PageSession session;
  std::string report;           // the page's data, of the last d88web_load
  std::vector<uint8_t> result;  // of the last d88web_entry or d88web_zip
};

PageState state;

}  // namespace

extern "C" {

// Checks the size bytes at bytes as an image called `name` (zero-terminated UTF-8) and returns
// the page's data.
EMSCRIPTEN_KEEPALIVE const char* d88web_load(const char* name, const uint8_t* bytes,
                                             std::size_t size) {
  state.report = state.session.load(name, bytes, size);
  state.result.clear();
  state.result.shrink_to_fit();
  return state.report.c_str();
}

// Reads the entry in slot `slot` of disk `disk`; returns the bytes read, -1 when none.
EMSCRIPTEN_KEEPALIVE int32_t d88web_entry(int32_t disk, int32_t slot) {
  if (!state.session.readEntry(disk, slot, &state.result)) return -1;
  return static_cast<int32_t>(state.result.size());
}

// Makes the zip of every file; returns its size.
EMSCRIPTEN_KEEPALIVE int32_t d88web_zip() {
  state.result = state.session.zipAll();
  return static_cast<int32_t>(state.result.size());
}

// Where the bytes of the last d88web_entry or d88web_zip are.
EMSCRIPTEN_KEEPALIVE const uint8_t* d88web_result() { return state.result.data(); }

}  // extern "C"
