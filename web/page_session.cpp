#include "web/page_session.h"

#include <algorithm>
#include <memory>

#include "core/check_messages.h"
#include "core/disk_header.h"
#include "core/extent.h"
#include "core/extract.h"
#include "core/file_name.h"
#include "core/hex_lines.h"
#include "core/layout.h"
#include "core/media_type.h"
#include "core/name_text.h"
#include "core/save_name.h"
#include "frontend/json.h"
#include "frontend/report.h"
#include "frontend/report_printers.h"
#include "image/d88_format.h"
#include "image/d88_image.h"
#include "image/memory_source.h"

namespace d88extract {
namespace {

// The exit status `d88ls -a -u` gives for one image alone, which the report's document ends
// with.
constexpr int kStatusGood = 0;
constexpr int kStatusFaults = 1;
constexpr int kStatusCannotOpen = 2;

int imageStatus(const ImageReport& report, const std::vector<DiskCheck>& checks) {
  if (report.standing == ImageStanding::kCannotOpen) return kStatusCannotOpen;
  return imageIsGood(report.standing, checks) ? kStatusGood : kStatusFaults;
}

// Returns the JSON printer's document for report alone, as `d88ls --json -a -u` prints it.
std::string reportDocument(const ImageReport& report, int status) {
  const std::unique_ptr<ReportPrinter> printer = makeJsonPrinter();
  std::string out;
  printer->begin(&out);
  printer->beginImage(report, &out);
  for (const DiskReport& disk : report.disks) printer->disk(report, disk, &out);
  printer->endImage(report, &out);
  printer->end(status, &out);
  return out;
}

// A row's name as the page showed it before its saves had names of their own: the name d88get
// -u writes, when it is UTF-8; else the raw bytes escaped as shown.
std::string savedName(const std::string& raw) {
  const HostName written = nameToWrite(raw, true);
  return written.utf8 ? written.bytes : showText(raw, false).text;
}

void appendSummaryArgs(std::string* out, const FileSummary& summary) {
  const auto count = [&summary](EntryStatus status) {
    return summary.byStatus[static_cast<int>(status)];
  };
  std::vector<MessageArg> args = {
      numberArg("files", summary.files),
      numberArg("bytes", summary.bytes),
      numberArg("readable", summary.readable),
      numberArg("ok", count(EntryStatus::kOk)),
      numberArg("damaged", count(EntryStatus::kDamaged)),
      numberArg("short", count(EntryStatus::kShort)),
      numberArg("unreadable", count(EntryStatus::kUnreadable)),
      numberArg("empty", count(EntryStatus::kEmpty)),
      numberArg("refused", summary.refused),
  };
  appendMessageArgs(out, args);
}

void appendMessage(std::string* out, const CheckMessage& message) {
  *out += "{\"disk\":" + std::to_string(message.disk) + ",\"text\":";
  appendJsonString(out, message.text);
  *out += ",\"code\":";
  appendJsonString(out, message.code);
  *out += ",\"args\":";
  appendMessageArgs(out, message.args);
  out->push_back('}');
}

void appendMap(std::string* out, const SectorMap& map) {
  if (map.kinds.empty()) {
    *out += "null";
    return;
  }
  *out += "{\"tracks\":" + std::to_string(kTrackCount) +
          ",\"sectors\":" + std::to_string(kSectorsPerTrack) + ",\"kinds\":";
  appendJsonString(out, map.kinds);
  *out += ",\"slots\":[";
  for (std::size_t i = 0; i < map.slots.size(); ++i) {
    if (i > 0) out->push_back(',');
    *out += std::to_string(map.slots[i]);
  }
  *out += "]}";
}

// What d88get -u -a says of a file it leaves out as a bomb's, after "d88get: IMAGE: ".
CheckMessage bombMessage(int32_t disk, const std::string& raw, SectorClaims::Claim claim,
                         const FileOwner& holder) {
  CheckMessage message;
  message.disk = disk;
  const std::string name = showText(raw, true).text;
  message.text = "disk " + std::to_string(disk) + ": " + name + ": ";
  message.args.push_back(textArg("name", name));
  if (claim == SectorClaims::Claim::kRepeated) {
    message.code = "repeated_sectors";
    message.text += "reads a sector more than once, not written";
    return message;
  }
  std::string other = showText(holder.name, true).text;
  message.code = "shared_sectors";
  message.args.push_back(textArg("other", other));
  message.args.push_back(numberArg("other_disk", holder.disk));
  if (holder.disk != disk) other += " of disk " + std::to_string(holder.disk);
  message.text += "shares its sectors with " + other + ", not written";
  return message;
}

}  // namespace

std::string PageSession::load(const std::string& image, const uint8_t* bytes, std::size_t size) {
  report = ImageReport();
  headers.clear();
  messages.clear();
  saves.clear();
  maps.clear();
  leftOut.clear();
  zipOpen = false;
  zip = ZipWriter();
  const bool tooLarge = size > kMaxImageSize;
  imageOpen =
      !tooLarge &&
      reader.open(std::make_unique<MemoryByteSource>(std::vector<uint8_t>(bytes, bytes + size)));
  if (imageOpen && reader.getDiskCount() > 0) headers.load(reader);
  report.image = image;
  const char* compression = tooLarge ? nullptr : compressionKind(bytes, size);
  report.standing = imageStanding(imageOpen, reader, headers.disk(0), compression);
  report.diskCount = reader.getDiskCount();
  std::vector<DiskCheck> checks;
  if (report.standing == ImageStanding::kDisks) {
    for (int32_t disk = 0; disk < report.diskCount; ++disk) {
      report.disks.push_back(checkDiskFiles(reader, disk, directoryBuffer, fileBuffer, true));
      checks.push_back(report.disks.back().check);
      maps.emplace_back();
      if (checks.back().selected && reader.selectDisk(disk)) {
        maps.back() = mapSectors(reader, checks.back());
      }
    }
  }
  // A copy of the headers is kept only while the disks are checked.
  headers.clear();
  std::string openError;
  if (tooLarge) {
    openError = "it is larger than the page takes (" + std::to_string(size) + " bytes, at most " +
                std::to_string(kMaxImageSize) + ")";
  }
  const std::string whole = standingText(report.standing, openError, compression);
  if (!whole.empty()) report.messages.push_back(whole);
  messages = checkMessages(report.standing, checks, compression);
  if (tooLarge && !messages.empty()) {
    messages.front() = standingMessage(report.standing, openError);
    messages.front().code = "too_large";
    messages.front().args = {numberArg("size", static_cast<int64_t>(size)),
                             numberArg("limit", static_cast<int64_t>(kMaxImageSize))};
  }
  chooseSaves();

  std::string out = "{\"report\":";
  out += reportDocument(report, imageStatus(report, checks));
  out += ",\"messages\":[";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) out.push_back(',');
    appendMessage(&out, messages[i]);
  }
  out += "],";
  appendDisks(&out);
  out.push_back(',');
  appendZip(&out);
  out += "}";
  return out;
}

