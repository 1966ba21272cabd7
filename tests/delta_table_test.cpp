// DeltaTable against a std::map kept beside it: keys held in place and in its table, the table
// grown, keys erased in every order so that the keys after them move back, keys far apart and
// near one another, negative ones, and its bytes.

#include "image/delta_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace d88extract {
namespace {

// Checks that the table holds exactly what the map does.
void expectSame(const DeltaTable& table, const std::map<int64_t, uint32_t>& model,
                const std::vector<int64_t>& keys) {
  ASSERT_EQ(table.size(), model.size());
  for (const int64_t key : keys) {
    const auto at = model.find(key);
    ASSERT_EQ(table.find(key), at == model.end() ? DeltaTable::kNone : at->second) << key;
  }
  std::set<int64_t> visited;
  table.forEach([&visited](int64_t key) { EXPECT_TRUE(visited.insert(key).second) << key; });
  std::set<int64_t> held;
  for (const auto& entry : model) held.insert(entry.first);
  EXPECT_EQ(visited, held);
}

struct Case {
  std::string name;
  std::vector<int64_t> keys;  // the keys set, then erased, in a shuffled order
};

std::vector<Case> cases() {
  std::vector<Case> all;
  all.push_back({"none", {}});
  all.push_back({"in place only", {7, -3, 0, 65534}});
  all.push_back({"one past in place", {7, -3, 0, 65534, 9}});
  Case near{"near one another, round the table many times", {}};
  for (int64_t k = -1500; k < 1500; ++k) near.keys.push_back(k);
  all.push_back(near);
  Case far{"far apart and at the ends of their range", {}};
  for (int64_t k = 0; k < 600; ++k) {
    far.keys.push_back(k << 40);
    far.keys.push_back(-(k << 33) - 1);
  }
  far.keys.push_back(INT64_MAX);
  far.keys.push_back(INT64_MIN);
  all.push_back(far);
  return all;
}

TEST(DeltaTableTest, HoldsWhatAMapHoldsThroughSetsReplacesAndErases) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    for (unsigned seed = 1; seed <= 3; ++seed) {
      std::mt19937 random(seed);
      std::vector<int64_t> order = c.keys;
      std::shuffle(order.begin(), order.end(), random);
      // Keys asked for beside those held: each one's neighbours.
      std::vector<int64_t> asked = c.keys;
      for (const int64_t key : c.keys) {
        if (key != INT64_MAX) asked.push_back(key + 1);
      }
      DeltaTable table;
      std::map<int64_t, uint32_t> model;
      std::size_t most = 0;
      uint32_t value = 0;
      for (std::size_t i = 0; i < order.size(); ++i) {
        const int64_t key = order[i];
        const auto at = model.find(key);
        const uint32_t before = at == model.end() ? DeltaTable::kNone : at->second;
        ASSERT_EQ(table.replace(key, value), before) << key;
        model[key] = value++;
        // Every third key set again at once: its value replaced, not added.
        if (i % 3 == 0) {
          ASSERT_EQ(table.replace(key, value), model[key]) << key;
          model[key] = value++;
        }
        most = std::max(most, model.size());
        // The table, once made, has at least twice the slots of the keys it holds (probes stay
        // short) and at most twice the keys it held when it doubled.
        const std::size_t slotBytes = sizeof(int64_t) + sizeof(uint32_t);
        if (table.heapBytes() > 0) {
          EXPECT_GE(table.heapBytes(), 2 * model.size() * slotBytes);
        }
        EXPECT_LE(table.heapBytes(), 4 * most * slotBytes);
        if (i % 97 == 0) expectSame(table, model, asked);
      }
      expectSame(table, model, asked);
      std::shuffle(order.begin(), order.end(), random);
      for (std::size_t i = 0; i < order.size(); ++i) {
        table.erase(order[i]);
        table.erase(order[i]);  // a key not held: nothing changes
        model.erase(order[i]);
        if (i % 97 == 0) expectSame(table, model, asked);
      }
      expectSame(table, model, asked);
      // Keys set again after all were erased.
      for (std::size_t i = 0; i < order.size() / 2; ++i) {
        ASSERT_EQ(table.replace(order[i], value), DeltaTable::kNone);
        model[order[i]] = value++;
      }
      expectSame(table, model, asked);
      // Moved, the keys go with it and the table moved from is empty, and usable.
      DeltaTable moved(std::move(table));
      expectSame(moved, model, asked);
      expectSame(table, {}, asked);  // NOLINT(bugprone-use-after-move): it is left empty
      EXPECT_EQ(table.heapBytes(), 0u);
      table = std::move(moved);
      expectSame(table, model, asked);
      expectSame(moved, {}, asked);  // NOLINT(bugprone-use-after-move)
      ASSERT_EQ(moved.replace(1, 1), DeltaTable::kNone);
      EXPECT_EQ(moved.find(1), 1u);
      table.clear();
      model.clear();
      expectSame(table, model, asked);
      EXPECT_EQ(table.heapBytes(), 0u);
    }
  }
}

}  // namespace
}  // namespace d88extract
