#include "core/extract.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "core/file_name.h"
#include "host/output_file.h"

namespace d88extract {

int32_t fileReadLength(const FileExtent& extent) {
  if (extent.skip < 0 || extent.size <= 0) return 0;
  const int64_t wanted = static_cast<int64_t>(extent.skip) + extent.size;
  if (wanted > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(wanted);
}

int32_t readFileBytes(D88Image& reader, const FileExtent& extent, uint8_t* fixedBuffer,
                      std::vector<uint8_t>* largeBuffer, const uint8_t** data, int32_t limit) {
  const int32_t wanted = std::min(fileReadLength(extent), limit);
  if (wanted <= 0) return 0;

  // A file larger than the fixed buffer is read whole into one of its own.
  uint8_t* buffer = fixedBuffer;
  if (static_cast<uint64_t>(wanted) > kFileBufferSize) {
    largeBuffer->resize(static_cast<std::size_t>(wanted));
    buffer = largeBuffer->data();
  }
  const int32_t got =
      reader.readSectors(extent.track, extent.c, extent.h, extent.r, extent.n, buffer, wanted);
  if (got <= 0) return 0;
  *data = buffer;
  return got;
}

bool writeExtractedFile(const D88Image& reader, const KeptFiles& keep, const std::string& folder,
                        const char* name, const uint8_t* data, std::size_t length) {
  if (!isWritableFileName(name)) return false;
  const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
  KeptFiles kept = keep;
  FileIdentity image;
  if (reader.getFileIdentity(&image) && !kept.add(image)) return false;
  OutputFile out;
  if (!out.open(path.c_str(), kept)) return false;
  const bool written = out.write(data, length);
  return out.close() && written;
}

bool extractFile(D88Image& reader, const KeptFiles& keep, uint8_t* fixedBuffer,
                 const std::string& folder, const char* name, const FileExtent& extent) {
  std::vector<uint8_t> largeBuffer;
  const uint8_t* data = nullptr;
  const int32_t got = readFileBytes(reader, extent, fixedBuffer, &largeBuffer, &data);
  if (got <= 0) return false;
  // A file cut short is written as far as it was read, so its length shows where it ends.
  const std::size_t length = got > extent.skip ? static_cast<std::size_t>(got - extent.skip) : 0;
  return writeExtractedFile(reader, keep, folder, name, data + extent.skip, length);
}

namespace {

// Whether what folder holds under name may be replaced: kWritten when it may, or when nothing
// is there (then *occupied is false); else the outcome that refuses it.
PlaceResult replacing(const D88Image& reader, const KeptFiles& keep, const OutputFolder& folder,
                      const HostName& name, bool replace, bool* occupied) {
  NameLookup there;
  SystemError error;
  *occupied = false;
  if (!folder.lookUp(name, &there, &error)) return {PlaceOutcome::kCannotWrite, error};
  if (there.kind == NameLookup::Kind::kNothing) return {PlaceOutcome::kWritten, {}};
  *occupied = true;
  if (!replace) return {PlaceOutcome::kExists, {}};
  if (there.kind != NameLookup::Kind::kRegularFile) return {PlaceOutcome::kNotRegular, {}};
  FileIdentity image;
  if (reader.getFileIdentity(&image) && image == there.identity) {
    return {PlaceOutcome::kIsImage, {}};
  }
  if (keep.contains(there.identity)) return {PlaceOutcome::kExists, {}};
  // Replaced only where it could have been written in place.
  if (!there.writable) return {PlaceOutcome::kCannotWrite, permissionDenied()};
  return {PlaceOutcome::kWritten, {}};
}

}  // namespace

PlaceResult placeExtractedFile(const D88Image& reader, const KeptFiles& keep,
                               const OutputFolder& folder, const HostName& name,
                               const uint8_t* data, std::size_t length, bool replace) {
  if (!isWritableFileName(name.bytes.c_str())) return {PlaceOutcome::kNameNotWritten, {}};
  // One step a file where it can: where the folder surely held nothing under the name, a link
  // that replaces nothing; where something may stand there, it is looked at first and, when it
  // may be replaced, the file goes over it by a rename. A rename never writes through what it
  // replaces.
  bool looked = false;
  bool occupied = false;
  if (folder.mayHold(name)) {
    const PlaceResult refused = replacing(reader, keep, folder, name, replace, &occupied);
    if (refused.outcome != PlaceOutcome::kWritten) return refused;
    looked = true;
  }
  StagedFile file;
  SystemError error;
  if (!file.create(folder, &error) || !file.write(data, length, &error)) {
    // A name that would not have been replaced anyway says so.
    if (!looked) {
      const PlaceResult refused = replacing(reader, keep, folder, name, replace, &occupied);
      if (refused.outcome != PlaceOutcome::kWritten) return refused;
    }
    return {PlaceOutcome::kCannotWrite, error};
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    switch (file.place(name, occupied, &error)) {
      case StagedFile::Placed::kPlaced:
        return {PlaceOutcome::kWritten, {}};
      case StagedFile::Placed::kFailed:
        return {PlaceOutcome::kCannotWrite, error};
      case StagedFile::Placed::kExists:
        break;
    }
    // Something came under the name since it was looked at, or before a survey that missed
    // it (a folder that takes names in any case): looked at now.
    const PlaceResult refused = replacing(reader, keep, folder, name, replace, &occupied);
    if (refused.outcome != PlaceOutcome::kWritten) return refused;
  }
  return {PlaceOutcome::kExists, {}};  // something stands there and went again: left alone
}

}  // namespace d88extract
