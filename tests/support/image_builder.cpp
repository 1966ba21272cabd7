#include "tests/support/image_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace d88extract::test {
namespace {

void putLe16(Bytes& out, std::size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low byte first. Nothing here grows out, so it must already hold at + 4 bytes.
void putLe32(Bytes& out, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

constexpr std::size_t kNameFieldSize = 8;
constexpr std::size_t kStartTrackOffset = 8;

}  // namespace

Bytes encodeRecords(const std::vector<SectorRecord>& records) {
  Bytes out;
  for (const SectorRecord& record : records) {
    Bytes header(kSectorHeaderSize, 0);
    header[kCylinderOffset] = record.c;
    header[kHeadOffset] = record.h;
    header[kRecordOffset] = record.r;
    header[kSizeCodeOffset] = record.n;
    putLe16(header, kSectorCountOffset, record.sectorCount);
    header[kDeletedMarkOffset] = record.deletedMark;
    header[kStatusOffset] = record.status;
    putLe16(header, kDataSizeOffset,
            record.dataSizeField.value_or(static_cast<uint16_t>(record.data.size())));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), record.data.begin(), record.data.end());
  }
  return out;
}

Bytes Disk::build() const {
  const int entries = std::clamp(trackTableEntries, 0, kTrackCount);
  Bytes out(kTrackOffsetsOffset + kTrackOffsetSize * static_cast<std::size_t>(entries), 0);
  std::copy_n(name.begin(), std::min(name.size(), kDiskNameSize), out.begin() + kDiskNameOffset);
  out[kWriteProtectOffset] = writeProtect;
  out[kMediaTypeOffset] = mediaType;
  for (const auto& [track, records] : tracks) {
    if (track >= 0 && track < entries) {
      putLe32(out, kTrackOffsetsOffset + kTrackOffsetSize * track,
              static_cast<uint32_t>(out.size()));
    }
    const Bytes chain = encodeRecords(records);
    out.insert(out.end(), chain.begin(), chain.end());
  }
  // A short table's header may be followed by less than the rest of kDiskHeaderSize bytes.
  if (out.size() < kDiskHeaderSize) out.resize(kDiskHeaderSize, 0);
  for (const auto& [track, offset] : trackOffsetOverrides) {
    if (track >= 0 && track < entries)
      putLe32(out, kTrackOffsetsOffset + kTrackOffsetSize * track, offset);
  }
  putLe32(out, kDiskSizeOffset, diskSizeField.value_or(static_cast<uint32_t>(out.size())));
  for (const auto& [at, byte] : headerBytes) {
    if (at < kDiskHeaderSize) out[at] = byte;
  }
  return out;
}

