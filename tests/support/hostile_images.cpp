#include "tests/support/hostile_images.h"

#include <algorithm>
#include <cstdio>

namespace d88extract::test {
namespace {

// The most a record's count can say, and what a record says that must end no walk where that
// would: a count of 1 ends a walk only at its first record.
constexpr uint16_t kMostSectors = 65535;
constexpr uint16_t kHarmlessCount = 1;
constexpr uint8_t kFillerId = 0xFF;  // the tool reads N 3 only
constexpr int kChainTracks = kTrackCount;
constexpr std::size_t kNameLength = 16;
constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kDataSizeOffset = 14;
// The bomb shapes' disks and entries: the most disks a reader walks, and a full directory.
constexpr int kBombDisks = 64;
constexpr int kBombEntries = 318;

std::string entryName(const char* prefix, int number) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%03d", prefix, number);
  return name;
}

// One single-sector entry for sector 1 of each track but the directory's.
std::vector<DirEntry> oneSectorEntries() {
  std::vector<DirEntry> entries;
  for (int t = 0; t < kChainTracks; ++t) {
    if (t == kDirectoryTrack) continue;
    const uint8_t track = static_cast<uint8_t>(t);
    entries.push_back({entryName("T", t), track, 1, track, 1});
  }
  return entries;
}

// The chain: filler, then the directory of oneSectorEntries, then the sectors they name. Every
// record says kMostSectors, but those that would end a walk from one of the first `starts`
// records, at position kMostSectors - 1 after it.
std::vector<SectorRecord> hostileChain(int filler, int starts, HostileImage* image) {
  std::vector<SectorRecord> chain;
  SectorRecord record;
  record.c = record.h = record.r = record.n = kFillerId;
  record.sectorCount = kMostSectors;
  chain.assign(static_cast<std::size_t>(filler), record);
  const std::vector<DirEntry> entries = oneSectorEntries();
  for (SectorRecord directory : directoryTrack(encodeDirectory(entries))) {
    directory.sectorCount = kMostSectors;
    chain.push_back(directory);
  }
  for (const DirEntry& entry : entries) {
    SectorRecord sector = standardTrack(entry.startTrack)[0];
    sector.sectorCount = kMostSectors;
    chain.push_back(sector);
    image->entries.push_back(entry);
    image->files.push_back(sector.data);
  }
  for (int s = 0; s < starts; ++s) {
    const std::size_t ending = static_cast<std::size_t>(s) + kMostSectors - 1;
    if (ending < chain.size()) chain[ending].sectorCount = kHarmlessCount;
  }
  return chain;
}

HostileImage chainDisk(int filler, bool staggered) {
  HostileImage image;
  Disk disk;
  disk.name = staggered ? "STAGGERED" : "SHARED";
  disk.tracks[0] = hostileChain(filler, staggered ? kChainTracks : 1, &image);
  for (int t = 1; t < kChainTracks; ++t) {
    disk.trackOffsetOverrides[t] = static_cast<uint32_t>(
        kDiskHeaderSize + (staggered ? static_cast<std::size_t>(t) * kSectorHeaderSize : 0));
  }
  image.bytes = buildImage({disk});
  return image;
}

}  // namespace

HostileImage sharedStartChain(int filler) { return chainDisk(filler, false); }

HostileImage staggeredStartChain(int filler) { return chainDisk(filler, true); }

