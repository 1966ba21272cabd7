#ifndef D88EXTRACT_CORE_MEDIA_TYPE_H_
#define D88EXTRACT_CORE_MEDIA_TYPE_H_

#include <cstdint>

#include "image/d88_format.h"

// The media type byte of a disk header (at kMediaTypeOffset), which the reader keeps as read:
// the values a D88 writer gives and the names of the media they stand for, for every front end.
namespace d88extract {

struct MediaType {
  uint8_t byte;
  const char* name;
};

// The media type bytes a D88 writer gives, with their names.
constexpr MediaType kMediaTypes[] = {
    {kMedia2D, "2D"}, {kMedia2DD, "2DD"}, {kMedia2HD, "2HD"}, {kMedia1D, "1D"}, {kMedia1DD, "1DD"},
};

// Whether mediaType is one of kMediaTypes.
bool isD88MediaType(int mediaType);

// Returns the name kMediaTypes gives mediaType ("2D" for 0x00); null when it is none of them.
const char* mediaTypeName(int mediaType);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_MEDIA_TYPE_H_