void PageSession::claimRow(SectorClaims* claims, int32_t disk, std::size_t row) {
  const CheckedEntry& checked = report.disks[static_cast<std::size_t>(disk)].check.entries[row];
  // Judged as d88get judges it: the read's steps in order up to the first that takes a byte
  // taken before; a read that ended before that step is the file's as far as it read.
  const FileExtent extent = entryExtent(checked.entry);
  ReadPlaces places;
  FileOwner holder;
  int32_t judged = fileReadLength(extent);
  const SectorClaims::Claim claim =
      claims->lookAhead(reader, extent, judged, &places, &holder, &judged);
  if (claim != SectorClaims::Claim::kFree && checked.readable >= judged) {
    leftOut.push_back({disk, static_cast<int32_t>(checked.slot),
                       bombMessage(disk, checked.entry.name, claim, holder)});
    return;
  }
  SectorClaims::keepRead(&places, checked.readable);
  claims->take(places, FileOwner{disk, checked.entry.name});
  Save& save = saves[static_cast<std::size_t>(disk)][row];
  save.saved = true;
  save.bytes = checked.readable;
}

void PageSession::chooseSaves() {
  SectorClaims claims;  // the bytes of the image the saves hold, while they are chosen
  const std::size_t diskCount = report.disks.size();
  saves.assign(diskCount, {});
  std::vector<bool> sameDisk(diskCount, false);
  for (std::size_t disk = 0; disk < diskCount; ++disk) {
    saves[disk].resize(report.disks[disk].check.entries.size());
  }
  // First the files d88get -u -a writes, in its order: each disk's, a disk the same as one
  // before left out whole; then the files whose names it does not write, which the page saves
  // under names of its own, against what those claimed.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t disk = 0; disk < diskCount; ++disk) {
      const DiskCheck& check = report.disks[disk].check;
      const int32_t index = static_cast<int32_t>(disk);
      if (!check.selected || sameDisk[disk] || !reader.selectDisk(index)) continue;
      reader.setSectorRange(kFirstSector, kLastSector);
      int32_t earlier = 0;
      if (pass == 0 && claims.isSeenDisk(reader, index, &earlier)) {
        sameDisk[disk] = true;
        CheckMessage same;
        same.disk = index;
        same.text = "disk " + std::to_string(disk) + ": the same disk as disk " +
                    std::to_string(earlier) + ", not read";
        same.code = "same_disk";
        same.args.push_back(numberArg("disk", earlier));
        for (const CheckedEntry& checked : check.entries) {
          if (checked.size > 0 && checked.readable > 0) {
            leftOut.push_back({index, static_cast<int32_t>(checked.slot), same});
          }
        }
        continue;
      }
      for (std::size_t row = 0; row < check.entries.size(); ++row) {
        const CheckedEntry& checked = check.entries[row];
        if (checked.size <= 0 || checked.readable <= 0) continue;
        if (checked.nameWritten == (pass == 0)) claimRow(&claims, index, row);
      }
    }
  }
  // Left out in the rows' order, whichever pass found them.
  std::stable_sort(leftOut.begin(), leftOut.end(), [](const LeftOut& a, const LeftOut& b) {
    return a.disk != b.disk ? a.disk < b.disk : a.slot < b.slot;
  });

  DistinctNames names;
  const bool folders = diskCount > 1;
  zipFiles = 0;
  zipBytes = zipEndSize();
  for (std::size_t disk = 0; disk < diskCount; ++disk) {
    const std::string folder = diskFolderName(static_cast<int32_t>(disk));
    for (std::size_t row = 0; row < saves[disk].size(); ++row) {
      Save& save = saves[disk][row];
      if (!save.saved) continue;
      const SaveName own = saveName(report.disks[disk].check.entries[row].entry.name);
      if (own.sjis) save.why.push_back("sjis");
      if (own.cleaned) save.why.push_back("cleaned");
      bool repeated = false;
      if (folders) {
        save.why.push_back("disk");
        save.name = names.take(prefixedSaveName(folder, own.name), &repeated);
        save.zipName = folder + "/" + save.name.substr(folder.size() + 1);
      } else {
        save.name = names.take(own.name, &repeated);
        save.zipName = save.name;
      }
      if (repeated) save.why.push_back("repeat");
      ++zipFiles;
      zipBytes += zipEntrySize(save.zipName.size(), static_cast<uint64_t>(save.bytes)) +
                  zipCentralRecordSize(save.zipName.size());
    }
  }
  zipRefused = zipBytes > std::min(zipLimit, ZipWriter::kMaxArchiveSize) ||
               static_cast<uint64_t>(zipFiles) > ZipWriter::kMaxFiles;
}

