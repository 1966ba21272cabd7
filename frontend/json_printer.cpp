#include <string>
#include <vector>

#include "core/name_text.h"
#include "frontend/append_format.h"
#include "frontend/json.h"
#include "frontend/report_printers.h"

namespace d88extract {
namespace {

// Appends "key": and the value; members after the first are preceded by a comma.
class Members {
 public:
  explicit Members(std::string* out) : out(out) {}

  void key(const char* name) {
    if (!first) out->push_back(',');
    first = false;
    out->push_back('"');
    *out += name;
    *out += "\":";
  }
  void number(const char* name, long long value) {
    key(name);
    appendFormat(out, "%lld", value);
  }
  void boolean(const char* name, bool value) {
    key(name);
    *out += value ? "true" : "false";
  }
  void string(const char* name, const std::string& value) {
    key(name);
    appendJsonString(out, value);
  }
  void strings(const char* name, const std::vector<std::string>& values) {
    key(name);
    out->push_back('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out->push_back(',');
      appendJsonString(out, values[i]);
    }
    out->push_back(']');
  }

 private:
  std::string* out;
  bool first = true;
};

void appendRow(std::string* out, const std::string& path, int32_t disk,
               const CheckedEntry& checked) {
  const DirectoryEntry& entry = checked.entry;
  out->push_back('{');
  Members row(out);
  row.string("image", path);
  row.number("disk", disk);
  row.number("slot", static_cast<long long>(checked.slot));
  row.string("name", tsvField(entry.name));
  row.string("name_text", showText(entry.name, true).text);
  row.number("start_track", entry.startTrack);
  row.number("start_sector", entry.startSector);
  row.number("end_track", entry.endTrack);
  row.number("end_sector", entry.endSector);
  row.number("size", checked.size);
  row.number("readable", checked.readable);
  row.string("status", statusWord(checked.status));
  row.boolean("name_ok", checked.nameWritten);
  row.number("errors", checked.marks.errors);
  row.number("deleted", checked.marks.deleted);
  out->push_back('}');
}

void appendTrack(std::string* out, const std::string& path, int32_t disk, const TrackView& view) {
  out->push_back('{');
  Members track(out);
  track.string("image", path);
  track.number("disk", disk);
  track.number("track", view.track);
  if (view.offsetKnown) {
    track.number("offset", view.offset);
  } else {
    track.key("offset");
    *out += "null";
  }
  track.number("records", static_cast<long long>(view.walk.records.size()));
  track.key("sectors");
  out->push_back('[');
  for (std::size_t i = 0; i < view.walk.records.size(); ++i) {
    const D88Image::TrackRecord& record = view.walk.records[i];
    if (i > 0) out->push_back(',');
    appendFormat(out, "{\"c\":%u,\"h\":%u,\"r\":%u,\"n\":%u}", static_cast<unsigned>(record.c),
                 static_cast<unsigned>(record.h), static_cast<unsigned>(record.r),
                 static_cast<unsigned>(record.n));
  }
  out->push_back(']');
  track.number("errors", view.marks.errors);
  track.number("deleted", view.marks.deleted);
  out->push_back('}');
}

class JsonPrinter : public ReportPrinter {
 public:
  void begin(std::string* out) override {
    *out += "{\"images\":[";
    firstImage = true;
  }
  void beginImage(const ImageReport& image, std::string* out) override {
    if (!firstImage) out->push_back(',');
    firstImage = false;
    *out += "\n{";
    Members members(out);
    members.string("image", tsvField(image.image));
    members.string("standing", standingWord(image.standing));
    members.number("disk_count", image.diskCount);
    members.strings("messages", image.messages);
    members.key("disks");
    out->push_back('[');
    firstDisk = true;
  }
  void disk(const ImageReport& image, const DiskReport& disk, std::string* out) override {
    if (!firstDisk) out->push_back(',');
    firstDisk = false;
    const std::string path = tsvField(image.image);
    const DiskCheck& check = disk.check;
    *out += "\n{";
    Members members(out);
    members.number("disk", disk.disk);
    members.boolean("selected", check.selected);
    members.string("name", tsvField(check.name));
    members.string("name_text", showText(check.name, true).text);
    members.number("media_type", check.mediaType);
    members.boolean("good", disk.good);
    members.strings("messages", disk.messages);
    if (image.tracks) {
      members.key("tracks");
      out->push_back('[');
      for (std::size_t i = 0; i < disk.tracks.size(); ++i) {
        *out += i > 0 ? ",\n" : "\n";
        appendTrack(out, path, disk.disk, disk.tracks[i]);
      }
      *out += "],";
      const TrackSummary summary = summarizeTracks(disk.tracks);
      appendFormat(out,
                   "\"summary\":{\"tracks\":%lld,\"sectors\":%lld,\"errors\":%lld,"
                   "\"deleted\":%lld}}",
                   static_cast<long long>(summary.tracks), static_cast<long long>(summary.sectors),
                   static_cast<long long>(summary.errors), static_cast<long long>(summary.deleted));
      return;
    }
    members.key("rows");
    out->push_back('[');
    for (std::size_t i = 0; i < check.entries.size(); ++i) {
      *out += i > 0 ? ",\n" : "\n";
      appendRow(out, path, disk.disk, check.entries[i]);
    }
    *out += "],";
    const FileSummary summary = summarizeFiles(check);
    const auto count = [&summary](EntryStatus status) {
      return static_cast<long long>(summary.byStatus[static_cast<int>(status)]);
    };
    appendFormat(out,
                 "\"summary\":{\"files\":%lld,\"bytes\":%lld,\"readable\":%lld,\"ok\":%lld,"
                 "\"damaged\":%lld,\"short\":%lld,\"unreadable\":%lld,\"empty\":%lld,"
                 "\"refused\":%lld}}",
                 static_cast<long long>(summary.files), static_cast<long long>(summary.bytes),
                 static_cast<long long>(summary.readable), count(EntryStatus::kOk),
                 count(EntryStatus::kDamaged), count(EntryStatus::kShort),
                 count(EntryStatus::kUnreadable), count(EntryStatus::kEmpty),
                 static_cast<long long>(summary.refused));
  }
  void endImage(const ImageReport&, std::string* out) override { *out += "]}"; }
  void end(int status, std::string* out) override {
    appendFormat(out, "\n],\"status\":%d}\n", status);
  }

 private:
  bool firstImage = true;
  bool firstDisk = true;
};

}  // namespace

std::unique_ptr<ReportPrinter> makeJsonPrinter() { return std::make_unique<JsonPrinter>(); }

}  // namespace d88extract
