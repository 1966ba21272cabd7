#ifndef D88EXTRACT_CORE_EXTRACT_H_
#define D88EXTRACT_CORE_EXTRACT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/extent.h"
#include "core/layout.h"
#include "host/file_identity.h"
#include "image/d88_image.h"

namespace d88extract {

// Reads extent's skip + size bytes from reader into fixedBuffer (kFileBufferSize bytes), or into
// *largeBuffer, resized, when they do not fit. Returns the bytes read and points *data at them;
// 0 when skip < 0, size <= 0, skip + size exceeds INT32_MAX, or nothing could be read.
int32_t readFileBytes(D88Image& reader, const FileExtent& extent, uint8_t* fixedBuffer,
                      std::vector<uint8_t>* largeBuffer, const uint8_t** data);

// Writes length bytes of data as the file name in folder ("" for the current directory),
// replacing what it held. Returns true when all were written. Returns false, touching nothing,
// when name is not isWritableFileName, is a symbolic link, or leads to reader's image, to one of
// keep (the files standard output and standard error write to) or to no regular file; false
// also when the file cannot be created, written in full (a full disk, a file size limit) or
// closed.
bool writeExtractedFile(const D88Image& reader, const KeptFiles& keep, const std::string& folder,
                        const char* name, const uint8_t* data, std::size_t length);

// Copies one file out of reader's image into folder: readFileBytes, then writeExtractedFile of all
// but the first skip bytes read, so a file that reads only in part is written only as far as it
// reads. Returns true when every byte read was written; false when nothing was read (no file
// created or changed), when writeExtractedFile refuses the name, or when a write fails.
bool extractFile(D88Image& reader, const KeptFiles& keep, uint8_t* fixedBuffer,
                 const std::string& folder, const char* name, const FileExtent& extent);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_EXTRACT_H_
