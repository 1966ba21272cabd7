#include "web/page_session.h"

#include <algorithm>
#include <map>
#include <memory>

#include "core/check_messages.h"
#include "core/disk_header.h"
#include "core/extent.h"
#include "core/extract.h"
#include "core/file_name.h"
#include "core/layout.h"
#include "core/media_type.h"
#include "core/name_text.h"
#include "core/zip_writer.h"
#include "frontend/json.h"
#include "frontend/report.h"
#include "frontend/report_printers.h"
#include "image/d88_image.h"
#include "image/memory_source.h"

namespace d88extract {
namespace {

// The exit status `d88ls -a` gives for one image alone, which the report's document ends with.
constexpr int kStatusGood = 0;
constexpr int kStatusFaults = 1;
constexpr int kStatusCannotOpen = 2;

int imageStatus(const ImageReport& report, const std::vector<DiskCheck>& checks) {
  if (report.standing == ImageStanding::kCannotOpen) return kStatusCannotOpen;
  return imageIsGood(report.standing, checks) ? kStatusGood : kStatusFaults;
}

// Returns the JSON printer's document for report alone, as `d88ls --json -a` prints it.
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

// A download's name: the name d88get -u writes, when it is UTF-8; else the raw bytes escaped as
// shown.
std::string savedName(const std::string& raw) {
  const HostName written = nameToWrite(raw, true);
  return written.utf8 ? written.bytes : showText(raw, false).text;
}

// What the page shows beside the report: [{"media_type_name":S,"summary":S,"files":[S,...]}].
void appendShownDisks(std::string* out, const ImageReport& report) {
  *out += "\"disks\":[";
  for (std::size_t i = 0; i < report.disks.size(); ++i) {
    const DiskCheck& check = report.disks[i].check;
    if (i > 0) out->push_back(',');
    const char* typeName = mediaTypeName(check.mediaType);
    *out += "{\"media_type_name\":";
    appendJsonString(out, typeName != nullptr ? typeName : "");
    *out += ",\"summary\":";
    appendJsonString(out, fileSummaryText(summarizeFiles(check)));
    *out += ",\"files\":[";
    for (std::size_t row = 0; row < check.entries.size(); ++row) {
      if (row > 0) out->push_back(',');
      appendJsonString(out, savedName(check.entries[row].entry.name));
    }
    *out += "]}";
  }
  out->push_back(']');
}

void appendMessages(std::string* out, const std::vector<CheckMessage>& messages) {
  *out += "\"messages\":[";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) out->push_back(',');
    *out += "{\"disk\":" + std::to_string(messages[i].disk) + ",\"text\":";
    appendJsonString(out, messages[i].text);
    out->push_back('}');
  }
  out->push_back(']');
}

}  // namespace

std::string PageSession::load(const std::string& image, const uint8_t* bytes, std::size_t size) {
  report = ImageReport();
  headers.clear();
  imageOpen =
      reader.open(std::make_unique<MemoryByteSource>(std::vector<uint8_t>(bytes, bytes + size)));
  if (imageOpen && reader.getDiskCount() > 0) headers.load(reader);
  report.image = image;
  const char* compression = compressionKind(bytes, size);
  report.standing = imageStanding(imageOpen, reader, headers.disk(0), compression);
  report.diskCount = reader.getDiskCount();
  std::vector<DiskCheck> checks;
  if (report.standing == ImageStanding::kDisks) {
    for (int32_t disk = 0; disk < report.diskCount; ++disk) {
      report.disks.push_back(checkDiskFiles(reader, disk, directoryBuffer, fileBuffer));
      checks.push_back(report.disks.back().check);
    }
  }
  const std::string whole = standingText(report.standing, std::string(), compression);
  if (!whole.empty()) report.messages.push_back(whole);

  std::string out = "{\"report\":";
  out += reportDocument(report, imageStatus(report, checks));
  out.push_back(',');
  appendMessages(&out, checkMessages(report.standing, checks, compression));
  out.push_back(',');
  appendShownDisks(&out, report);
  out += "}";
  return out;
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
  out->assign(data + skip, data + read);
  return true;
}

std::vector<uint8_t> PageSession::zipAll() {
  struct Member {
    HostName name;
    std::vector<uint8_t> data;
  };
  std::vector<Member> members;
  std::map<std::string, std::size_t> byPath;  // a member's path in the zip -> its index
  const bool folders = report.disks.size() != 1;
  for (std::size_t disk = 0; disk < report.disks.size(); ++disk) {
    for (const CheckedEntry& checked : report.disks[disk].check.entries) {
      HostName name = nameToWrite(checked.entry.name, true);
      if (!isWritableFileName(name.bytes.c_str())) continue;
      std::vector<uint8_t> data;
      if (!readEntry(static_cast<int32_t>(disk), static_cast<int32_t>(checked.slot), &data)) {
        continue;  // extraction creates no file for an entry that reads nothing
      }
      if (folders) {
        name.bytes = diskFolderName(static_cast<int32_t>(disk)) + "/" + name.bytes;
      }
      const auto found = byPath.find(name.bytes);
      if (found != byPath.end()) {
        members[found->second].data = std::move(data);
      } else {
        byPath.emplace(name.bytes, members.size());
        members.push_back({std::move(name), std::move(data)});
      }
    }
  }
  ZipWriter zip;
  for (const Member& member : members) {
    // A floppy's files are far below the zip's limits; a file that passes them is left out.
    zip.addFile(member.name.bytes, member.data.data(), member.data.size(), member.name.utf8);
  }
  return zip.finish();
}

const CheckedEntry* PageSession::findEntry(int32_t disk, int32_t slot) const {
  if (disk < 0 || static_cast<std::size_t>(disk) >= report.disks.size()) return nullptr;
  for (const CheckedEntry& checked : report.disks[static_cast<std::size_t>(disk)].check.entries) {
    if (static_cast<int32_t>(checked.slot) == slot) return &checked;
  }
  return nullptr;
}

}  // namespace d88extract
