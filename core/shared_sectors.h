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
// the image into at most one file, once: at most as many bytes as the image holds. No
// judgement compares files or disks pair by pair: a run of f files of s steps in all and d
// disks costs O(s log s + d log d).
namespace d88extract {

// A file of a run: its disk and its entry's name, as raw bytes.
struct FileOwner {
  int32_t disk = 0;
  std::string name;
};

// The bytes of the image one read takes, as ranges [first, second), one for each step of the
// read, in read order.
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

  // The rule, judged before the file is read: finds the bytes of the image the first `wanted`
  // bytes of extent's read take, step by step as D88Image::readSectors takes them from
  // extent's first sector, each found with readSectorPlace, into *places, and stops after the
  // first step that takes a byte a claim holds (kShared; *holder is the owner of the claim
  // that starts last before the step's end) or a byte an earlier step took (kRepeated). The
  // walk ends too at a step whose sector is not there, where the read ends. Stores in *judged
  // the bytes of the read up to the end of the step judged, or wanted when kFree. A read of
  // extent that gets fewer than *judged bytes ends before that step: the bytes it got are
  // free (keepRead). Costs O(s log c), s the steps walked and c the claims.
  // The last judgement is kept: the same extent's start, n and wanted judged again on the same
  // reader's same selected disk, with no take() or clear() between, returns what it returned
  // without a walk, in O(s) for the copy of places. Requires, for that, that the image's bytes
  // and the reader's sector range stay as they were between calls (clear() before another
  // image). Entries whose extents differ each walk their own steps: at most 319 entries of up
  // to 820 steps on each disk whose tables differ.
  Claim lookAhead(D88Image& reader, const FileExtent& extent, int32_t wanted, ReadPlaces* places,
                  FileOwner* holder, int32_t* judged);

  // The same judgement of a read that got readBytes bytes (what readFileBytes returned for
  // extent), so that every step counted was read. A read of 0 bytes or less is kFree.
  Claim look(D88Image& reader, const FileExtent& extent, int32_t readBytes, ReadPlaces* places,
             FileOwner* holder);

  // Cuts places, found by lookAhead or look, to the first readBytes bytes of the read.
  static void keepRead(ReadPlaces* places, int32_t readBytes);

  // Claims places, found kFree (or cut by keepRead to a read that ended before the step
  // judged) and none claimed since, for owner.
  void take(const ReadPlaces& places, const FileOwner& owner);

  // Whether disk, the reader's selected disk, is a disk seen before: one whose usable tracks
  // all start at the same places in the image, the same tracks by the same table. Stores that
  // disk's index in *earlier when it is; else remembers disk. A disk with no usable track is
  // never the same as another. Costs O(log d) table comparisons, d the disks remembered.
  bool isSeenDisk(const D88Image& reader, int32_t disk, int32_t* earlier);

  // Forgets every claim and disk, and the last judgement.
  void clear();

 private:
  struct Range {
    uint64_t end;       // one past the range's last byte
    std::size_t owner;  // in owners
  };
  using Claimed = std::map<uint64_t, Range>;  // by first byte; no two overlap
  // The claim of `claims` that starts last before end, if it reaches past first.
  static const Range* overlapping(const Claimed& claims, uint64_t first, uint64_t end);

  // What lookAhead was asked last and what it found, valid while generation is unchanged.
  struct Judgement {
    bool valid = false;
    const D88Image* reader = nullptr;
    int32_t disk = 0;
    uint64_t generation = 0;
    FileExtent extent;  // its track, c, h, r and n
    int32_t wanted = 0;
    Claim claim = Claim::kFree;
    FileOwner holder;
    int32_t judged = 0;
    ReadPlaces places;
  };
  bool isLastJudgement(const D88Image& reader, const FileExtent& extent, int32_t wanted) const;
  Claim walk(D88Image& reader, const FileExtent& extent, int32_t wanted, ReadPlaces* places,
             FileOwner* holder, int32_t* judged) const;

  Claimed claimed;
  std::vector<FileOwner> owners;
  uint64_t generation = 0;  // one more at each change of the claims
  Judgement last;
  std::map<std::array<uint32_t, kTrackCount>, int32_t> disks;  // track starts -> first disk
};

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_SHARED_SECTORS_H_
