#ifndef D88EXTRACT_TESTS_SUPPORT_LISTING_LINE_H_
#define D88EXTRACT_TESTS_SUPPORT_LISTING_LINE_H_

#include <cstdint>
#include <string>

namespace d88extract::test {

// The line the tool prints for a directory entry: the name left-aligned in 8 columns, then
// "   START:", the first track and sector in two hex digits each, "    END:", the last ones,
// "   SIZE:" and size in at least four lower-case hex digits, and a newline.
std::string listingLine(const std::string& name, int startTrack, int startSector, int endTrack,
                        int endSector, uint32_t size);

// The first line of `d88ls --tsv`, and of `d88ls --tsv --tracks`: the column names.
inline const std::string kTsvHeader =
    "image\tdisk\tslot\tname\tstart_track\tstart_sector\tend_track\tend_sector\tsize\treadable\t"
    "status\tname_ok\terrors\tdeleted\n";
inline const std::string kTrackTsvHeader =
    "image\tdisk\ttrack\toffset\trecords\tsectors\terrors\tdeleted\n";

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_LISTING_LINE_H_
