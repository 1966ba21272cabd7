#ifndef D88EXTRACT_IMAGE_DELTA_TABLE_H_
#define D88EXTRACT_IMAGE_DELTA_TABLE_H_

// Part of WalkIndex: a map from a walk's position difference (its delta) to a value, the
// first walk of a group at that delta.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace d88extract {

// Up to kInPlace keys are held in place, as most groups are of one walk or a few; more in an
// open-addressed table of a power of two slots, at most half of them used, probed one slot on
// at a time and emptied by moving the keys after a slot back into it: no allocation for a key,
// one for the table when it doubles.
class DeltaTable {
 public:
  static constexpr uint32_t kInPlace = 4;
  // Stands for no value: find returns it for a key not held, and replace never takes it.
  static constexpr uint32_t kNone = UINT32_MAX;

  DeltaTable() = default;
  DeltaTable(const DeltaTable&) = delete;
  DeltaTable& operator=(const DeltaTable&) = delete;
  // Takes what other holds; other is left empty.
  DeltaTable(DeltaTable&& other) noexcept { *this = std::move(other); }
  DeltaTable& operator=(DeltaTable&& other) noexcept;

  // The value of key, or kNone.
  uint32_t find(int64_t key) const {
    if (slots == 0) {
      for (uint32_t i = 0; i < used; ++i) {
        if (keys[i] == key) return values[i];
      }
      return kNone;
    }
    const std::size_t at = slotOf(key);
    return moreValues[at];
  }
  // Makes value the value of key; returns the value it had, or kNone. Requires value != kNone.
  uint32_t replace(int64_t key, uint32_t value);
  // Forgets key, if held.
  void erase(int64_t key);
  // Forgets all, and frees the table.
  void clear();
  std::size_t size() const { return used; }
  // Calls visit(key) for each key held.
  template <typename Visit>
  void forEach(Visit visit) const {
    if (slots == 0) {
      for (uint32_t i = 0; i < used; ++i) visit(keys[i]);
      return;
    }
    for (std::size_t i = 0; i < slots; ++i) {
      if (moreValues[i] != kNone) visit(moreKeys[i]);
    }
  }
  // The bytes it takes beside its own.
  std::size_t heapBytes() const {
    return static_cast<std::size_t>(slots) * (sizeof(int64_t) + sizeof(uint32_t));
  }

 private:
  // The table's slots, the first when it is made.
  static constexpr uint32_t kFirstSlots = 4 * kInPlace;

  // Fibonacci hashing: the top bits of the key times 2^64 over the golden ratio, which spreads
  // keys near one another, as a group's deltas are, over the whole table.
  static constexpr uint64_t kHashFactor = 0x9E3779B97F4A7C15u;

  static constexpr unsigned kWordBits = 64;

  // The top log2(slots) bits of the key's hash.
  std::size_t home(int64_t key) const {
    const unsigned shift = kWordBits - static_cast<unsigned>(__builtin_ctzll(slots));
    return static_cast<std::size_t>((static_cast<uint64_t>(key) * kHashFactor) >> shift);
  }
  // The slot that holds key, or the empty slot where its probe ends.
  std::size_t slotOf(int64_t key) const {
    const std::size_t mask = slots - 1;
    std::size_t at = home(key);
    while (moreValues[at] != kNone && moreKeys[at] != key) at = (at + 1) & mask;
    return at;
  }
  // Makes the table of `to` slots, a power of two, and moves every key into it.
  void grow(uint32_t to);

  int64_t keys[kInPlace] = {};
  uint32_t values[kInPlace] = {};
  uint32_t used = 0;  // the keys held, in place or in the table
  // The table, once it is made (slots > 0); an empty slot's value is kNone.
  uint32_t slots = 0;
  std::unique_ptr<int64_t[]> moreKeys;
  std::unique_ptr<uint32_t[]> moreValues;
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_DELTA_TABLE_H_
