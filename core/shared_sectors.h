#ifndef D88EXTRACT_CORE_SHARED_SECTORS_H_
#define D88EXTRACT_CORE_SHARED_SECTORS_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/extent.h"
#include "image/d88_format.h"
#include "image/d88_image.h"

// Which files of a run read the same bytes of the image, and which disks of it are the same
// disk: what a file bomb is made of (entries that all span one set of sectors, disks whose track
// tables all lead to one set of tracks), so that a small image writes without end. A run that
// writes only the files that claim their bytes first, and each disk once, writes each byte of
// the image into at most one file, once: at most as many bytes as the image holds.
namespace d88extract {

// A file of a run: its disk and its entry's name, as raw bytes.
struct FileOwner {
  int32_t disk = 0;
  std::string name;
};

// The bytes of the image one read takes, as ranges [first, second).
struct ReadPlaces {
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
};

class SectorClaims {
 public:
  enum class Claim {
    kFree,      // no byte of the read is claimed
    kShared,    // a byte of the read is another file's; *holder names it
    kRepeated,  // the read takes a byte of the image more than once itself
  };
  // Finds the bytes of the image the first readBytes bytes of extent's read come from: the
  // steps D88Image::readSectors takes from extent's first sector (128 << n bytes each, the last
  // one partial), each found with readSectorPlace, into *places. readBytes is what
  // readFileBytes returned for extent, so that every step counted was read. Tells whether they
  // are free to be claimed. A read of 0 bytes or less takes none and is kFree.
  Claim look(D88Image& reader, const FileExtent& extent, int32_t readBytes, ReadPlaces* places,
             FileOwner* holder) const;

  // Claims places, found kFree by look and none claimed since, for owner.
  void take(const ReadPlaces& places, const FileOwner& owner);

  // Whether disk, the reader's selected disk, is a disk seen before: one whose usable tracks
  // all start at the same places in the image, the same tracks by the same table. Stores that
  // disk's index in *earlier when it is; else remembers disk. A disk with no usable track is
  // never the same as another.
  bool isSeenDisk(const D88Image& reader, int32_t disk, int32_t* earlier);

  // Forgets every claim and disk.
  void clear();

 private:
  struct Range {
    uint64_t end;       // one past the range's last byte
    std::size_t owner;  // in owners
  };
  std::map<uint64_t, Range> claimed;  // by first byte; no two overlap
  std::vector<FileOwner> owners;
  std::vector<std::pair<int32_t, std::array<uint32_t, kTrackCount>>> disks;
};

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_SHARED_SECTORS_H_