HostileImage disksSharingAChain(int disks, int filler) {
  HostileImage image;
  // Disk d's walk passes disks - 1 - d headers before the chain.
  const std::vector<SectorRecord> chain = hostileChain(filler, 0, &image);
  std::vector<SectorRecord> fixed = chain;
  for (int d = 0; d < disks; ++d) {
    const std::size_t ending = static_cast<std::size_t>(kMostSectors - 1 - (disks - 1 - d));
    if (ending < fixed.size()) fixed[ending].sectorCount = kHarmlessCount;
  }
  std::vector<Disk> headers(static_cast<std::size_t>(disks));
  for (Disk& disk : headers) {
    // The name is the record: ID FF FF FF FF, kMostSectors sectors, the rest of the header as
    // its data.
    std::string name(kNameLength, '\0');
    for (std::size_t i = 0; i < kCountOffset; ++i) name[i] = static_cast<char>(kFillerId);
    name[kCountOffset] = name[kCountOffset + 1] = static_cast<char>(0xFF);
    const std::size_t dataSize = kDiskHeaderSize - kSectorHeaderSize;
    name[kDataSizeOffset] = static_cast<char>(dataSize & 0xFF);
    name[kDataSizeOffset + 1] = static_cast<char>(dataSize >> 8);
    disk.name = name;
    disk.diskSizeField = static_cast<uint32_t>(kDiskHeaderSize);
    for (int t = 0; t < kTrackCount; ++t) {
      disk.trackOffsetOverrides[t] = static_cast<uint32_t>(kDiskHeaderSize);
    }
  }
  image.bytes = buildImage(headers);
  const Bytes records = encodeRecords(fixed);
  image.bytes.insert(image.bytes.end(), records.begin(), records.end());
  return image;
}

HostileImage sectorsInReadOrder(int tracks, int entries) {
  HostileImage image;
  std::vector<DirEntry> list;
  const uint8_t last = static_cast<uint8_t>(tracks - 1);
  for (int i = 0; i < entries; ++i) list.push_back({entryName("F", i), 0, 1, last, 5});
  const Disk disk = toolDisk(list, tracks);
  image.bytes = buildImage({disk});
  const Bytes file = sectorRun(disk, 0, 1, tracks * kSectorsPerTrack);
  image.entries = list;
  image.files.assign(list.size(), file);
  return image;
}

HostileImage scatteredSectors(int tracks, int entries) {
  HostileImage image = sectorsInReadOrder(tracks, entries);
  std::vector<DirEntry> list;
  const uint8_t last = static_cast<uint8_t>(tracks - 1);
  for (int i = 0; i < entries; ++i) list.push_back({entryName("F", i), 0, 1, last, 5});
  const Disk inOrder = toolDisk(list, tracks);
  std::vector<SectorRecord> readOrder;
  for (int t = 0; t < tracks; ++t) {
    for (const SectorRecord& record : inOrder.tracks.at(t)) readOrder.push_back(record);
  }
  // Every walk passes the whole chain: each record says it holds them all.
  const std::size_t count = readOrder.size();
  const std::size_t half = (count + 1) / 2;
  std::vector<SectorRecord> stored(count);
  for (std::size_t k = 0; k < count; ++k) {
    SectorRecord record = readOrder[k];
    record.sectorCount = static_cast<uint16_t>(count);
    stored[k % 2 == 0 ? k / 2 : half + k / 2] = record;
  }
  Disk disk;
  disk.name = "SCATTER";
  disk.tracks[0] = stored;
  for (int t = 1; t < tracks; ++t) {
    disk.trackOffsetOverrides[t] = static_cast<uint32_t>(kDiskHeaderSize);
  }
  image.bytes = buildImage({disk});
  return image;
}

