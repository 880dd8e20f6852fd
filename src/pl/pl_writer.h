// PL text assembled in memory and written in large pieces: the character and kerning lines are
// most of a PL file, and piecewise stream calls would cost more than the conversion itself.
// What is assembled reaches the stream on flush() or when the writer goes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "pl/pl_text.h"

namespace orvale {

// Room for realText's longest result: a sign, 308 integer digits, the point, 7 decimals, NUL.
constexpr std::size_t kRealTextSize = 320;

// Fills text with the value as "%.7f" writes it (seven decimals, correctly rounded, a minus sign
// also for a negative zero); returns the length.
std::size_t realText(double value, char* text);

class PlWriter {
 public:
  explicit PlWriter(std::FILE* stream) : stream_(stream) {}
  PlWriter(const PlWriter&) = delete;
  PlWriter& operator=(const PlWriter&) = delete;
  ~PlWriter() { flush(); }

  PlWriter& text(std::string_view piece) {
    if (piece.size() > kShortPiece || piece.size() > kCapacity - length_) return longText(piece);
    std::memcpy(buffer_ + length_, piece.data(), piece.size());
    length_ += piece.size();
    return *this;
  }
  // The value as "%.7f" writes it: seven decimals, correctly rounded.
  PlWriter& real(double value);
  // The PL notation of a character code, as charCodeText gives it.
  PlWriter& code(int code) {
    if (kCapacity - length_ < kCodeRoom) flush();
    length_ += charCodeText(code, buffer_ + length_);
    return *this;
  }
  // Room for count bytes (at most kLineRoom) to be written at the pointer, then committed.
  static constexpr std::size_t kLineRoom = 128;
  char* room(std::size_t count) {
    if (kCapacity - length_ < count) flush();
    return buffer_ + length_;
  }
  void commit(std::size_t count) { length_ += count; }
  // Writes what has been assembled.
  void flush();

 private:
  PlWriter& longText(std::string_view piece);

  static constexpr std::size_t kCapacity = 4096;
  static constexpr std::size_t kCodeRoom = 5;     // the longest notation and its NUL
  static constexpr std::size_t kShortPiece = 64;  // longer pieces take the slower road
  std::FILE* stream_;
  char buffer_[kCapacity];
  std::size_t length_ = 0;
};

}  // namespace orvale
