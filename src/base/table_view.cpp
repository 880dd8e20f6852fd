#include "base/table_view.h"

#include <cstring>

namespace orvale {

bool TableView::u24(std::uint32_t offset, std::uint32_t& value) const {
  const unsigned char* at = span(offset, 3);
  if (at == nullptr) return false;
  value = (std::uint32_t{at[0]} << 16) | (std::uint32_t{at[1]} << 8) | at[2];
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
