// A sequence with a gap at the place of the last edit: inserts and erases near it cost
// O(1) plus one move of the elements between the previous and the new place of edit.
// Elements are trivially copyable (a queue's entry handles). Indexes run from 0 to Size()
// (excluded; Insert also takes Size()); the gap always lies within the capacity.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace rt {

template <typename T>
class GapBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  std::size_t Size() const { return capacity_ - (gapEnd_ - gapStart_); }
  std::size_t Capacity() const { return capacity_; }

  T& operator[](std::size_t index) { return data_[Physical(index)]; }
  const T& operator[](std::size_t index) const { return data_[Physical(index)]; }

  void Insert(std::size_t index, T value) {
    assert(index <= Size());
    if (gapStart_ == gapEnd_) Grow();
    MoveGap(index);
    data_[gapStart_++] = value;
  }

  void Erase(std::size_t index) {
    assert(index < Size());
    MoveGap(index);
    ++gapEnd_;
  }

  void Clear() {
    gapStart_ = 0;
    gapEnd_ = capacity_;
  }

  // Gives the memory back.
  void Release() {
    data_.reset();
    capacity_ = gapStart_ = gapEnd_ = 0;
  }

 private:
  std::size_t Physical(std::size_t index) const {
    assert(index < Size());
    return index < gapStart_ ? index : index + (gapEnd_ - gapStart_);
  }

  void MoveGap(std::size_t index) {
    assert(gapStart_ <= gapEnd_ && gapEnd_ <= capacity_);
    if (index < gapStart_) {
      const std::size_t count = gapStart_ - index;
      std::memmove(&data_[gapEnd_ - count], &data_[index], count * sizeof(T));
      gapStart_ -= count;
      gapEnd_ -= count;
    } else if (index > gapStart_) {
      const std::size_t count = index - gapStart_;
      std::memmove(&data_[gapStart_], &data_[gapEnd_], count * sizeof(T));
      gapStart_ += count;
      gapEnd_ += count;
    }
  }

  void Grow() {
    const std::size_t capacity = std::max<std::size_t>(16, capacity_ + capacity_ / 2);
    std::unique_ptr<T[]> data(new T[capacity]);
    const std::size_t tail = capacity_ - gapEnd_;
    if (gapStart_ != 0) std::memcpy(&data[0], &data_[0], gapStart_ * sizeof(T));
    if (tail != 0) std::memcpy(&data[capacity - tail], &data_[gapEnd_], tail * sizeof(T));
    data_ = std::move(data);
    gapEnd_ = capacity - tail;
    capacity_ = capacity;
  }

  std::unique_ptr<T[]> data_;
  std::size_t capacity_ = 0;
  std::size_t gapStart_ = 0;
  std::size_t gapEnd_ = 0;
};

}  // namespace rt
