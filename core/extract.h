#ifndef D88EXTRACT_CORE_EXTRACT_H_
#define D88EXTRACT_CORE_EXTRACT_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/extent.h"
#include "core/layout.h"
#include "host/file_identity.h"
#include "host/output_file.h"
#include "image/d88_image.h"

namespace d88extract {

// Reads extent's skip + size bytes from reader into fixedBuffer (kFileBufferSize bytes), or into
// *largeBuffer, resized, when they do not fit. Returns the bytes read and points *data at them;
// 0 when skip < 0, size <= 0, skip + size exceeds INT32_MAX, or nothing could be read. With
// limit, no more than limit of those bytes are read (the first ones, as they would be read).
int32_t readFileBytes(D88Image& reader, const FileExtent& extent, uint8_t* fixedBuffer,
                      std::vector<uint8_t>* largeBuffer, const uint8_t** data,
                      int32_t limit = std::numeric_limits<int32_t>::max());

// The bytes readFileBytes reads of extent at most: skip + size, or 0 when it reads none.
int32_t fileReadLength(const FileExtent& extent);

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

// How placeExtractedFile ended.
enum class PlaceOutcome {
  kWritten,         // the name holds the file, complete
  kNameNotWritten,  // the name is not isWritableFileName
  kExists,          // something is there that is not to be replaced
  kNotRegular,      // something that is no regular file is there
  kIsImage,         // the file there is the image
  kCannotWrite,     // the host failed: error tells why
};
struct PlaceResult {
  PlaceOutcome outcome;
  SystemError error;  // for kCannotWrite
};

// Writes length bytes of data as the file name in folder: under a temporary name first, renamed
// to name once complete, so that name never holds a file in part and keeps what it held when
// the write fails. With replace, a regular file there is replaced (not written into: its other
// hard links keep their data); without, nothing there is replaced (kExists). Whatever replace
// says, nothing is replaced that is no regular file (kNotRegular), that is reader's image
// (kIsImage) or one of keep (kExists), or that the run could not write (kCannotWrite). Leaves
// no temporary file behind.
PlaceResult placeExtractedFile(const D88Image& reader, const KeptFiles& keep,
                               const OutputFolder& folder, const HostName& name,
                               const uint8_t* data, std::size_t length, bool replace);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_EXTRACT_H_