namespace {

// Appends the headers of `disks` disks to image->bytes, in the order their disks come last
// first, so that disk 0's header (written at offset 0) is followed by disk 1's at the end of
// the image, disk 2's below it and so on: each disk's size wraps round to the next, which leaves
// every disk room for tracks anywhere below the headers. Track t of disk d starts at
// target(d, t), an offset in the image.
template <typename Target>
void addWrappedDisks(HostileImage* image, int disks, Target target) {
  Bytes& bytes = image->bytes;
  const std::size_t end = bytes.size() + kDiskHeaderSize * static_cast<std::size_t>(disks - 1);
  bytes.resize(end);
  // Disk d's header: 0, then end - 688, end - 2 * 688, ...
  const auto at = [end](int d) {
    return d == 0 ? std::size_t{0} : end - kDiskHeaderSize * static_cast<std::size_t>(d);
  };
  for (int d = 0; d < disks; ++d) {
    Disk disk;
    disk.diskSizeField =
        d == disks - 1 ? 0xFFFFFFFF : static_cast<uint32_t>(at(d + 1) - at(d));  // mod 2^32
    for (int t = 0; t < kTrackCount; ++t) {
      disk.trackOffsetOverrides[t] = static_cast<uint32_t>(target(d, t) - at(d));
    }
    const Bytes header = disk.build();
    std::copy(header.begin(), header.begin() + kDiskHeaderSize, bytes.begin() + at(d));
  }
}

void putRecord(Bytes* bytes, std::size_t at, uint8_t r, uint16_t dataSize) {
  uint8_t* h = bytes->data() + at;
  h[0] = h[1] = h[3] = kFillerId;
  h[2] = r;
  h[kCountOffset] = h[kCountOffset + 1] = 0xFF;
  h[kDataSizeOffset] = static_cast<uint8_t>(dataSize);
  h[kDataSizeOffset + 1] = static_cast<uint8_t>(dataSize >> 8);
}

}  // namespace

HostileImage spineWithHeads(int disks, int pairs) {
  HostileImage image;
  const std::vector<SectorRecord> tail = hostileChain(0, 0, &image);
  const std::size_t pair = 2 * kSectorHeaderSize;
  Bytes& bytes = image.bytes;
  bytes.assign(kDiskHeaderSize + pair * static_cast<std::size_t>(pairs), 0);
  for (int p = 0; p < pairs; ++p) {
    const std::size_t at = kDiskHeaderSize + pair * static_cast<std::size_t>(p);
    putRecord(&bytes, at, 1, static_cast<uint16_t>(kSectorHeaderSize));  // spine: over the gap
    putRecord(&bytes, at + kSectorHeaderSize, 2, 0);                     // gap: a head, or filler
  }
  const Bytes records = encodeRecords(tail);
  bytes.insert(bytes.end(), records.begin(), records.end());
  // The k-th track read (disk by disk) has its head in the gap of pair pairs - 1 - k.
  addWrappedDisks(&image, disks, [pairs](int d, int t) {
    const int k = d * kTrackCount + t;
    return kDiskHeaderSize + pair * static_cast<std::size_t>(pairs - 1 - k) + kSectorHeaderSize;
  });
  return image;
}

HostileImage frontStartedChain(int disks, int records) {
  HostileImage image;
  const std::vector<SectorRecord> tail = hostileChain(0, 0, &image);
  const int starts = disks * kTrackCount;
  Bytes& bytes = image.bytes;
  bytes.assign(kDiskHeaderSize + kSectorHeaderSize * static_cast<std::size_t>(starts + records), 0);
  for (std::size_t at = kDiskHeaderSize; at < bytes.size(); at += kSectorHeaderSize) {
    putRecord(&bytes, at, 1, 0);
  }
  const Bytes encoded = encodeRecords(tail);
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  // The k-th track read starts k records in front of the long chain.
  const std::size_t chain = kDiskHeaderSize + kSectorHeaderSize * static_cast<std::size_t>(starts);
  addWrappedDisks(&image, disks, [chain](int d, int t) {
    return chain - kSectorHeaderSize * static_cast<std::size_t>(d * kTrackCount + t);
  });
  return image;
}

