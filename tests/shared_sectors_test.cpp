// The bytes of the image a file's read takes, which files of a run share them, and the disks of
// an image that are one disk.

#include "core/shared_sectors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/extent.h"
#include "image/d88_image_probe.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/open_image.h"

namespace d88extract::test {
namespace {

using SharedSectorsTest = InProcessTest;

// Where track index 2 starts in a tool-layout disk: the header, then tracks 0 and 1 of five
// records each.
constexpr uint32_t kTrack2 = kDiskHeaderSize + 2 * kSectorsPerTrack * (kSectorHeaderSize + 1024);

FileExtent from(int32_t track, int32_t r) { return {track, track / 2, track % 2, r, 3, 0, 0}; }

TEST_F(SharedSectorsTest, AFileClaimsWhatItReadsAndAnotherThatReadsAByteOfItIsRefused) {
  // Track 3 starts inside track 2's first record, 512 bytes into its data, with a record of
  // its own sector 1 there: a read of both tracks takes those bytes twice.
  Disk disk = toolDisk({}, 5);
  const Bytes inner = encodeRecords({sectorRecord(1, 1, 1, 3, 1, Bytes(1024, 0x33))});
  std::copy(inner.begin(), inner.begin() + kSectorHeaderSize, disk.tracks[2][0].data.begin() + 512);
  disk.trackOffsetOverrides[3] = kTrack2 + kSectorHeaderSize + 512;
  OpenImage image({disk});
  struct Step {
    const char* what;
    FileExtent extent;
    int32_t readBytes;
    SectorClaims::Claim claim;
    const char* holder;  // for kShared
  };
  // Each file that is free is taken, in order.
  const std::vector<Step> steps = {
      {"A: track 2 sectors 2 and 3", from(2, 2), 2 * 1024, SectorClaims::Claim::kFree, ""},
      {"B: track 2 sector 4, its first byte", from(2, 4), 1, SectorClaims::Claim::kFree, ""},
      {"C: sector 3's last step, partial", from(2, 3), 1024, SectorClaims::Claim::kShared, "A"},
      {"D: sector 4's second byte", from(2, 4), 2, SectorClaims::Claim::kShared, "B"},
      {"E: sector 1 and the start of sector 2", from(2, 1), 1025, SectorClaims::Claim::kShared,
       "A"},
      {"F: sector 1 alone, beside A", from(2, 1), 1024, SectorClaims::Claim::kFree, ""},
      // Into F's bytes and A's: the claim that starts last before the read's end is named.
      {"G: track 3, inside sector 1", from(3, 1), 1024, SectorClaims::Claim::kShared, "A"},
      {"H: track 4, past all", from(4, 1), 5 * 1024, SectorClaims::Claim::kFree, ""},
      {"I: nothing read", from(2, 1), 0, SectorClaims::Claim::kFree, ""},
  };
  SectorClaims claims;
  for (const Step& step : steps) {
    ReadPlaces places;
    FileOwner holder;
    const SectorClaims::Claim claim =
        claims.look(image.reader, step.extent, step.readBytes, &places, &holder);
    EXPECT_EQ(claim, step.claim) << step.what;
    if (claim == SectorClaims::Claim::kShared) {
      EXPECT_EQ(holder.name, step.holder) << step.what;
      EXPECT_EQ(holder.disk, 0) << step.what;
    }
    if (claim == SectorClaims::Claim::kFree) {
      claims.take(places, FileOwner{0, std::string(1, step.what[0])});
    }
  }
  // Track 2 into track 3 reads track 3's sector 1 inside track 2's sector 1: the read takes
  // those bytes twice itself. Up to the step before, it does not.
  SectorClaims fresh;
  ReadPlaces places;
  FileOwner holder;
  EXPECT_EQ(fresh.look(image.reader, from(2, 1), 6 * 1024, &places, &holder),
            SectorClaims::Claim::kRepeated);
  EXPECT_EQ(fresh.look(image.reader, from(2, 1), 5 * 1024, &places, &holder),
            SectorClaims::Claim::kFree);
  EXPECT_EQ(places.ranges.size(), 5u);
  // Forgotten, every claim is free again.
  claims.clear();
  EXPECT_EQ(claims.look(image.reader, from(2, 2), 1024, &places, &holder),
            SectorClaims::Claim::kFree);
}

TEST_F(SharedSectorsTest, AReadIsJudgedBeforeItIsReadAtTheFirstStepThatDecides) {
  // Track 2's sector 2 holds 512 bytes: a read from sector 1 ends after it, sector 1 read.
  Disk disk = toolDisk({}, 5);
  disk.tracks[2][1].data.resize(512);
  OpenImage image({disk});
  SectorClaims claims;
  ReadPlaces places;
  FileOwner holder;
  int32_t judged = 0;
  ASSERT_EQ(claims.lookAhead(image.reader, from(2, 3), 1024, &places, &holder, &judged),
            SectorClaims::Claim::kFree);
  EXPECT_EQ(judged, 1024);
  claims.take(places, FileOwner{0, "A"});
  struct Case {
    const char* what;
    FileExtent extent;
    int32_t wanted;
    SectorClaims::Claim claim;
    int32_t judged;
    std::size_t steps;  // the places found, the step judged the last
  };
  const std::vector<Case> cases = {
      // Judged at A's sector: the read needs to go no further than its step.
      {"from sector 3", from(2, 3), 5 * 1024, SectorClaims::Claim::kShared, 1024, 1},
      // Sector 2's step, 1024 bytes from its data, reaches into sector 3's: judged there.
      {"from sector 1", from(2, 1), 4 * 1024 + 10, SectorClaims::Claim::kShared, 2 * 1024, 2},
      // Sector 4 on: never A's, every step walked; the last track (4) ends the walk.
      {"from sector 4", from(2, 4), 20 * 1024, SectorClaims::Claim::kFree, 20 * 1024, 12},
      {"partial last step", from(3, 1), 1500, SectorClaims::Claim::kFree, 1500, 2},
      // Track 5 is not there: nothing to walk.
      {"no track", from(5, 1), 1024, SectorClaims::Claim::kFree, 1024, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(claims.lookAhead(image.reader, c.extent, c.wanted, &places, &holder, &judged),
              c.claim)
        << c.what;
    EXPECT_EQ(judged, c.judged) << c.what;
    EXPECT_EQ(places.ranges.size(), c.steps) << c.what;
    if (c.claim == SectorClaims::Claim::kShared) {
      EXPECT_EQ(holder.name, "A") << c.what;
    }
  }
  // From sector 1 the read itself ends at sector 2 (1024 bytes got, fewer than judged): what
  // it got is free, its one place kept, and claimed.
  ASSERT_EQ(claims.lookAhead(image.reader, from(2, 1), 5 * 1024, &places, &holder, &judged),
            SectorClaims::Claim::kShared);
  SectorClaims::keepRead(&places, 1024);
  ASSERT_EQ(places.ranges.size(), 1u);
  EXPECT_EQ(places.ranges[0].second - places.ranges[0].first, 1024u);
  claims.take(places, FileOwner{0, "B"});
  EXPECT_EQ(claims.lookAhead(image.reader, from(2, 1), 1, &places, &holder, &judged),
            SectorClaims::Claim::kShared);
  EXPECT_EQ(holder.name, "B");
  // Cut inside a step, the last range keeps what was read of it; cut to 0, none is left.
  ASSERT_EQ(claims.lookAhead(image.reader, from(3, 1), 3 * 1024, &places, &holder, &judged),
            SectorClaims::Claim::kFree);
  SectorClaims::keepRead(&places, 1024 + 100);
  ASSERT_EQ(places.ranges.size(), 2u);
  EXPECT_EQ(places.ranges[1].second - places.ranges[1].first, 100u);
  SectorClaims::keepRead(&places, 0);
  EXPECT_TRUE(places.ranges.empty());
}

// What one lookAhead returned, every output of it.
struct Judged {
  SectorClaims::Claim claim = SectorClaims::Claim::kFree;
  std::string holder;  // name and disk, as the caller's holder held them after the call
  int32_t judged = 0;
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  bool operator==(const Judged& other) const {
    return claim == other.claim && holder == other.holder && judged == other.judged &&
           ranges == other.ranges;
  }
};

// Judges extent for wanted bytes, its outputs filled with other values before the call.
Judged judge(SectorClaims* claims, D88Image* reader, const FileExtent& extent, int32_t wanted) {
  ReadPlaces places;
  places.ranges.assign(3, {7, 9});
  FileOwner holder{99, "before"};
  Judged out;
  out.judged = -5;
  out.claim = claims->lookAhead(*reader, extent, wanted, &places, &holder, &out.judged);
  out.holder = holder.name + "@" + std::to_string(holder.disk);
  out.ranges = places.ranges;
  return out;
}

TEST_F(SharedSectorsTest, OneEntryJudgedOverAndOverIsWalkedOnceUntilAClaimChanges) {
  // Two disks of five tracks: an entry of all 25 sectors from track 0 sector 1, on disk 0
  // judged at its last step, which A takes; on disk 1 free.
  constexpr int32_t kAll = 25 * 1024;
  constexpr int kCopies = 40;
  OpenImage image({toolDisk({}, 5), toolDisk({}, 5)});
  D88Image& reader = image.reader;
  // plain judges each call afresh (a new SectorClaims with the same claims): what a walk finds.
  SectorClaims claims;
  ReadPlaces placesA;
  ReadPlaces placesB;
  FileOwner holder;
  int32_t judged = 0;
  ASSERT_EQ(claims.lookAhead(reader, from(4, 5), 1024, &placesA, &holder, &judged),
            SectorClaims::Claim::kFree);
  ASSERT_EQ(claims.lookAhead(reader, from(2, 1), 1024, &placesB, &holder, &judged),
            SectorClaims::Claim::kFree);
  claims.take(placesA, FileOwner{0, "A"});
  const auto plain = [&](const std::vector<ReadPlaces>& taken, const FileExtent& extent,
                         int32_t wanted) {
    SectorClaims fresh;
    const char* names[] = {"A", "B"};
    for (std::size_t i = 0; i < taken.size(); ++i) fresh.take(taken[i], FileOwner{0, names[i]});
    return judge(&fresh, &reader, extent, wanted);
  };
  const Judged walked = plain({placesA}, from(0, 1), kAll);
  ASSERT_EQ(walked.claim, SectorClaims::Claim::kShared);
  EXPECT_EQ(walked.holder, "A@0");
  EXPECT_EQ(walked.judged, kAll);
  EXPECT_EQ(walked.ranges.size(), 25u);
  // A walk asks where each of its 25 steps is.
  uint64_t before = D88ImageProbe::placesAsked(reader);
  EXPECT_EQ(plain({placesA}, from(0, 1), kAll), walked);
  const uint64_t oneWalk = D88ImageProbe::placesAsked(reader) - before;
  ASSERT_EQ(oneWalk, 25u);

  // The copies of one entry cost one walk, and each gets what the walk found.
  before = D88ImageProbe::placesAsked(reader);
  for (int i = 0; i < kCopies; ++i) {
    EXPECT_EQ(judge(&claims, &reader, from(0, 1), kAll), walked) << i;
  }
  EXPECT_EQ(D88ImageProbe::placesAsked(reader) - before, oneWalk);
  // Another length from the same sector is another judgement.
  EXPECT_EQ(judge(&claims, &reader, from(0, 1), kAll - 1024),
            plain({placesA}, from(0, 1), kAll - 1024));
  EXPECT_EQ(judge(&claims, &reader, from(0, 1), kAll), walked);

  // On another disk the same entry reads other bytes: free there, and then back on disk 0.
  ASSERT_TRUE(reader.selectDisk(1));
  reader.setSectorRange(1, kSectorsPerTrack);
  const Judged onDisk1 = plain({placesA}, from(0, 1), kAll);
  ASSERT_EQ(onDisk1.claim, SectorClaims::Claim::kFree);
  EXPECT_EQ(judge(&claims, &reader, from(0, 1), kAll), onDisk1);
  ASSERT_TRUE(reader.selectDisk(0));
  reader.setSectorRange(1, kSectorsPerTrack);
  EXPECT_EQ(judge(&claims, &reader, from(0, 1), kAll), walked);

  // B takes track 2 sector 1: the entry is now judged there, at its 11th step, as B's.
  claims.take(placesB, FileOwner{0, "B"});
  const Judged afterB = judge(&claims, &reader, from(0, 1), kAll);
  EXPECT_EQ(afterB, plain({placesA, placesB}, from(0, 1), kAll));
  EXPECT_EQ(afterB.holder, "B@0");
  EXPECT_EQ(afterB.judged, 11 * 1024);
  // Forgotten, the claims leave the entry free.
  claims.clear();
  EXPECT_EQ(judge(&claims, &reader, from(0, 1), kAll), plain({}, from(0, 1), kAll));
}

// The disks the reader finds in bytes, each told as the earlier disk it is, or -1.
std::vector<int32_t> seenDisks(const Bytes& bytes) {
  OpenImage image(bytes);
  SectorClaims claims;
  std::vector<int32_t> seen;
  for (int32_t disk = 0; disk < image.reader.getDiskCount(); ++disk) {
    EXPECT_TRUE(image.reader.selectDisk(disk)) << disk;
    int32_t earlier = -1;
    seen.push_back(claims.isSeenDisk(image.reader, disk, &earlier) ? earlier : -1);
  }
  return seen;
}

TEST_F(SharedSectorsTest, DisksAreOneWhenEveryTrackStartsAtTheSamePlace) {
  // Disk 1's size wraps round to disk 0's start: the reader finds disks 0 and 1 by turns, 64
  // in all, each the same tracks as the disk two before.
  const Disk first = toolDisk({}, 4);
  const Bytes looping = loopingImage(first, toolDisk({}, 3));
  std::vector<int32_t> expected = {-1, -1};
  for (int32_t disk = 2; disk < 64; ++disk) expected.push_back(disk % 2);
  EXPECT_EQ(seenDisks(looping), expected);
  // Disks side by side are never one; nor are disks with no usable track, wherever they lie.
  EXPECT_EQ(seenDisks(buildImage({first, first, toolDisk({}, 4)})),
            (std::vector<int32_t>{-1, -1, -1}));
  Disk bare;
  bare.name = "BARE";
  EXPECT_EQ(seenDisks(loopingImage(bare, bare)), std::vector<int32_t>(64, -1));
}

}  // namespace
}  // namespace d88extract::test
