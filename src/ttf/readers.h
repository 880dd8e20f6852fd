// The table readers of the table list, each a TableReader.
#pragma once

#include <cstdint>

#include "ttf/font_job.h"

namespace orvale {

std::int16_t readNameTable(std::uint32_t tableOffset, FontJob& job);
std::int16_t readHeadTable(std::uint32_t tableOffset, FontJob& job);
std::int16_t readHheaTable(std::uint32_t tableOffset, FontJob& job);
std::int16_t readOS2Table(std::uint32_t tableOffset, FontJob& job);
std::int16_t readPostTable(std::uint32_t tableOffset, FontJob& job);
std::int16_t readCmapTable(std::uint32_t tableOffset, FontJob& job);
std::int16_t readHmtxTable(std::uint32_t tableOffset, FontJob& job);
std::int16_t readLocaTable(std::uint32_t tableOffset, FontJob& job);
std::int16_t readGlyfTable(std::uint32_t tableOffset, FontJob& job);

// Whether a code below charCount is mapped to a glyph.
bool isMapped(const FontJob& job, int code);

}  // namespace orvale