HostileImage fourOverlappingChains(int disks, int cells) {
  // Word w (4 bytes) is C, H, R, N of the record at 4w; that record's count is C and H of word
  // w + 1, its data size R and N of word w + 3: N and R 0 make every data size 0, H from 128 up
  // every count at least 32,768.
  constexpr std::size_t kWord = 4;
  constexpr unsigned kLeastHead = 128;
  constexpr int kChains = 4;
  HostileImage image;
  image.bytes.assign(kDiskHeaderSize, 0);
  const std::size_t words = static_cast<std::size_t>(cells) * kSectorHeaderSize / kWord;
  for (std::size_t w = 0; w < words; ++w) {
    image.bytes.push_back(static_cast<uint8_t>(w * 37 + w / 256));
    image.bytes.push_back(static_cast<uint8_t>(kLeastHead + w % kLeastHead));
    image.bytes.push_back(0);
    image.bytes.push_back(0);
  }
  // The k-th track starts on chain k % 4, spread along it.
  const std::size_t starts = static_cast<std::size_t>(disks) * kTrackCount / kChains;
  addWrappedDisks(&image, disks, [cells, starts](int d, int t) {
    const std::size_t k = static_cast<std::size_t>(d) * kTrackCount + static_cast<std::size_t>(t);
    const std::size_t record = k / kChains * static_cast<std::size_t>(cells) / (starts + 1);
    return kDiskHeaderSize + kSectorHeaderSize * record + kWord * (k % kChains);
  });
  return image;
}

HostileImage sectorBomb(int disks, int entries, bool varied) {
  const uint8_t last = static_cast<uint8_t>(kTrackCount - 1);
  const std::vector<DirEntry> spanning(static_cast<std::size_t>(entries), {"BOMB", 0, 1, last, 5});
  const Disk disk = toolDisk(spanning, kTrackCount);
  HostileImage image;
  image.bytes = disk.build();
  image.entries = spanning;
  // Where each track starts in the disk as built: the header, then every track's records.
  std::vector<std::size_t> starts;
  std::size_t at = kDiskHeaderSize;
  for (const auto& track : disk.tracks) {
    starts.push_back(at);
    at += encodeRecords(track.second).size();
  }
  image.files.assign(static_cast<std::size_t>(entries),
                     sectorRun(disk, 0, 1, kTrackCount * kSectorsPerTrack));
  addWrappedDisks(&image, disks, [&starts, varied](int d, int t) {
    const bool moved = varied && t == last && d > 0;
    return starts[static_cast<std::size_t>(moved ? d % last : t)];
  });
  return image;
}

bool hostileShape(const std::string& name, std::size_t bytes, HostileImage* out) {
  const int filler = static_cast<int>(bytes / kSectorHeaderSize);
  if (name == "shared") {
    *out = sharedStartChain(filler);
  } else if (name == "staggered") {
    *out = staggeredStartChain(filler);
  } else if (name == "disks") {
    *out = disksSharingAChain(64, filler);
  } else if (name == "scattered") {
    const HostileImage one = scatteredSectors(kChainTracks, 319);
    const std::size_t copies = std::max<std::size_t>(1, bytes / one.bytes.size());
    *out = repeatedDisks(one, static_cast<int>(std::min<std::size_t>(copies, 64)));
  } else if (name == "spine") {
    *out = spineWithHeads(64, static_cast<int>(bytes / (2 * kSectorHeaderSize)));
  } else if (name == "claims") {
    *out = frontStartedChain(64, filler - 64 * kTrackCount);
  } else if (name == "overlap") {
    *out = fourOverlappingChains(64, filler);
  } else if (name == "bomb" || name == "bomb-varied") {
    *out = sectorBomb(kBombDisks, kBombEntries, name == "bomb-varied");
  } else if (name == "inorder") {
    const HostileImage one = sectorsInReadOrder(kChainTracks, 319);
    const std::size_t copies = std::max<std::size_t>(1, bytes / one.bytes.size());
    *out = repeatedDisks(one, static_cast<int>(std::min<std::size_t>(copies, 64)));
  } else {
    return false;
  }
  return true;
}

HostileImage repeatedDisks(const HostileImage& image, int copies) {
  HostileImage repeated;
  repeated.entries = image.entries;
  repeated.files = image.files;
  for (int i = 0; i < copies; ++i) {
    repeated.bytes.insert(repeated.bytes.end(), image.bytes.begin(), image.bytes.end());
  }
  return repeated;
}

}  // namespace d88extract::test