void PageSession::appendDisks(std::string* out) const {
  *out += "\"disks\":[";
  for (std::size_t i = 0; i < report.disks.size(); ++i) {
    const DiskCheck& check = report.disks[i].check;
    if (i > 0) out->push_back(',');
    const char* typeName = mediaTypeName(check.mediaType);
    *out += "{\"media_type_name\":";
    appendJsonString(out, typeName != nullptr ? typeName : "");
    const FileSummary summary = summarizeFiles(check);
    *out += ",\"summary\":";
    appendJsonString(out, fileSummaryText(summary));
    *out += ",\"summary_args\":";
    appendSummaryArgs(out, summary);
    *out += ",\"verdict\":\"";
    *out += diskVerdictWord(diskVerdict(check));
    *out += "\",\"files\":[";
    for (std::size_t row = 0; row < check.entries.size(); ++row) {
      if (row > 0) out->push_back(',');
      appendJsonString(out, savedName(check.entries[row].entry.name));
    }
    *out += "],\"saves\":[";
    for (std::size_t row = 0; row < saves[i].size(); ++row) {
      const Save& save = saves[i][row];
      if (row > 0) out->push_back(',');
      *out += "{\"name\":";
      if (save.saved) {
        appendJsonString(out, save.name);
        *out += ",\"zip_name\":";
        appendJsonString(out, save.zipName);
      } else {
        *out += "null,\"zip_name\":null";
      }
      *out += ",\"why\":[";
      for (std::size_t k = 0; k < save.why.size(); ++k) {
        if (k > 0) out->push_back(',');
        appendJsonString(out, save.why[k]);
      }
      *out += "]}";
    }
    *out += "],\"map\":";
    appendMap(out, maps[i]);
    out->push_back('}');
  }
  out->push_back(']');
}

