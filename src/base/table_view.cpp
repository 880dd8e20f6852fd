#include "base/table_view.h"

#include <cstring>

namespace orvale {

bool TableView::u8(std::uint32_t offset, std::uint8_t& value) const {
  const unsigned char* at = span(offset, 1);
  if (at == nullptr) return false;
  value = at[0];
  return true;
}

bool TableView::u16(std::uint32_t offset, std::uint16_t& value) const {
  const unsigned char* at = span(offset, 2);
  if (at == nullptr) return false;
  value = static_cast<std::uint16_t>((at[0] << 8) | at[1]);
  return true;
}

bool TableView::s16(std::uint32_t offset, std::int16_t& value) const {
  std::uint16_t bits = 0;
  if (!u16(offset, bits)) return false;
  value = static_cast<std::int16_t>(bits);
  return true;
}

bool TableView::u24(std::uint32_t offset, std::uint32_t& value) const {
  const unsigned char* at = span(offset, 3);
  if (at == nullptr) return false;
  value = (std::uint32_t{at[0]} << 16) | (std::uint32_t{at[1]} << 8) | at[2];
  return true;
}

bool TableView::u32(std::uint32_t offset, std::uint32_t& value) const {
  const unsigned char* at = span(offset, 4);
  if (at == nullptr) return false;
  value = (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) |
          (std::uint32_t{at[2]} << 8) | at[3];
  return true;
}

bool TableView::bytes(std::uint32_t offset, std::uint32_t count, void* target) const {
  if (!holds(offset, count) || input_ == nullptr) return false;
  if (count == 0) return true;
  const unsigned char* at = span(offset, count);
  if (at != nullptr) {
    std::memcpy(target, at, count);
    return true;
  }
  // More than the buffer holds at once: read it through the stream.
  seekTo(input_, start_ + offset);
  return readBytes(input_, target, count) == count;
}

bool TableView::part(std::uint32_t offset, TableView& part) const {
  if (offset > length_) {
    part = TableView();
    return false;
  }
  part = TableView(input_, start_ + offset, length_ - offset);
  return true;
}

bool TableView::part(std::uint32_t offset, std::uint32_t count, TableView& part) const {
  if (!holds(offset, count)) {
    part = TableView();
    return false;
  }
  part = TableView(input_, start_ + offset, count);
  return true;
}

}  // namespace orvale
