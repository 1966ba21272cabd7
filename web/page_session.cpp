#include "web/page_session.h"

#include <algorithm>
#include <cstdio>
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
#include "core/sjis.h"
#include "core/zip_writer.h"
#include "frontend/report.h"
#include "image/d88_image.h"
#include "image/memory_source.h"

namespace d88extract {
namespace {

void appendJsonString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (const char c : text) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      out += escape;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void appendField(std::string& out, const char* key, long long value) {
  out += '"';
  out += key;
  out += "\":";
  out += std::to_string(value);
  out += ',';
}

void appendField(std::string& out, const char* key, const std::string& value) {
  out += '"';
  out += key;
  out += "\":";
  appendJsonString(out, value);
  out += ',';
}

void appendField(std::string& out, const char* key, bool value) {
  out += '"';
  out += key;
  out += "\":";
  out += value ? "true" : "false";
  out += ',';
}

// Ends an object or array whose last member left a comma.
void close(std::string& out, char bracket) {
  if (out.back() == ',') out.pop_back();
  out.push_back(bracket);
}

std::string reportJson(ImageStanding standing, const std::vector<DiskCheck>& checks,
                       const std::vector<CheckMessage>& messages) {
  std::string out = "{";
  appendField(out, "diskCount", static_cast<long long>(checks.size()));
  appendField(out, "good", imageIsGood(standing, checks));
  out += "\"messages\":[";
  for (const CheckMessage& message : messages) {
    out += '{';
    appendField(out, "disk", static_cast<long long>(message.disk));
    appendField(out, "text", message.text);
    close(out, '}');
    out += ',';
  }
  close(out, ']');
  out += ",\"disks\":[";
  for (std::size_t disk = 0; disk < checks.size(); ++disk) {
    const DiskCheck& check = checks[disk];
    out += '{';
    appendField(out, "index", static_cast<long long>(disk));
    appendField(out, "selected", check.selected);
    appendField(out, "name", showText(check.name, true).text);
    appendField(out, "mediaType", static_cast<long long>(check.mediaType));
    const char* typeName = mediaTypeName(check.mediaType);
    appendField(out, "mediaTypeName", std::string(typeName != nullptr ? typeName : ""));
    appendField(out, "good", diskIsGood(check));
    appendField(out, "summary", fileSummaryText(summarizeFiles(check)));
    out += "\"entries\":[";
    for (const CheckedEntry& checked : check.entries) {
      const DirectoryEntry& entry = checked.entry;
      out += '{';
      appendField(out, "slot", static_cast<long long>(checked.slot));
      appendField(out, "name", showText(entry.name, true).text);
      const WrittenName written = writtenName(entry.name);
      appendField(out, "file", written.utf8 ? written.bytes : showText(entry.name, false).text);
      appendField(out, "startTrack", static_cast<long long>(entry.startTrack));
      appendField(out, "startSector", static_cast<long long>(entry.startSector));
      appendField(out, "endTrack", static_cast<long long>(entry.endTrack));
      appendField(out, "endSector", static_cast<long long>(entry.endSector));
      appendField(out, "size", static_cast<long long>(checked.size));
      appendField(out, "readable", static_cast<long long>(checked.readable));
      appendField(out, "status", std::string(statusWord(checked.status)));
      appendField(out, "nameOk", checked.nameWritten);
      appendField(out, "errors", static_cast<long long>(checked.marks.errors));
      appendField(out, "deleted", static_cast<long long>(checked.marks.deleted));
      close(out, '}');
      out += ',';
    }
    close(out, ']');
    close(out, '}');
    out += ',';
  }
  close(out, ']');
  close(out, '}');
  return out;
}

}  // namespace

WrittenName writtenName(const std::string& raw) {
  std::string utf8;
  if (sjisToUtf8(raw, &utf8)) return WrittenName{utf8, true};
  return WrittenName{raw, false};
}

std::string PageSession::load(const uint8_t* bytes, std::size_t size) {
  checks.clear();
  imageOpen =
      reader.open(std::make_unique<MemoryByteSource>(std::vector<uint8_t>(bytes, bytes + size)));
  ImageHeaders headers;
  if (imageOpen && reader.getDiskCount() > 0) headers.load(reader);
  const ImageStanding standing = imageStanding(imageOpen, reader, headers.disk(0));
  if (standing == ImageStanding::kDisks) {
    for (int32_t disk = 0; disk < reader.getDiskCount(); ++disk) {
      checks.push_back(checkDisk(reader, disk, directoryBuffer, fileBuffer));
    }
  }
  return reportJson(standing, checks, checkMessages(standing, checks));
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
    WrittenName name;
    std::vector<uint8_t> data;
  };
  std::vector<Member> members;
  std::map<std::string, std::size_t> byPath;  // a member's path in the zip -> its index
  const bool folders = checks.size() != 1;
  for (std::size_t disk = 0; disk < checks.size(); ++disk) {
    for (const CheckedEntry& checked : checks[disk].entries) {
      WrittenName name = writtenName(checked.entry.name);
      if (!isWritableFileName(name.bytes.c_str())) continue;
      std::vector<uint8_t> data;
      if (!readEntry(static_cast<int32_t>(disk), static_cast<int32_t>(checked.slot), &data)) {
        continue;  // extraction creates no file for an entry that reads nothing
      }
      if (folders) name.bytes = "disk-" + std::to_string(disk) + "/" + name.bytes;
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
  if (disk < 0 || static_cast<std::size_t>(disk) >= checks.size()) return nullptr;
  for (const CheckedEntry& checked : checks[disk].entries) {
    if (static_cast<int32_t>(checked.slot) == slot) return &checked;
  }
  return nullptr;
}

}  // namespace d88extract
