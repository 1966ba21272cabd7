#ifndef D88EXTRACT_IMAGE_TWO_ENDED_H_
#define D88EXTRACT_IMAGE_TWO_ENDED_H_

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace d88extract {

// A sequence that grows at both ends in amortized constant time a value: a vector with room
// kept in front. T must be cheap to copy and default-construct.
template <typename T>
class TwoEnded {
 public:
  using const_iterator = typename std::vector<T>::const_iterator;

  std::size_t size() const { return items.size() - head; }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return items[head + i]; }
  const T& operator[](std::size_t i) const { return items[head + i]; }
  const T& front() const { return items[head]; }
  const T& back() const { return items.back(); }
  T& back() { return items.back(); }
  const_iterator begin() const { return items.begin() + static_cast<std::ptrdiff_t>(head); }
  const_iterator end() const { return items.end(); }

  void push_back(const T& value) { items.push_back(value); }
  // Puts the values of [first, last) after the present ones, in their order.
  template <typename It>
  void append(It first, It last) {
    items.insert(items.end(), first, last);
  }
  // Puts the values of [first, last) before the present ones, in their order.
  template <typename It>
  void prepend(It first, It last) {
    const std::size_t count = static_cast<std::size_t>(std::distance(first, last));
    if (head < count) makeRoom(count);
    head -= count;
    std::copy(first, last, items.begin() + static_cast<std::ptrdiff_t>(head));
  }
  void clear() {
    std::vector<T>().swap(items);
    head = 0;
  }
  // The bytes held, room included.
  std::size_t bytes() const { return items.capacity() * sizeof(T); }

 private:
  // Moves the values back so that at least `count` fit in front, and a quarter as many as
  // there are: each value is moved a few times at most, as the front grows.
  void makeRoom(std::size_t count) {
    const std::size_t room = std::max(count, size() / kRoomDivisor + kLeastRoom);
    std::vector<T> grown(room + size());
    std::copy(begin(), end(), grown.begin() + static_cast<std::ptrdiff_t>(room));
    items.swap(grown);
    head = room;
  }

  static constexpr std::size_t kRoomDivisor = 4;
  static constexpr std::size_t kLeastRoom = 4;

  std::vector<T> items;
  std::size_t head = 0;
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_TWO_ENDED_H_
