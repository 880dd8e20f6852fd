#include "variation/item_variation_store.h"

namespace orvale {

// ItemVariationStore:
//   0  uint16    format = 1
//   2  Offset32  variationRegionListOffset (from the store)
//   6  uint16    itemVariationDataCount
//   8  Offset32  itemVariationDataOffsets[itemVariationDataCount] (from the store)
// VariationRegionList:
//   0  uint16    axisCount
//   2  uint16    regionCount
//   4  VariationRegion[regionCount]: per axis RegionAxisCoordinates, 6 bytes:
//        0 F2Dot14 startCoord, 2 F2Dot14 peakCoord, 4 F2Dot14 endCoord
bool readVariationStore(TableView table, std::uint32_t offset, VariationStore& store) {
  store = VariationStore{};
  std::uint16_t format = 0;
  std::uint32_t regionsOffset = 0;
  if (!table.part(offset, store.store) || !store.store.u16(0, format) || format != 1 ||
      !store.store.u32(2, regionsOffset) || !store.store.u16(6, store.dataCount) ||
      !store.store.holds(8, 4u * store.dataCount) ||
      !store.store.part(regionsOffset, store.regionList) ||
      !store.regionList.u16(0, store.regionAxisCount) ||
      !store.regionList.u16(2, store.regionCount) ||
      !store.regionList.holds(4, 6u * store.regionAxisCount * store.regionCount)) {
    store = VariationStore{};
    return false;
  }
  return true;
}

double tentScalar(std::int16_t start, std::int16_t peak, std::int16_t end,
                  std::int16_t coordinate) {
  if (peak == 0 || start > peak || peak > end || (start < 0 && end > 0)) return 1;
  if (coordinate == peak) return 1;
  if (coordinate <= start || coordinate >= end) return 0;
  if (coordinate < peak) return static_cast<double>(coordinate - start) / (peak - start);
  return static_cast<double>(end - coordinate) / (end - peak);
}

double regionScalar(const VariationStore& store, const Location& location, std::uint16_t region) {
  double scalar = 1;
  const std::uint32_t base = 4 + 6u * store.regionAxisCount * region;
  for (std::uint32_t axis = 0; axis < store.regionAxisCount && scalar != 0; ++axis) {
    std::int16_t start = 0;
    std::int16_t peak = 0;
    std::int16_t end = 0;
    store.regionList.s16(base + 6 * axis, start);
    store.regionList.s16(base + 6 * axis + 2, peak);
    store.regionList.s16(base + 6 * axis + 4, end);
    const std::int16_t coordinate =
        static_cast<int>(axis) < location.axisCount ? location.coordinates[axis] : 0;
    scalar *= tentScalar(start, peak, end, coordinate);
  }
  return scalar;
}

void computeRegionScalars(const VariationStore& store, const Location& location,
                          RegionScalars& scalars) {
  scalars.location = location;
  scalars.count = store.regionCount < kMaxRegions ? store.regionCount : kMaxRegions;
  for (int region = 0; region < scalars.count; ++region) {
    scalars.value[region] = regionScalar(store, location, static_cast<std::uint16_t>(region));
  }
}

double scalarOf(const VariationStore& store, const RegionScalars& scalars, std::uint16_t region) {
  if (region >= store.regionCount) return 0;
  return region < scalars.count ? scalars.value[region]
                                : regionScalar(store, scalars.location, region);
}

// ItemVariationData:
//   0  uint16  itemCount
//   2  uint16  wordDeltaCount: 0x8000 LONG_WORDS, 0x7FFF the count of wide deltas
//   4  uint16  regionIndexCount
//   6  uint16  regionIndexes[regionIndexCount]
//   then itemCount delta sets, each the wide deltas first (int16, or int32 with LONG_WORDS) and
//   then the narrow ones (int8, or int16 with LONG_WORDS), one per region index.
bool itemDelta(const VariationStore& store, const RegionScalars& scalars, std::uint16_t outer,
               std::uint16_t inner, double& delta) {
  delta = 0;
  if (outer == kNoVariationIndex && inner == kNoVariationIndex) return true;
  std::uint32_t dataOffset = 0;
  TableView data;
  std::uint16_t itemCount = 0;
  std::uint16_t wordField = 0;
  std::uint16_t regionIndexCount = 0;
  if (outer >= store.dataCount || !store.store.u32(8 + 4u * outer, dataOffset) ||
      !store.store.part(dataOffset, data) || !data.u16(0, itemCount) || !data.u16(2, wordField) ||
      !data.u16(4, regionIndexCount) || inner >= itemCount) {
    return false;
  }
  const bool longWords = (wordField & 0x8000) != 0;
  std::uint32_t wideCount = wordField & 0x7FFFu;
  if (wideCount > regionIndexCount) wideCount = regionIndexCount;
  const std::uint32_t wideSize = longWords ? 4 : 2;
  const std::uint32_t narrowSize = longWords ? 2 : 1;
  const std::uint32_t rowSize = wideCount * wideSize + (regionIndexCount - wideCount) * narrowSize;
  const std::uint32_t rows = 6 + 2u * regionIndexCount;
  const std::uint32_t row = rows + rowSize * inner;
  if (!data.holds(rows, rowSize * itemCount)) return false;
  // The region indexes and the rows up to the item's at once when the buffer holds them.
  const unsigned char* bytes = data.span(6, row + rowSize - 6);
  if (bytes != nullptr) {
    const unsigned char* value = bytes + (row - 6);
    for (std::uint32_t i = 0; i < regionIndexCount; ++i) {
      const auto region = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
      const std::uint32_t size = i < wideCount ? wideSize : narrowSize;
      std::int32_t number = 0;
      if (size == 4) {
        number = static_cast<std::int32_t>((std::uint32_t{value[0]} << 24) |
                                           (std::uint32_t{value[1]} << 16) |
                                           (std::uint32_t{value[2]} << 8) | value[3]);
      } else if (size == 2) {
        number = static_cast<std::int16_t>((value[0] << 8) | value[1]);
      } else {
        number = static_cast<std::int8_t>(value[0]);
      }
      value += size;
      if (number != 0 && region < store.regionCount) {
        delta += number * scalarOf(store, scalars, region);
      }
    }
    return true;
  }
  std::uint32_t at = row;
  for (std::uint32_t i = 0; i < regionIndexCount; ++i) {
    std::uint16_t region = 0;
    data.u16(6 + 2 * i, region);
    std::int32_t value = 0;
    const std::uint32_t size = i < wideCount ? wideSize : narrowSize;
    if (size == 4) {
      std::uint32_t bits = 0;
      data.u32(at, bits);
      value = static_cast<std::int32_t>(bits);
    } else if (size == 2) {
      std::int16_t bits = 0;
      data.s16(at, bits);
      value = bits;
    } else {
      std::uint8_t bits = 0;
      data.u8(at, bits);
      value = static_cast<std::int8_t>(bits);
    }
    at += size;
    if (value == 0 || region >= store.regionCount) continue;
    delta += value * scalarOf(store, scalars, region);
  }
  return true;
}

bool dataRegions(const VariationStore& store, std::uint16_t outer, std::uint16_t* regions,
                 int capacity, int& count) {
  count = 0;
  std::uint32_t dataOffset = 0;
  TableView data;
  std::uint16_t regionIndexCount = 0;
  if (outer >= store.dataCount || !store.store.u32(8 + 4u * outer, dataOffset) ||
      !store.store.part(dataOffset, data) || !data.u16(4, regionIndexCount) ||
      regionIndexCount > capacity || !data.holds(6, 2u * regionIndexCount)) {
    return false;
  }
  for (std::uint32_t i = 0; i < regionIndexCount; ++i) data.u16(6 + 2 * i, regions[i]);
  count = regionIndexCount;
  return true;
}

// DeltaSetIndexMap:
//   0  uint8   format: 0 or 1
//   1  uint8   entryFormat: 0x0F inner index bit count - 1, 0x30 entry size - 1 (bytes)
//   2  uint16  mapCount (format 0), or uint32 mapCount (format 1)
//   4 or 6     mapData[mapCount]: entries of that size, big-endian; an entry's low bits are the
//              inner index, the rest the outer one
bool readDeltaSetIndexMap(TableView table, std::uint32_t offset, DeltaSetIndexMap& map) {
  map = DeltaSetIndexMap{};
  if (offset == 0) return true;
  std::uint8_t format = 0;
  std::uint8_t entryFormat = 0;
  TableView view;
  if (!table.part(offset, view) || !view.u8(0, format) || !view.u8(1, entryFormat)) return false;
  std::uint32_t count = 0;
  if (format == 0) {
    std::uint16_t count16 = 0;
    if (!view.u16(2, count16)) return false;
    count = count16;
    map.dataOffset = 4;
  } else if (format == 1) {
    if (!view.u32(2, count)) return false;
    map.dataOffset = 6;
  } else {
    return false;
  }
  map.entrySize = static_cast<std::uint8_t>(((entryFormat >> 4) & 0x3) + 1);
  map.innerBits = static_cast<std::uint8_t>((entryFormat & 0x0F) + 1);
  if (count > 0xFFFFFFFFu / map.entrySize || !view.holds(map.dataOffset, count * map.entrySize)) {
    map = DeltaSetIndexMap{};
    return false;
  }
  map.map = view;
  map.mapCount = count;
  return true;
}

bool mapDeltaSetIndex(const DeltaSetIndexMap& map, std::uint32_t item, std::uint16_t& outer,
                      std::uint16_t& inner) {
  if (map.mapCount == 0) return false;
  const std::uint32_t entry = item < map.mapCount ? item : map.mapCount - 1;
  const std::uint32_t at = map.dataOffset + entry * map.entrySize;
  std::uint32_t value = 0;
  for (std::uint32_t i = 0; i < map.entrySize; ++i) {
    std::uint8_t byte = 0;
    if (!map.map.u8(at + i, byte)) return false;
    value = (value << 8) | byte;
  }
  outer = static_cast<std::uint16_t>(value >> map.innerBits);
  inner = static_cast<std::uint16_t>(value & ((1u << map.innerBits) - 1));
  return true;
}

}  // namespace orvale
