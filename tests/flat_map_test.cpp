// FlatMap finds every key stored with its value and none other, through its growth and
// whatever the hash: one that spreads keys, and ones that put them all in one run of slots.

#include "core/flat_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace d88extract::test {
namespace {

struct MixedHash {
  uint64_t operator()(uint64_t key) const { return mixHash(key); }
};
struct OneSlotHash {  // every key in the same slot: found by probing alone
  uint64_t operator()(uint64_t) const { return 0; }
};
struct LastSlotHash {  // every key in the last slot: probing wraps round the array
  uint64_t operator()(uint64_t) const { return ~uint64_t{0}; }
};

// Stores keys (a stride apart, so that they are neither in order nor dense) up to count,
// checking after each insert the keys stored so far and some that are not.
template <typename Hash>
void checkMap(uint64_t count) {
  FlatMap<uint64_t, uint64_t, Hash> map;
  std::map<uint64_t, uint64_t> stored;
  constexpr uint64_t kStride = 0x10001;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t key = i * kStride;
    EXPECT_EQ(map.find(key), nullptr) << key;
    map.insert(key, ~key);
    stored[key] = ~key;
    ASSERT_EQ(map.size(), stored.size());
    // After each growth, and at the end, every key and the gaps between them.
    if ((i & (i + 1)) == 0 || i + 1 == count) {
      for (const auto& entry : stored) {
        const uint64_t* value = map.find(entry.first);
        ASSERT_NE(value, nullptr) << entry.first;
        EXPECT_EQ(*value, entry.second);
        EXPECT_EQ(map.find(entry.first + 1), nullptr) << entry.first + 1;
      }
    }
  }
}

TEST(FlatMapTest, FindsWhatWasStoredAcrossGrowth) { checkMap<MixedHash>(5000); }

TEST(FlatMapTest, FindsKeysThatAllHashAlike) {
  checkMap<OneSlotHash>(300);
  checkMap<LastSlotHash>(300);
}

TEST(FlatMapTest, AnEmptyMapFindsNothing) {
  FlatMap<uint64_t, uint64_t, MixedHash> map;
  EXPECT_EQ(map.find(0), nullptr);
  EXPECT_EQ(map.size(), 0u);
}

}  // namespace
}  // namespace d88extract::test
