#include "substitution_builder.h"

#include <stdexcept>

namespace layout_fixture {

using fixture::Writer;

namespace {

std::vector<std::uint16_t> firstsOf(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& p) {
  std::vector<std::uint16_t> glyphs;
  for (const auto& [glyph, substitute] : p) glyphs.push_back(glyph);
  return glyphs;
}

std::uint16_t offsetFrom(std::size_t to) {
  if (to > 0xFFFF) throw std::length_error("an Offset16 does not reach");
  return static_cast<std::uint16_t>(to);
}

}  // namespace

Bytes singleSubst1(const std::vector<std::uint16_t>& glyphs, std::int16_t delta,
                   bool rangeCoverage) {
  Writer w;
  w.u16(1).u16(6).s16(delta);
  w.raw(coverageOf(glyphs, rangeCoverage));
  return w.bytes;
}

Bytes singleSubst2(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& substitutes,
                   std::size_t dropped) {
  const std::size_t count = substitutes.size() - dropped;
  Writer w;
  w.u16(2).u16(offsetFrom(6 + 2 * count)).u16(static_cast<unsigned>(count));
  for (std::size_t i = 0; i < count; ++i) w.u16(substitutes[i].second);
  w.raw(coverage1(firstsOf(substitutes)));
  return w.bytes;
}

Bytes alternateSubst(const std::vector<AlternateSet>& sets) {
  Writer w;
  w.u16(1).u16(0).u16(static_cast<unsigned>(sets.size()));
  w.zeros(2 * sets.size());
  putU16(w.bytes, 2, offsetFrom(w.bytes.size()));
  std::vector<std::uint16_t> glyphs;
  for (const AlternateSet& set : sets) glyphs.push_back(set.glyph);
  w.raw(coverage1(glyphs));
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (sets[i].missing) continue;
    putU16(w.bytes, 6 + 2 * i, offsetFrom(w.bytes.size()));
    w.u16(static_cast<unsigned>(sets[i].alternates.size()));
    for (const std::uint16_t alternate : sets[i].alternates) w.u16(alternate);
  }
  return w.bytes;
}

}  // namespace layout_fixture
