#include "core/media_type.h"

namespace d88extract {

bool isD88MediaType(int mediaType) { return mediaTypeName(mediaType) != nullptr; }

const char* mediaTypeName(int mediaType) {
  for (const MediaType& type : kMediaTypes) {
    if (type.byte == mediaType) return type.name;
  }
  return nullptr;
}

}  // namespace d88extract
