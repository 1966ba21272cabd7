#ifndef D88EXTRACT_CORE_MEDIA_TYPE_H_
#define D88EXTRACT_CORE_MEDIA_TYPE_H_

#include <cstdint>

// The media type byte of a disk header (byte 27), which the reader keeps as read: the values a
// D88 writer gives and the names of the media they stand for, for every front end.
namespace d88extract {

struct MediaType {
  uint8_t byte;
  const char* name;
};

// The media type bytes a D88 writer gives, with their names.
constexpr MediaType kMediaTypes[] = {
    {0x00, "2D"}, {0x10, "2DD"}, {0x20, "2HD"}, {0x30, "1D"}, {0x40, "1DD"},
};

// Whether mediaType is one of kMediaTypes.
bool isD88MediaType(int mediaType);

// Returns the name kMediaTypes gives mediaType ("2D" for 0x00); null when it is none of them.
const char* mediaTypeName(int mediaType);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_MEDIA_TYPE_H_