Bytes buildImage(const std::vector<Disk>& disks) {
  Bytes out;
  for (const Disk& disk : disks) {
    Bytes bytes = disk.build();
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

Bytes loopingImage(const Disk& first, Disk second) {
  constexpr uint64_t kSizeWraps = uint64_t{1} << 32;  // the size field's range
  Bytes out = first.build();
  second.diskSizeField = static_cast<uint32_t>(kSizeWraps - out.size());
  const Bytes bytes = second.build();
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

void writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Tested after close, because closing flushes the buffered bytes and a write may fail only then.
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
}

Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint8_t patternByte(int track, int r, std::size_t offset) {
  // The upper byte is folded into the lower one so that bits lost in the cast still count. Track
  // 1, sector 2, offset 256 gives 131 + 58 + 1792 + 1 = 1982, or 0x7BE, and 0xBE ^ 0x07 = 0xB9.
  const uint32_t mix = static_cast<uint32_t>(track) * 131u + static_cast<uint32_t>(r) * 29u +
                       static_cast<uint32_t>(offset) * 7u + static_cast<uint32_t>(offset >> 8);
  return static_cast<uint8_t>(mix ^ (mix >> 8));
}

SectorRecord sectorRecord(uint8_t c, uint8_t h, uint8_t r, uint8_t n, uint16_t count, Bytes data) {
  SectorRecord record;
  record.c = c;
  record.h = h;
  record.r = r;
  record.n = n;
  record.sectorCount = count;
  record.data = std::move(data);
  return record;
}

std::vector<SectorRecord> standardTrack(int track) {
  std::vector<SectorRecord> records;
  for (int r = 1; r <= kSectorsPerTrack; ++r) {
    Bytes data(kSectorSize);
    for (std::size_t i = 0; i < kSectorSize; ++i) data[i] = patternByte(track, r, i);
    records.push_back(sectorRecord(static_cast<uint8_t>(track / 2), static_cast<uint8_t>(track % 2),
                                   static_cast<uint8_t>(r), kSizeCode, kSectorsPerTrack,
                                   std::move(data)));
  }
  return records;
}

Disk otherLayoutDisk(int trackCount) {
  constexpr int kOtherSectors = 16;
  constexpr uint8_t kOtherSizeCode = 1;  // 256 bytes
  constexpr std::size_t kOtherSectorSize = 256;
  Disk disk;
  disk.name = "OTHER";
  for (int t = 0; t < trackCount; ++t) {
    for (int r = 1; r <= kOtherSectors; ++r) {
      disk.tracks[t].push_back(
          sectorRecord(static_cast<uint8_t>(t / 2), static_cast<uint8_t>(t % 2),
                       static_cast<uint8_t>(r), kOtherSizeCode, kOtherSectors,
                       Bytes(kOtherSectorSize, static_cast<uint8_t>(t * kOtherSectors + r))));
    }
  }
  return disk;
}

Bytes encodeDirectory(const std::vector<DirEntry>& entries) {
  Bytes plain(kDirectorySize, 0xFF);  // 0xFF in every slot: an end marker once inverted back
  // Entry i goes to slot i + 1, which leaves room for 319 entries; further ones are dropped
  // without notice.
  for (std::size_t i = 0; i < entries.size() && i + 1 < static_cast<std::size_t>(kSlotCount); ++i) {
    const DirEntry& entry = entries[i];
    const std::size_t slot = (i + 1) * kSlotSize;
    for (std::size_t k = 0; k < kNameFieldSize; ++k) {
      plain[slot + k] = k < entry.name.size() ? static_cast<uint8_t>(entry.name[k]) : ' ';
    }
    plain[slot + kStartTrackOffset] = entry.startTrack;
    plain[slot + kStartTrackOffset + 1] = entry.startSector;
    plain[slot + kStartTrackOffset + 2] = entry.endTrack;
    plain[slot + kStartTrackOffset + 3] = entry.endSector;
    std::fill_n(plain.begin() + slot + kStartTrackOffset + 4, 4, 0);
  }
  // Inverting comes last and covers the whole buffer, so the untouched 0xFF slots are stored as
  // 0x00.
  for (uint8_t& byte : plain) byte = static_cast<uint8_t>(~byte);
  return plain;
}

std::vector<SectorRecord> directoryTrack(const Bytes& stored) {
  std::vector<SectorRecord> records = standardTrack(kDirectoryTrack);
  // Record s takes bytes s * 1024 up to (s + 1) * 1024, so stored must hold all 5,120 bytes or the
  // iterators run past its end.
  for (std::size_t s = 0; s < records.size(); ++s) {
    records[s].data.assign(stored.begin() + s * kSectorSize,
                           stored.begin() + (s + 1) * kSectorSize);
  }
  return records;
}

Disk toolDisk(const std::vector<DirEntry>& entries, int trackCount) {
  Disk disk;
  disk.name = "TOOLDISK";
  for (int t = 0; t < trackCount; ++t) {
    // The directory exists only if trackCount is at least 2; below that, entries has no effect.
    disk.tracks[t] =
        t == kDirectoryTrack ? directoryTrack(encodeDirectory(entries)) : standardTrack(t);
  }
  return disk;
}

Bytes sectorRun(const Disk& disk, int track, int r, int count) {
  Bytes out;
  for (int i = 0; i < count; ++i) {
    auto found = disk.tracks.find(track);
    if (found == disk.tracks.end()) break;
    auto record = std::find_if(found->second.begin(), found->second.end(),
                               [&](const SectorRecord& s) { return s.r == r; });
    if (record == found->second.end()) break;
    out.insert(out.end(), record->data.begin(), record->data.end());
    nextToolSector(&track, &r);
  }
  return out;
}

void nextToolSector(int* track, int* r) {
  if (*r == kSectorsPerTrack) {
    ++*track;
    *r = 1;
  } else {
    ++*r;
  }
}

}  // namespace d88extract::test
