#ifndef D88EXTRACT_TOOL_TOOL_STATE_H_
#define D88EXTRACT_TOOL_TOOL_STATE_H_

#include <cstdint>

#include "image/d88_image.h"
#include "tool/layout.h"

// The objects one run of the tool works with; they live as long as the program, so the image
// file stays open until the program ends.
namespace d88extract {

extern D88Image reader;
extern uint8_t directoryBuffer[kDirectorySize];
extern uint8_t fileBuffer[kFileBufferSize];

}  // namespace d88extract

#endif  // D88EXTRACT_TOOL_TOOL_STATE_H_
