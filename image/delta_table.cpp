#include "image/delta_table.h"

#include <algorithm>
#include <iterator>

namespace d88extract {

void DeltaTable::grow(uint32_t to) {
  std::unique_ptr<int64_t[]> oldKeys = std::move(moreKeys);
  std::unique_ptr<uint32_t[]> oldValues = std::move(moreValues);
  const uint32_t oldSlots = slots;
  // A slot's key is read only when its value is not kNone.
  moreKeys.reset(new int64_t[to]);
  moreValues.reset(new uint32_t[to]);
  for (uint32_t i = 0; i < to; ++i) moreValues[i] = kNone;
  slots = to;
  if (oldSlots == 0) {
    for (uint32_t i = 0; i < used; ++i) {
      const std::size_t at = slotOf(keys[i]);
      moreKeys[at] = keys[i];
      moreValues[at] = values[i];
    }
    return;
  }
  for (uint32_t i = 0; i < oldSlots; ++i) {
    if (oldValues[i] == kNone) continue;
    const std::size_t at = slotOf(oldKeys[i]);
    moreKeys[at] = oldKeys[i];
    moreValues[at] = oldValues[i];
  }
}

uint32_t DeltaTable::replace(int64_t key, uint32_t value) {
  if (slots == 0) {
    for (uint32_t i = 0; i < used; ++i) {
      if (keys[i] == key) {
        const uint32_t old = values[i];
        values[i] = value;
        return old;
      }
    }
    if (used < kInPlace) {
      keys[used] = key;
      values[used++] = value;
      return kNone;
    }
    grow(kFirstSlots);
  }
  std::size_t at = slotOf(key);
  const uint32_t old = moreValues[at];
  if (old == kNone) {
    if (2 * (static_cast<std::size_t>(used) + 1) > slots) {
      grow(2 * slots);
      at = slotOf(key);
    }
    ++used;
    moreKeys[at] = key;
  }
  moreValues[at] = value;
  return old;
}

void DeltaTable::erase(int64_t key) {
  if (slots == 0) {
    for (uint32_t i = 0; i < used; ++i) {
      if (keys[i] == key) {
        keys[i] = keys[used - 1];
        values[i] = values[--used];
        return;
      }
    }
    return;
  }
  const std::size_t mask = slots - 1;
  std::size_t hole = slotOf(key);
  if (moreValues[hole] == kNone) return;
  --used;
  // Each key after the hole, up to an empty slot, moves back into it when the hole lies on its
  // probe from its home: no key then lies past an empty slot from its home.
  for (std::size_t at = (hole + 1) & mask; moreValues[at] != kNone; at = (at + 1) & mask) {
    const std::size_t from = home(moreKeys[at]);
    if (((at - from) & mask) >= ((at - hole) & mask)) {
      moreKeys[hole] = moreKeys[at];
      moreValues[hole] = moreValues[at];
      hole = at;
    }
  }
  moreValues[hole] = kNone;
}

DeltaTable& DeltaTable::operator=(DeltaTable&& other) noexcept {
  if (this == &other) return *this;
  std::copy(std::begin(other.keys), std::end(other.keys), std::begin(keys));
  std::copy(std::begin(other.values), std::end(other.values), std::begin(values));
  used = other.used;
  slots = other.slots;
  moreKeys = std::move(other.moreKeys);
  moreValues = std::move(other.moreValues);
  other.clear();
  return *this;
}

void DeltaTable::clear() {
  used = 0;
  slots = 0;
  moreKeys.reset();
  moreValues.reset();
}

}  // namespace d88extract
