#include "variation/glyph_writer.h"

namespace orvale {

namespace {

bool fitsInt16(std::int32_t value) { return value >= -32768 && value <= 32767; }

// A glyph's many small fields gathered in pieces and handed to the sink a piece at a time.
class Staged {
 public:
  explicit Staged(ByteSink& sink) : sink_(sink) {}
  ~Staged() { flush(); }
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;
  void u8(unsigned value) {
    if (length_ == sizeof bytes_) flush();
    bytes_[length_++] = static_cast<unsigned char>(value & 0xFF);
  }
  void u16(unsigned value) {
    u8(value >> 8);
    u8(value);
  }
  // Bytes of the view, after what is gathered.
  bool copy(TableView view, std::uint32_t offset, std::uint32_t count) {
    flush();
    return copyBytes(view, offset, count, sink_);
  }
  void flush() {
    putBytes(sink_, bytes_, length_);
    length_ = 0;
  }

 private:
  ByteSink& sink_;
  unsigned char bytes_[4096];
  std::size_t length_ = 0;
};

// How one coordinate difference is stored: its flag bits (short, same or positive) and size.
unsigned differenceFlags(std::int32_t difference, unsigned shortBit, unsigned sameBit) {
  if (difference == 0) return sameBit;
  if (difference >= -255 && difference <= 255) return shortBit | (difference > 0 ? sameBit : 0);
  return 0;
}

unsigned pointFlags(const GlyphPoints& points, int i) {
  const std::int32_t dx = points.x[i] - (i > 0 ? points.x[i - 1] : 0);
  const std::int32_t dy = points.y[i] - (i > 0 ? points.y[i - 1] : 0);
  return points.flags[i] | differenceFlags(dx, kXShort, kXSameOrPositive) |
         differenceFlags(dy, kYShort, kYSameOrPositive);
}

void putDifferences(Staged& sink, const std::int32_t* values, int count, unsigned shortBit,
                    unsigned sameBit) {
  for (int i = 0; i < count; ++i) {
    const std::int32_t difference = values[i] - (i > 0 ? values[i - 1] : 0);
    const unsigned flags = differenceFlags(difference, shortBit, sameBit);
    if ((flags & shortBit) != 0) {
      sink.u8(static_cast<unsigned>(difference < 0 ? -difference : difference));
    } else if (flags == 0) {
      sink.u16(static_cast<std::uint16_t>(difference));
    }
  }
}

void putHeader(Staged& sink, const VariedGlyph& varied) {
  sink.u16(static_cast<std::uint16_t>(varied.numberOfContours));
  sink.u16(static_cast<std::uint16_t>(varied.xMin));
  sink.u16(static_cast<std::uint16_t>(varied.yMin));
  sink.u16(static_cast<std::uint16_t>(varied.xMax));
  sink.u16(static_cast<std::uint16_t>(varied.yMax));
}

VarFault writeSimpleGlyph(const VariableFont& font, const GlyphPoints& points,
                          const VariedGlyph& varied, Staged& sink) {
  const int count = points.pointCount;
  for (int i = 0; i < count; ++i) {
    if (!fitsInt16(points.x[i]) || !fitsInt16(points.y[i])) return VarFault::tooLarge;
    // A difference of two 16-bit coordinates may need 17 bits.
    if (i > 0 &&
        (!fitsInt16(points.x[i] - points.x[i - 1]) || !fitsInt16(points.y[i] - points.y[i - 1]))) {
      return VarFault::tooLarge;
    }
  }
  putHeader(sink, varied);
  for (int c = 0; c < points.contourCount; ++c) sink.u16(points.contourEnd[c]);
  sink.u16(points.instructionLength);
  if (!sink.copy(font.glyf, points.instructionsOffset, points.instructionLength)) {
    return VarFault::damaged;
  }
  unsigned char flagsOf[kMaxGlyphPoints];
  for (int i = 0; i < count; ++i) flagsOf[i] = static_cast<unsigned char>(pointFlags(points, i));
  for (int i = 0; i < count;) {
    const unsigned flags = flagsOf[i];
    int repeats = 0;
    while (i + 1 + repeats < count && repeats < 255 && flagsOf[i + 1 + repeats] == flags) {
      ++repeats;
    }
    if (repeats > 0) {
      sink.u8(flags | kRepeat);
      sink.u8(static_cast<unsigned>(repeats));
    } else {
      sink.u8(flags);
    }
    i += 1 + repeats;
  }
  putDifferences(sink, points.x, count, kXShort, kXSameOrPositive);
  putDifferences(sink, points.y, count, kYShort, kYSameOrPositive);
  return VarFault::none;
}

// Each component as read, but its arguments: the varied offset, as bytes when both fit.
VarFault writeCompositeGlyph(const VariableFont& font, const Component* components,
                             const VariedGlyph& varied, Staged& sink) {
  bool instructions = false;
  putHeader(sink, varied);
  for (int i = 0; i < varied.componentCount; ++i) {
    const Component& component = components[i];
    const std::int32_t x = component.argument1;
    const std::int32_t y = component.argument2;
    if (!fitsInt16(x) || !fitsInt16(y)) return VarFault::tooLarge;
    const bool bytes = x >= -128 && x <= 127 && y >= -128 && y <= 127;
    const unsigned flags =
        (component.flags & ~unsigned{kArgsAreWords}) | (bytes ? 0 : kArgsAreWords);
    sink.u16(flags);
    sink.u16(component.glyph);
    if (bytes) {
      sink.u8(static_cast<unsigned>(x) & 0xFF);
      sink.u8(static_cast<unsigned>(y) & 0xFF);
    } else {
      sink.u16(static_cast<std::uint16_t>(x));
      sink.u16(static_cast<std::uint16_t>(y));
    }
    for (int t = 0; t < component.transformCount; ++t) {
      sink.u16(static_cast<std::uint16_t>(component.transform[t]));
    }
    instructions = instructions || (component.flags & kHaveInstructions) != 0;
  }
  if (instructions) {
    sink.u16(varied.instructionLength);
    if (!sink.copy(font.glyf, varied.instructionsOffset, varied.instructionLength)) {
      return VarFault::damaged;
    }
  }
  return VarFault::none;
}

}  // namespace

bool copyBytes(TableView view, std::uint32_t offset, std::uint32_t count, ByteSink& sink) {
  unsigned char chunk[4096];
  while (count > 0) {
    const std::uint32_t piece = count < sizeof chunk ? count : std::uint32_t{sizeof chunk};
    if (!view.bytes(offset, piece, chunk)) return false;
    putBytes(sink, chunk, piece);
    offset += piece;
    count -= piece;
  }
  return true;
}

VarFault writeVariedGlyph(const VariableFont& font, const VariationWorkspace& workspace,
                          const VariedGlyph& varied, ByteSink& sink) {
  if (!varied.hasData) return VarFault::none;
  if (!fitsInt16(varied.xMin) || !fitsInt16(varied.yMin) || !fitsInt16(varied.xMax) ||
      !fitsInt16(varied.yMax)) {
    return VarFault::tooLarge;
  }
  Staged staged(sink);
  if (varied.numberOfContours > 0) {
    return writeSimpleGlyph(font, workspace.points, varied, staged);
  }
  if (varied.numberOfContours < 0) {
    return writeCompositeGlyph(font, workspace.components[0], varied, staged);
  }
  // Data without contours: only the header means anything.
  putHeader(staged, varied);
  return VarFault::none;
}

}  // namespace orvale
