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
  std::string text;             // of the last d88web_preview
  std::vector<uint8_t> result;  // of the last d88web_entry or d88web_zip_next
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
  state.text.clear();
  state.text.shrink_to_fit();
  return state.report.c_str();
}

// Reads the entry in slot `slot` of disk `disk`; returns the bytes read, -1 when none.
EMSCRIPTEN_KEEPALIVE int32_t d88web_entry(int32_t disk, int32_t slot) {
  if (!state.session.readEntry(disk, slot, &state.result)) return -1;
  return static_cast<int32_t>(state.result.size());
}

// The first 64 KiB of the entry in slot `slot` of disk `disk` as hex lines; empty when none
// reads.
EMSCRIPTEN_KEEPALIVE const char* d88web_preview(int32_t disk, int32_t slot) {
  state.text = state.session.preview(disk, slot);
  return state.text.c_str();
}

// Starts the zip of every save, its files dated the local time given. Returns 0, or -1 when
// the zip is refused (it would pass its limit).
EMSCRIPTEN_KEEPALIVE int32_t d88web_zip_begin(int32_t year, int32_t month, int32_t day,
                                              int32_t hour, int32_t minute, int32_t second) {
  state.result.clear();
  state.result.shrink_to_fit();
  return state.session.beginZip({year, month, day, hour, minute, second}) ? 0 : -1;
}

// Makes the zip's next piece (one file, or at the end the central directory); returns its
// size, 0 once the zip is complete.
EMSCRIPTEN_KEEPALIVE int32_t d88web_zip_next() {
  if (!state.session.nextZipPiece(&state.result)) return 0;
  return static_cast<int32_t>(state.result.size());
}

// Where the bytes of the last d88web_entry or d88web_zip_next are.
EMSCRIPTEN_KEEPALIVE const uint8_t* d88web_result() { return state.result.data(); }

}  // extern "C"