void PageSession::appendZip(std::string* out) const {
  *out += "\"zip\":{\"files\":" + std::to_string(zipFiles) +
          ",\"bytes\":" + std::to_string(zipBytes) +
          ",\"refused\":" + (zipRefused ? "true" : "false") +
          ",\"limit\":" + std::to_string(std::min(zipLimit, ZipWriter::kMaxArchiveSize)) +
          ",\"left_out\":[";
  for (std::size_t i = 0; i < leftOut.size(); ++i) {
    const LeftOut& left = leftOut[i];
    if (i > 0) out->push_back(',');
    *out += "{\"disk\":" + std::to_string(left.disk) + ",\"slot\":" + std::to_string(left.slot) +
            ",\"code\":";
    appendJsonString(out, left.message.code);
    *out += ",\"args\":";
    appendMessageArgs(out, left.message.args);
    *out += ",\"text\":";
    appendJsonString(out, left.message.text);
    out->push_back('}');
  }
  *out += "]}";
}

bool PageSession::readEntry(int32_t disk, int32_t slot, std::vector<uint8_t>* out) {
  out->clear();
  const CheckedEntry* checked = findEntry(disk, slot);
  if (!imageOpen || checked == nullptr || checked->readable <= 0) return false;
  // The same selection and sector range as the walk that checked the entry.
  if (!reader.selectDisk(disk)) return false;
  reader.setSectorRange(kFirstSector, kLastSector);
  const FileExtent extent = entryExtent(checked->entry);
  std::vector<uint8_t> largeBuffer;
  const uint8_t* data = nullptr;
  const int32_t read = readFileBytes(reader, extent, fileBuffer, &largeBuffer, &data);
  if (read <= 0) return false;
  // What extraction writes: the bytes read after the first skip.
  const int32_t skip = std::min(extent.skip, read);
  // With skip capped at read the range cannot run backwards: a skip of 16 with 256 bytes read
  // gives 240 bytes, while with 10 read it gives an empty *out and still returns true.
  out->assign(data + skip, data + read);
  return true;
}

std::string PageSession::preview(int32_t disk, int32_t slot) {
  std::vector<uint8_t> bytes;
  if (!readEntry(disk, slot, &bytes)) return std::string();
  return hexLines(bytes.data(), bytes.size());
}

bool PageSession::beginZip(const ZipTime& time) {
  zipOpen = false;
  zip = ZipWriter(zipLimit);
  if (zipRefused) return false;
  zip.setTime(time);  // else the zip's own date
  zipOpen = true;
  zipDisk = 0;
  zipRow = 0;
  return true;
}

bool PageSession::nextZipPiece(std::vector<uint8_t>* out) {
  out->clear();
  if (!zipOpen) return false;
  for (; zipDisk < saves.size(); ++zipDisk, zipRow = 0) {
    const std::vector<Save>& disk = saves[zipDisk];
    while (zipRow < disk.size()) {
      const Save& save = disk[zipRow];
      const int32_t slot = static_cast<int32_t>(report.disks[zipDisk].check.entries[zipRow].slot);
      ++zipRow;
      if (!save.saved) continue;
      std::vector<uint8_t> data;
      readEntry(static_cast<int32_t>(zipDisk), slot, &data);
      // The load measured the zip within its limits, so every file goes in.
      zip.addFile(save.zipName, data.data(), data.size(), true);
      *out = zip.takeWritten();
      return true;
    }
  }
  zipOpen = false;
  *out = zip.finish();
  return true;
}

const CheckedEntry* PageSession::findEntry(int32_t disk, int32_t slot) const {
  if (disk < 0 || static_cast<std::size_t>(disk) >= report.disks.size()) return nullptr;
  for (const CheckedEntry& checked : report.disks[static_cast<std::size_t>(disk)].check.entries) {
    if (static_cast<int32_t>(checked.slot) == slot) return &checked;
  }
  return nullptr;
}

}  // namespace d88extract
