#ifndef D88EXTRACT_CORE_FLAT_MAP_H_
#define D88EXTRACT_CORE_FLAT_MAP_H_

#include <cstddef>
#include <cstdint>
#include <vector>

// A map held in one array, for the caches of a disk's reads, which may take an entry for each
// of thousands of sectors: no allocation an entry. Open addressing with linear probing; the
// array doubles when three quarters full, so a look-up takes a few probes whatever the keys.
namespace d88extract {

// Hash gives a key's 64-bit hash, well mixed in its high bits (see mixHash); Key has ==.
template <typename Key, typename Value, typename Hash>
class FlatMap {
 public:
  // The value stored for key, or null. The pointer holds until the next insert.
  const Value* find(const Key& key) const {
    if (slots.empty()) return nullptr;
    const std::size_t mask = slots.size() - 1;
    for (std::size_t i = slotOf(key);; i = (i + 1) & mask) {
      const Slot& slot = slots[i];
      if (!slot.used) return nullptr;
      if (slot.key == key) return &slot.value;
    }
  }
  // Stores value for key, which must not be stored yet.
  void insert(const Key& key, const Value& value) {
    if ((count + 1) * kLoadDenominator > slots.size() * kLoadNumerator) grow();
    place(key, value);
    ++count;
  }
  std::size_t size() const { return count; }

 private:
  struct Slot {
    // Made with nothing in it: a key and value are set, and read, only in a slot used.
    Slot() {}  // not = default, which would zero the whole slot
    Key key;
    Value value;
    bool used = false;
  };
  static constexpr std::size_t kFirstSlots = 16;
  // At most three quarters of the slots used.
  static constexpr std::size_t kLoadNumerator = 3;
  static constexpr std::size_t kLoadDenominator = 4;
  static constexpr unsigned kHashBits = 64;

  // The high bits of the hash, which a multiplicative hash mixes best.
  std::size_t slotOf(const Key& key) const {
    return static_cast<std::size_t>(Hash()(key) >> shift);
  }
  void place(const Key& key, const Value& value) {
    const std::size_t mask = slots.size() - 1;
    std::size_t i = slotOf(key);
    while (slots[i].used) i = (i + 1) & mask;
    slots[i].key = key;
    slots[i].value = value;
    slots[i].used = true;
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots);
    slots.resize(old.empty() ? kFirstSlots : old.size() * 2);
    shift = kHashBits;
    for (std::size_t size = slots.size(); size > 1; size >>= 1) --shift;
    for (const Slot& slot : old) {
      if (slot.used) place(slot.key, slot.value);
    }
  }

  std::vector<Slot> slots;     // a power of two of them, or none
  unsigned shift = kHashBits;  // kHashBits less log2 of the slots
  std::size_t count = 0;
};

// Mixes a 64-bit value so that its high bits depend on all of its bits: a multiplication by
// 2^64 / the golden ratio, after folding the high half into the low.
inline uint64_t mixHash(uint64_t value) {
  constexpr uint64_t kGolden = 0x9E3779B97F4A7C15u;
  constexpr unsigned kHalf = 32;
  return (value ^ (value >> kHalf)) * kGolden;
}

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_FLAT_MAP_H_
