// Splits a fuzzer's input into the values a target needs; past the end every
// value is zero or empty, so any input is a valid run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool flag() { return byte() & 1; }
  // A small signed number in [-4, 251], enough to reach past the texts' ends.
  int number() { return static_cast<int>(byte()) - 4; }
  // A text of up to `max` bytes, its length taken from the input first.
  std::string text(std::size_t max) {
    std::size_t length = byte() % (max + 1);
    std::string out;
    while (length-- > 0 && pos_ < size_) out += static_cast<char>(data_[pos_++]);
    return out;
  }
  // Everything not taken yet.
  std::string rest() {
    std::string out(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace fuzzing
