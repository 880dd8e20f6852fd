// A read-only window on one table of the font, or on a part of a table: every read takes an
// offset from the window's start and fails, reading nothing, when it would leave the window (or
// the file). The readers of structured tables (cmap subtables, post names, OpenType layout, CFF)
// read through views, so a wrong offset or count in a font can never take them elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/font_input.h"

namespace orvale {

class TableView {
 public:
  TableView() = default;  // the empty view
  TableView(FontInput* input, std::uint64_t start, std::uint32_t length)
      : input_(input), start_(start), length_(length) {}

  std::uint32_t length() const { return length_; }
  std::uint64_t start() const { return start_; }
  // Whether count bytes from offset lie within the view.
  bool holds(std::uint32_t offset, std::uint32_t count) const {
    return offset <= length_ && count <= length_ - offset;
  }

  // The count bytes from offset as a pointer into the input's buffer, good until the next read
  // of the input; nullptr when they leave the view or cannot be buffered at once.
  const unsigned char* span(std::uint32_t offset, std::uint32_t count) const {
    if (!holds(offset, count) || input_ == nullptr) return nullptr;
    const unsigned char* at = peekBuffered(input_, start_ + offset, count);
    return at != nullptr ? at : peekBytes(input_, start_ + offset, count);
  }

  bool u8(std::uint32_t offset, std::uint8_t& value) const {
    const unsigned char* at = span(offset, 1);
    if (at == nullptr) return false;
    value = at[0];
    return true;
  }
  bool u16(std::uint32_t offset, std::uint16_t& value) const {
    const unsigned char* at = span(offset, 2);
    if (at == nullptr) return false;
    value = static_cast<std::uint16_t>((at[0] << 8) | at[1]);
    return true;
  }
  bool s16(std::uint32_t offset, std::int16_t& value) const {
    std::uint16_t bits = 0;
    if (!u16(offset, bits)) return false;
    value = static_cast<std::int16_t>(bits);
    return true;
  }
  bool u24(std::uint32_t offset, std::uint32_t& value) const;
  bool u32(std::uint32_t offset, std::uint32_t& value) const {
    const unsigned char* at = span(offset, 4);
    if (at == nullptr) return false;
    value = (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
            (std::uint32_t{at[2]} << 8) | at[3];
    return true;
  }
  // Copies count bytes from offset into target.
  bool bytes(std::uint32_t offset, std::uint32_t count, void* target) const;
  // The part of the view from offset to its end, or of count bytes from offset; false, with
  // part left empty, when it does not fit.
  bool part(std::uint32_t offset, TableView& part) const;
  bool part(std::uint32_t offset, std::uint32_t count, TableView& part) const;

 private:
  FontInput* input_ = nullptr;
  std::uint64_t start_ = 0;
  std::uint32_t length_ = 0;
};

}  // namespace orvale
