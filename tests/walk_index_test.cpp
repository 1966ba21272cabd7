// WalkIndex alone, on records laid out by hand around its horizons: walks that reach another
// walk's start at and inside a horizon, walks that meet at another record, ending there or going
// on, headers across a horizon's end, successors many horizons on and round its ring, starts
// reached late; and a group's filter of differences, its walks ending side by side and one
// taken in at the last position a count ends. Every answer is the walk's, record by record, and the
// records read are exactly those the pass reads: each once, and those that two walks met inside a
// horizon read again up to its end.

#include "image/walk_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/d88_format.h"
#include "image/memory_source.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using WalkIndexTest = InProcessTest;

constexpr uint8_t kN = 3;
constexpr uint16_t kNoEnd = 0xFFFF;
constexpr std::size_t kHorizon = WalkIndex::kHorizonBytes;

uint16_t le16At(const Bytes& bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct Layout {
  Bytes bytes;
  std::vector<WalkIndex::Start> starts;

  // A record at `at` of ID (c, h, r, kN), its count and data size; the bytes grow to hold its
  // header.
  void put(std::size_t at, uint8_t c, uint8_t h, uint8_t r, uint16_t count, uint16_t dataSize) {
    if (bytes.size() < at + kSectorHeaderSize) bytes.resize(at + kSectorHeaderSize, 0);
    bytes[at] = c;
    bytes[at + 1] = h;
    bytes[at + 2] = r;
    bytes[at + 3] = kN;
    bytes[at + kSectorCountOffset] = static_cast<uint8_t>(count);
    bytes[at + kSectorCountOffset + 1] = static_cast<uint8_t>(count >> 8);
    bytes[at + kDataSizeOffset] = static_cast<uint8_t>(dataSize);
    bytes[at + kDataSizeOffset + 1] = static_cast<uint8_t>(dataSize >> 8);
  }
  // Records of no track's ID, one every `step` bytes from `from` up to `to`, `step` - 16 bytes
  // of data each.
  void chain(std::size_t from, std::size_t to, std::size_t step) {
    for (std::size_t at = from; at < to; at += step) {
      put(at, 0xEE, 0xEE, 0xEE, kNoEnd, static_cast<uint16_t>(step - kSectorHeaderSize));
    }
  }
};

// The header offset of the record readSector's walk from `start` reads for (c, h, r, kN), or
// -1 when it finds none: a count of 0 ends it before the record, the record at position i
// whose count is i + 1 after, and the end of the bytes where a header is cut short.
int64_t walkTo(const Bytes& bytes, uint64_t start, uint8_t c, uint8_t h, uint8_t r) {
  uint64_t at = start;
  for (int64_t i = 0;; ++i) {
    if (at + kSectorHeaderSize > bytes.size()) return -1;
    const int64_t count = le16At(bytes, at + kSectorCountOffset);
    if (count == 0) return -1;
    if (bytes[at] == c && bytes[at + 1] == h && bytes[at + 2] == r && bytes[at + 3] == kN) {
      return static_cast<int64_t>(at);
    }
    if (i == count - 1) return -1;
    at += kSectorHeaderSize + le16At(bytes, at + kDataSizeOffset);
  }
}

struct Case {
  std::string name;
  Layout layout;
  uint64_t recordsRead;
  int64_t walkSteps = -1;  // where the case tells them
};

// Names the records at these offsets track (0, 0)'s sectors 1 to 3 and track (0, 1)'s sector 1,
// their counts and data sizes kept.
void putSectors(Layout* layout, std::size_t first, std::size_t second, std::size_t third,
                std::size_t other) {
  const std::size_t places[] = {first, second, third, other};
  for (std::size_t i = 0; i < 4; ++i) {
    uint8_t* id = layout->bytes.data() + places[i];
    id[0] = 0;
    id[1] = i == 3 ? 1 : 0;
    id[2] = static_cast<uint8_t>(i == 3 ? 1 : i + 1);
    id[3] = kN;
  }
}

std::vector<Case> cases() {
  std::vector<Case> all;
  {
    // A walk from 0 reaches the start at the next horizon's first byte: one group from there.
    Case c{"a walk reaching a start at a horizon's start", {}, 256};
    c.layout.chain(0, 256 * kSectorHeaderSize, kSectorHeaderSize);
    putSectors(&c.layout, 80, 2000, 4080, 3008);
    c.layout.starts = {{0, 0, 0}, {kHorizon, 0, 1}};
    all.push_back(c);
  }
  {
    // The walk from 0 reaches the start at 512 inside the horizon and takes its walk in.
    Case c{"a walk reaching a start inside a horizon", {}, 256};
    c.layout.chain(0, 256 * kSectorHeaderSize, kSectorHeaderSize);
    putSectors(&c.layout, 496, 528, 4080, 512);
    c.layout.starts = {{0, 0, 0}, {512, 0, 1}, {512, 0, 0}};
    all.push_back(c);
  }
  {
    // The walk from 8 meets the walk from 0 at 32, which that one read already: both read the
    // records from 32 to the horizon's end (62), then go on as one (192 + 1 + 62).
    Case c{"walks meeting inside a horizon, merged at the next", {}, 255};
    c.layout.chain(0, 192 * kSectorHeaderSize, kSectorHeaderSize);
    c.layout.put(8, 0xEE, 0xEE, 0xEE, kNoEnd, 8);  // over the first record's last bytes
    putSectors(&c.layout, 1008, 1024, 2000, 3056);
    c.layout.starts = {{0, 0, 0}, {8, 0, 1}};
    all.push_back(c);
  }
  {
    // As above, the walks ending in the horizon by their counts: the one from 0 at 512
    // (position 32), the one from 8 at 528 (position 32; at 512 it is at 31). 33 records each.
    Case c{"walks meeting inside a horizon and ending there", {}, 66};
    c.layout.chain(0, 192 * kSectorHeaderSize, kSectorHeaderSize);
    c.layout.put(8, 0xEE, 0xEE, 0xEE, kNoEnd, 8);
    c.layout.put(512, 0xEE, 0xEE, 0xEE, 33, 0);
    c.layout.put(528, 0xEE, 0xEE, 0xEE, 33, 0);
    putSectors(&c.layout, 496, 512, 544, 528);
    c.layout.starts = {{0, 0, 0}, {8, 0, 1}};
    all.push_back(c);
  }
  {
    // Records of 16 bytes from 8: the one at 1,016 has its header across the horizon's end and
    // leads to the start at 1,032, which the walk reaches in the next horizon.
    Case c{"a header across a horizon's end", {}, 190};
    c.layout.chain(8, 8 + 190 * kSectorHeaderSize, kSectorHeaderSize);
    putSectors(&c.layout, 1016, 1032, 2008, 1048);
    c.layout.starts = {{8, 0, 0}, {1032, 0, 1}};
    all.push_back(c);
  }
  {
    // A chain of records 65 horizons apart (a header 15 bytes before a horizon's end, the
    // most data but 6 bytes), each followed in the same horizon by one that leads to the next
    // such header: 60 records, the ring gone round many times. Beside it a chain of a record a
    // horizon from 32 (1,040 bytes), and starts on either reached late. Every record is read
    // once. (The two chains' records lie 16 bytes apart or more.)
    constexpr std::size_t kLongRecords = 60;
    constexpr std::size_t kFarFrom = kHorizon - kSectorHeaderSize + 8;
    constexpr uint16_t kFarData = 0xFFFF - 6;
    constexpr std::size_t kNear = kSectorHeaderSize + kHorizon;
    constexpr std::size_t kNearFrom = 32;
    std::vector<std::size_t> far;
    Layout layout;
    for (std::size_t at = kFarFrom; far.size() < kLongRecords;) {
      far.push_back(at);
      const bool leap = at % kHorizon == kFarFrom;
      const std::size_t next =
          leap ? at + kSectorHeaderSize + kFarData
               : at - at % kHorizon + kFarFrom + (at % kHorizon > kFarFrom ? kHorizon : 0);
      layout.put(at, 0xEE, 0xEE, 0xEE, kNoEnd,
                 static_cast<uint16_t>(next - at - kSectorHeaderSize));
      at = next;
    }
    const std::size_t end = far.back() + kSectorHeaderSize;
    std::vector<std::size_t> near;
    for (std::size_t at = kNearFrom; at < end; at += kNear) near.push_back(at);
    layout.chain(kNearFrom, end, kNear);
    Case c{"successors many horizons on, round the ring", layout, kLongRecords + near.size()};
    putSectors(&c.layout, far[59], far[31], near.back(), near[near.size() - 2]);
    c.layout.starts = {{far[0], 0, 0}, {kNearFrom, 0, 1}, {far[30], 0, 1}, {near[1500], 0, 0}};
    all.push_back(c);
  }
  {
    // The walks from 0 and 16 of one (C, H), one group from 16: the one from 16 ends at 160
    // (its position 9, count 10), leaves the (C, H)'s walks when the one from 0 finds sector 1
    // at 320, and the walk from 480 then joins them: it finds sector 2 at 640 as the one from 0
    // does.
    Case c{"a walk joining a (C, H) whose last walk ended", {}, 64};
    c.layout.chain(0, 64 * kSectorHeaderSize, kSectorHeaderSize);
    c.layout.put(160, 0xEE, 0xEE, 0xEE, 10, 0);
    c.layout.put(320, 0, 0, 1, kNoEnd, 0);
    c.layout.put(640, 0, 0, 2, kNoEnd, 0);
    c.layout.starts = {{0, 0, 0}, {16, 0, 0}, {480, 0, 0}};
    all.push_back(c);
  }
  {
    // One group of the walks from 0 and 16: the first ends at 160 (its position 10, count 11),
    // the second at 320 (its position 19, count 20), before sector 1 of its (C, H) at 480.
    Case c{"walks of a group ending by their counts, the first first", {}, 21};
    c.layout.chain(0, 64 * kSectorHeaderSize, kSectorHeaderSize);
    c.layout.put(80, 0, 0, 1, kNoEnd, 0);
    c.layout.put(96, 0, 1, 2, kNoEnd, 0);
    c.layout.put(160, 0xEE, 0xEE, 0xEE, 11, 0);
    c.layout.put(320, 0xEE, 0xEE, 0xEE, 20, 0);
    c.layout.put(480, 0, 1, 1, kNoEnd, 0);
    c.layout.starts = {{0, 0, 0}, {16, 0, 1}};
    all.push_back(c);
  }
  {
    // 40 walks from the first 40 records of a chain, one group from the first record on, held
    // by its filter of differences, ended by their counts one at a time from the middle out
    // (walk 20, then 19, 21, 18, 22 and so on), each beside a walk that goes on: the one ended
    // i-th ends at record 100 + 2i (walk k there at position 100 + 2i - k). None reaches the
    // sector at 200.
    constexpr std::size_t kWalks = 40;
    constexpr std::size_t kMiddle = kWalks / 2;
    Case c{"a group's filter: walks side by side ended by their counts", {}, 100 + 2 * kWalks - 1};
    c.layout.chain(0, 256 * kSectorHeaderSize, kSectorHeaderSize);
    std::vector<std::size_t> order{kMiddle};
    for (std::size_t d = 1; d <= kMiddle; ++d) {
      order.push_back(kMiddle - d);
      if (kMiddle + d < kWalks) order.push_back(kMiddle + d);
    }
    for (std::size_t i = 0; i < kWalks; ++i) {
      const std::size_t at = 100 + 2 * i;
      c.layout.put(at * kSectorHeaderSize, 0xEE, 0xEE, 0xEE,
                   static_cast<uint16_t>(at - order[i] + 1), 0);
      c.layout.starts.push_back({i * kSectorHeaderSize, 0, 0});
    }
    putSectors(&c.layout, 50 * kSectorHeaderSize, 99 * kSectorHeaderSize, 200 * kSectorHeaderSize,
               201 * kSectorHeaderSize);
    all.push_back(c);
  }
  {
    // A walk of 65,534 records of its own leads into that chain's 100th record, where its
    // position is 65,534, the last a count ends, and the group of the 40 walks from the chain's
    // first records takes it in: the record's count, 65,535 as every record's, ends it there,
    // before the sector at 150 (and no other walk, whose positions are 200 or less).
    constexpr std::size_t kLead = 65534;
    constexpr std::size_t kChain = kLead * kSectorHeaderSize;
    Case c{
        "a walk at the last position a count ends, taken into a filtered group", {}, kLead + 200};
    c.layout.chain(0, kChain, kSectorHeaderSize);
    c.layout.put(kChain - kSectorHeaderSize, 0xEE, 0xEE, 0xEE, kNoEnd,
                 static_cast<uint16_t>(100 * kSectorHeaderSize));
    c.layout.chain(kChain, kChain + 200 * kSectorHeaderSize, kSectorHeaderSize);
    c.layout.starts.push_back({0, 0, 1});
    for (std::size_t k = 0; k < 40; ++k) {
      c.layout.starts.push_back({kChain + k * kSectorHeaderSize, 0, 0});
    }
    putSectors(&c.layout, kChain + 120 * kSectorHeaderSize, kChain + 130 * kSectorHeaderSize,
               kChain + 140 * kSectorHeaderSize, kChain + 150 * kSectorHeaderSize);
    all.push_back(c);
  }
  {
    // The group of the walk from 1,024 is merged into that of the walk from 0 there, and its
    // room is taken by the group of the walk from 4,096 (cylinder 1), whose one record, of
    // track (0, 1)'s sector 2 and count 1, ends it: neither finds that sector nor ends the walk
    // from 1,024, which goes on with the walk from 0 over a leap to 8,192 and finds (0, 1)'s
    // sector 1 at 8,500. 129 + 64 records, and 1.
    Case c{"a group's room taken by a later start's group", {}, 194};
    c.layout.chain(0, 2048, kSectorHeaderSize);
    c.layout.put(2048, 0xEE, 0xEE, 0xEE, kNoEnd, 8192 - 2048 - kSectorHeaderSize);
    c.layout.chain(8192, 9216, kSectorHeaderSize);
    c.layout.put(4096, 0, 1, 2, 1, 0);
    putSectors(&c.layout, 160, 1600, 8304, 8496);
    c.layout.starts = {{0, 0, 0}, {1024, 0, 1}, {4096, 1, 0}};
    all.push_back(c);
  }
  {
    // One track's walk finds its sectors 6, 2, 5, 1, 4 and 3 in that order, another's of the
    // same (C, H), from the third record, all but 6; each keeps them by R.
    Case c{"a track's sectors found out of order", {}, 64};
    c.layout.chain(0, 64 * kSectorHeaderSize, kSectorHeaderSize);
    const uint8_t order[] = {6, 2, 5, 1, 4, 3};
    for (std::size_t i = 0; i < 6; ++i) {
      c.layout.put((1 + 5 * i) * kSectorHeaderSize, 0, 0, order[i], kNoEnd, 0);
    }
    c.layout.starts = {{0, 0, 0}, {2 * kSectorHeaderSize, 0, 0}};
    all.push_back(c);
  }
  {
    // The walk from 1,024 joins the group of the walk from 0 that waits for its record, at its
    // position 0 there: it finds sector 2 of its (C, H) at 1,056, ends at 1,104 (its position 5,
    // count 6), and does not find sector 1 at 2,000. No walk moves between groups: the steps
    // are the two sectors found and the ended walk left behind at 2,000.
    Case c{"a start joining the group that waits for its record", {}, 256, 3};
    c.layout.chain(0, 4096, kSectorHeaderSize);
    c.layout.put(1056, 0, 1, 2, kNoEnd, 0);
    c.layout.put(1104, 0xEE, 0xEE, 0xEE, 6, 0);
    c.layout.put(2000, 0, 1, 1, kNoEnd, 0);
    c.layout.put(3008, 0, 0, 1, kNoEnd, 0);
    c.layout.starts = {{0, 0, 0}, {kHorizon, 0, 1}};
    all.push_back(c);
  }
  {
    // The walks from 0 and 16 lead to 1,040 and 1,520, the one that waits for the lower record
    // put in the ring first, and a start at 1,200 between them: the groups are run in offset
    // order, the one from 1,040 taking in the others at their records, and every record is read
    // once.
    Case c{"groups from the ring and a start between them, run in order", {}, 2 + 191};
    c.layout.put(0, 0xEE, 0xEE, 0xEE, kNoEnd, 1040 - kSectorHeaderSize);
    c.layout.put(16, 0xEE, 0xEE, 0xEE, kNoEnd, 1520 - 16 - kSectorHeaderSize);
    c.layout.chain(1040, 4096, kSectorHeaderSize);
    c.layout.put(2000, 0, 1, 1, kNoEnd, 0);
    c.layout.put(2496, 1, 0, 1, kNoEnd, 0);
    c.layout.put(3008, 0, 0, 1, kNoEnd, 0);
    c.layout.starts = {{0, 0, 0}, {16, 0, 1}, {1200, 1, 0}};
    all.push_back(c);
  }
  {
    // As above, the walk from 16 alone in the ring, after the start at 1,200, whose group is run
    // first and takes it in at 1,520.
    Case c{"a group from the ring after a start, run after it", {}, 1 + 181};
    c.layout.put(16, 0xEE, 0xEE, 0xEE, kNoEnd, 1520 - 16 - kSectorHeaderSize);
    c.layout.chain(1200, 4096, kSectorHeaderSize);
    c.layout.put(2000, 0, 1, 1, kNoEnd, 0);
    c.layout.put(2496, 1, 0, 1, kNoEnd, 0);
    c.layout.starts = {{16, 0, 1}, {1200, 1, 0}};
    all.push_back(c);
  }
  return all;
}

TEST_F(WalkIndexTest, AnswersEveryWalkAroundTheHorizonsAndReadsWhatItShould) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Bytes& bytes = c.layout.bytes;
    MemoryByteSource source(bytes);
    WalkIndex index;
    index.build(&source, c.layout.starts, kN);
    int found = 0;
    std::size_t beyondFirst = 0;  // the sectors each walk finds but its first
    for (const WalkIndex::Start& start : c.layout.starts) {
      int ofStart = 0;
      for (int r = 0; r < 256; ++r) {
        const int64_t want = walkTo(bytes, start.offset, start.c, start.h, static_cast<uint8_t>(r));
        uint64_t offset = 0;
        const WalkIndex::Answer answer =
            index.find(start.offset, start.c, start.h, static_cast<uint8_t>(r), &offset);
        if (want < 0) {
          EXPECT_EQ(answer, WalkIndex::Answer::kAbsent) << start.offset << " R " << r;
        } else {
          ++found;
          ++ofStart;
          ASSERT_EQ(answer, WalkIndex::Answer::kFound) << start.offset << " R " << r;
          EXPECT_EQ(offset, static_cast<uint64_t>(want)) << start.offset << " R " << r;
        }
      }
      if (ofStart > 1) beyondFirst += static_cast<std::size_t>(ofStart - 1);
    }
    EXPECT_GE(found, 2);  // the walks find sectors, not only none
    // Asked in the other order, the same answers; a walk not built for is not indexed.
    for (auto start = c.layout.starts.rbegin(); start != c.layout.starts.rend(); ++start) {
      for (int r = 0; r < 256; ++r) {
        const int64_t want =
            walkTo(bytes, start->offset, start->c, start->h, static_cast<uint8_t>(r));
        uint64_t offset = 0;
        const WalkIndex::Answer answer =
            index.find(start->offset, start->c, start->h, static_cast<uint8_t>(r), &offset);
        EXPECT_EQ(answer, want < 0 ? WalkIndex::Answer::kAbsent : WalkIndex::Answer::kFound);
        if (want >= 0) {
          EXPECT_EQ(offset, static_cast<uint64_t>(want));
        }
      }
      EXPECT_TRUE(index.holds(start->offset, start->c, start->h, kN));
      EXPECT_FALSE(index.holds(start->offset, start->c, start->h, kN + 1));
      for (const uint64_t other : {start->offset + 1, start->offset - 1}) {
        bool listed = false;
        for (const WalkIndex::Start& s : c.layout.starts) {
          listed = listed || (s.offset == other && s.c == start->c && s.h == start->h);
        }
        uint64_t offset = 0;
        EXPECT_EQ(
            index.find(other, start->c, start->h, 1, &offset) != WalkIndex::Answer::kNotIndexed,
            listed)
            << other;
        EXPECT_EQ(index.holds(other, start->c, start->h, kN), listed) << other;
      }
    }
    EXPECT_EQ(index.getRecordsRead(), c.recordsRead);
    if (c.walkSteps >= 0) {
      EXPECT_EQ(index.getWalkSteps(), static_cast<uint64_t>(c.walkSteps));
    }
    // What it keeps: what an index of the same starts that finds nothing keeps, and an offset
    // for each sector a walk finds beside its first.
    MemoryByteSource none(Bytes{});
    WalkIndex empty;
    empty.build(&none, c.layout.starts, kN);
    EXPECT_EQ(index.getMemoryBytes(), empty.getMemoryBytes() + beyondFirst * sizeof(uint64_t));
  }
}

}  // namespace
}  // namespace d88extract::test
