#ifndef D88EXTRACT_CORE_SJIS_TABLE_H_
#define D88EXTRACT_CORE_SJIS_TABLE_H_

#include <cstddef>
#include <cstdint>

// The double-byte characters of Shift_JIS (code page 932), generated into sjis_table.cpp by
// make_sjis_table.py. Lead bytes are 0x81-0x9F and 0xE0-0xFC, counted from 0 in that order;
// trail bytes are 0x40-0x7E and 0x80-0xFC, counted from 0 in that order.
namespace d88extract {

constexpr std::size_t kSjisLeadCount = (0x9F - 0x81 + 1) + (0xFC - 0xE0 + 1);
constexpr std::size_t kSjisTrailCount = (0x7E - 0x40 + 1) + (0xFC - 0x80 + 1);
constexpr std::size_t kSjisRowCount = 45;
constexpr uint8_t kSjisNoRow = 0xFF;

// For each lead byte, its row of kSjisRows, or kSjisNoRow when it starts no character.
extern const uint8_t kSjisRowOfLead[kSjisLeadCount];
// For each row and trail byte, the character's Unicode code point, 0 when there is none.
extern const uint16_t kSjisRows[kSjisRowCount][kSjisTrailCount];

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_SJIS_TABLE_H_
