#include "cff_builder.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "outline/cff.h"

namespace fixture::cff {

Token fixed(double value) {
  Token token(value);
  token.kind = Token::Kind::fixed;
  return token;
}

Token raw(const Bytes& bytes) {
  Token token(0);
  token.kind = Token::Kind::raw;
  token.bytes = bytes;
  return token;
}

// Operator codes by name; the escaped ones as 0x0C00 | their second byte.
static const std::map<std::string, unsigned>& charstringOperators() {
  static const std::map<std::string, unsigned> operators = {
      {"hstem", 1},
      {"vstem", 3},
      {"vmoveto", 4},
      {"rlineto", 5},
      {"hlineto", 6},
      {"vlineto", 7},
      {"rrcurveto", 8},
      {"callsubr", 10},
      {"return", 11},
      {"endchar", 14},
      {"vsindex", 15},
      {"blend", 16},
      {"hstemhm", 18},
      {"hintmask", 19},
      {"cntrmask", 20},
      {"rmoveto", 21},
      {"hmoveto", 22},
      {"vstemhm", 23},
      {"rcurveline", 24},
      {"rlinecurve", 25},
      {"vvcurveto", 26},
      {"hhcurveto", 27},
      {"callgsubr", 29},
      {"vhcurveto", 30},
      {"hvcurveto", 31},
      {"dotsection", kEscaped | 0},
      {"and", kEscaped | 3},
      {"or", kEscaped | 4},
      {"not", kEscaped | 5},
      {"abs", kEscaped | 9},
      {"add", kEscaped | 10},
      {"sub", kEscaped | 11},
      {"div", kEscaped | 12},
      {"neg", kEscaped | 14},
      {"eq", kEscaped | 15},
      {"drop", kEscaped | 18},
      {"put", kEscaped | 20},
      {"get", kEscaped | 21},
      {"ifelse", kEscaped | 22},
      {"random", kEscaped | 23},
      {"mul", kEscaped | 24},
      {"sqrt", kEscaped | 26},
      {"dup", kEscaped | 27},
      {"exch", kEscaped | 28},
      {"index", kEscaped | 29},
      {"roll", kEscaped | 30},
      {"hflex", kEscaped | 34},
      {"flex", kEscaped | 35},
      {"hflex1", kEscaped | 36},
      {"flex1", kEscaped | 37},
  };
  return operators;
}

static void writeFixed(Writer& w, double value) {
  const auto bits = static_cast<std::int32_t>(std::lround(value * 65536.0));
  w.u8(255).u32(static_cast<std::uint32_t>(bits));
}

// The one- and two-byte integer forms that charstrings and DICTs share; false when the value
// needs a longer one.
static bool writeShortInteger(Writer& w, long value) {
  if (value >= -107 && value <= 107) {
    w.u8(static_cast<unsigned>(value + 139));
  } else if (value >= 108 && value <= 1131) {
    const long v = value - 108;
    w.u8(static_cast<unsigned>(247 + v / 256)).u8(static_cast<unsigned>(v % 256));
  } else if (value >= -1131 && value <= -108) {
    const long v = -value - 108;
    w.u8(static_cast<unsigned>(251 + v / 256)).u8(static_cast<unsigned>(v % 256));
  } else {
    return false;
  }
  return true;
}

Bytes charstring(const std::vector<Token>& tokens) {
  Writer w;
  for (const Token& token : tokens) {
    switch (token.kind) {
      case Token::Kind::raw: w.raw(token.bytes); break;
      case Token::Kind::fixed: writeFixed(w, token.number); break;
      case Token::Kind::number: {
        const double value = token.number;
        if (value != std::floor(value)) {
          writeFixed(w, value);
        } else if (!writeShortInteger(w, static_cast<long>(value))) {
          if (value >= -32768 && value <= 32767) {
            w.u8(28).s16(static_cast<int>(value));
          } else {
            writeFixed(w, value);
          }
        }
        break;
      }
      case Token::Kind::op: {
        const auto found = charstringOperators().find(token.op);
        if (found == charstringOperators().end()) {
          throw std::invalid_argument("no charstring operator " + token.op);
        }
        if (found->second >= kEscaped) w.u8(12);
        w.u8(found->second & 0xFF);
        break;
      }
    }
  }
  return w.bytes;
}

static void writeOffset(Writer& w, std::uint32_t value, unsigned offSize) {
  for (unsigned i = offSize; i-- > 0;) w.u8((value >> (8 * i)) & 0xFF);
}

Bytes index(const std::vector<Bytes>& items, unsigned offSize) {
  Writer w;
  w.u16(static_cast<unsigned>(items.size()));
  if (items.empty()) return w.bytes;
  std::uint32_t total = 1;
  for (const Bytes& item : items) total += static_cast<std::uint32_t>(item.size());
  if (offSize == 0) offSize = total <= 0xFF ? 1 : total <= 0xFFFF ? 2 : total <= 0xFFFFFF ? 3 : 4;
  w.u8(offSize);
  std::uint32_t offset = 1;
  writeOffset(w, offset, offSize);
  for (const Bytes& item : items) {
    offset += static_cast<std::uint32_t>(item.size());
    writeOffset(w, offset, offSize);
  }
  for (const Bytes& item : items) w.raw(item);
  return w.bytes;
}

Operand longInteger(std::int64_t value) {
  Operand operand(0);
  operand.kind = Operand::Kind::longInteger;
  operand.integer = value;
  return operand;
}

Operand real(const std::string& text) {
  Operand operand(0);
  operand.kind = Operand::Kind::real;
  operand.real = text;
  return operand;
}

// A real number's text as nibbles: digits, A '.', B 'E', C 'E-', E '-', F at the end.
static void writeReal(Writer& w, const std::string& text) {
  std::vector<unsigned> nibbles;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      nibbles.push_back(static_cast<unsigned>(c - '0'));
    } else if (c == '.') {
      nibbles.push_back(0xA);
    } else if ((c == 'E' || c == 'e') && i + 1 < text.size() && text[i + 1] == '-') {
      nibbles.push_back(0xC);
      ++i;
    } else if (c == 'E' || c == 'e') {
      nibbles.push_back(0xB);
    } else if (c == '-') {
      nibbles.push_back(0xE);
    } else {
      throw std::invalid_argument("not a real number: " + text);
    }
  }
  nibbles.push_back(0xF);
  if (nibbles.size() % 2 != 0) nibbles.push_back(0xF);
  w.u8(30);
  for (std::size_t i = 0; i < nibbles.size(); i += 2) w.u8((nibbles[i] << 4) | nibbles[i + 1]);
}

Bytes dict(const std::vector<DictEntry>& entries) {
  Writer w;
  for (const DictEntry& entry : entries) {
    for (const Operand& operand : entry.operands) {
      switch (operand.kind) {
        case Operand::Kind::real: writeReal(w, operand.real); break;
        case Operand::Kind::longInteger:
          w.u8(29).u32(static_cast<std::uint32_t>(operand.integer));
          break;
        case Operand::Kind::integer:
          if (writeShortInteger(w, static_cast<long>(operand.integer))) break;
          if (operand.integer >= -32768 && operand.integer <= 32767) {
            w.u8(28).s16(static_cast<int>(operand.integer));
          } else {
            w.u8(29).u32(static_cast<std::uint32_t>(operand.integer));
          }
          break;
      }
    }
    if (entry.op >= kEscaped) w.u8(12);
    w.u8(entry.op & 0xFF);
  }
  return w.bytes;
}

static Bytes stringBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A Private DICT of entries, a Subrs entry (with a Subrs INDEX) and extra, followed by the Subrs
// INDEX; size is the DICT's own, from whose start the Subrs offset counts.
static Bytes privateDictAndSubrs(std::vector<DictEntry> entries,
                                 const std::vector<DictEntry>& extra, const Bytes& subrsIndex,
                                 std::uint32_t& size) {
  const std::size_t subrsEntry = entries.size();
  if (!subrsIndex.empty()) entries.push_back({{longInteger(0)}, 19});
  for (const DictEntry& entry : extra) entries.push_back(entry);
  size = static_cast<std::uint32_t>(dict(entries).size());
  if (!subrsIndex.empty()) entries[subrsEntry].operands = {longInteger(size)};
  Bytes bytes = dict(entries);
  bytes.insert(bytes.end(), subrsIndex.begin(), subrsIndex.end());
  return bytes;
}

// A Private DICT followed by its Subrs INDEX; size is the DICT's own.
static Bytes privateBytes(const PrivateRecipe& recipe, std::uint32_t& size) {
  std::vector<DictEntry> entries;
  if (recipe.defaultWidthX) entries.push_back({{*recipe.defaultWidthX}, 20});
  if (recipe.nominalWidthX) entries.push_back({{*recipe.nominalWidthX}, 21});
  const Bytes subrs = recipe.subrs.empty() ? Bytes{} : index(recipe.subrs);
  return privateDictAndSubrs(std::move(entries), recipe.extra, subrs, size);
}

// Where the parts of the table go; the first layout finds them with every offset 0, the second
// writes them (offsets take five bytes either way).
struct Offsets {
  std::uint32_t charStrings = 0;
  std::uint32_t charset = 0;
  std::uint32_t fdSelect = 0;
  std::uint32_t fdArray = 0;
  std::vector<std::uint32_t> privates;
};

static BuiltCff layOut(const CffRecipe& recipe, const Offsets& at) {
  BuiltCff built;
  Writer w;
  w.u8(recipe.major).u8(recipe.minor).u8(recipe.headerSize).u8(4);
  if (recipe.headerSize > 4) w.zeros(recipe.headerSize - 4u);

  std::vector<Bytes> names;
  for (const std::string& name : recipe.names) names.push_back(stringBytes(name));
  w.raw(index(names));

  const std::size_t privateCount = recipe.cidKeyed ? recipe.fdArray.size() : 1;
  std::vector<Bytes> privates;
  std::vector<std::uint32_t> privateSizes;
  for (std::size_t i = 0; i < privateCount; ++i) {
    const std::optional<PrivateRecipe>& privateRecipe =
        recipe.cidKeyed ? recipe.fdArray[i].privateDict : recipe.privateDict;
    std::uint32_t size = 0;
    privates.push_back(privateRecipe ? privateBytes(*privateRecipe, size) : Bytes{});
    privateSizes.push_back(size);
  }
  auto privateAt = [&](std::size_t i) { return i < at.privates.size() ? at.privates[i] : 0u; };

  std::vector<DictEntry> top;
  if (recipe.cidKeyed) {
    top.push_back({{391, 392, 0}, kEscaped | 30});  // ROS
  }
  if (recipe.charsetId) top.push_back({{static_cast<int>(*recipe.charsetId)}, 15});
  if (recipe.charset) top.push_back({{longInteger(at.charset)}, 15});
  top.push_back({{longInteger(at.charStrings)}, 17});
  if (!recipe.cidKeyed && recipe.privateDict) {
    top.push_back({{longInteger(privateSizes[0]), longInteger(privateAt(0))}, 18});
  }
  if (recipe.fontMatrix) top.push_back({*recipe.fontMatrix, kEscaped | 7});
  if (recipe.cidKeyed) {
    top.push_back({{longInteger(at.fdArray)}, kEscaped | 36});
    top.push_back({{longInteger(at.fdSelect)}, kEscaped | 37});
  }
  for (const DictEntry& entry : recipe.extraTop) top.push_back(entry);
  built.topDictIndex = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(index({dict(top)}));

  std::vector<Bytes> strings;
  for (const std::string& text : recipe.strings) strings.push_back(stringBytes(text));
  built.stringIndex = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(index(strings));
  built.globalSubrIndex = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(index(recipe.globalSubrs));
  built.charStringIndex = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(index(recipe.charStrings));

  if (recipe.charset) {
    built.charset = static_cast<std::uint32_t>(w.bytes.size());
    w.raw(*recipe.charset);
  }
  if (recipe.cidKeyed) {
    built.fdSelect = static_cast<std::uint32_t>(w.bytes.size());
    w.raw(recipe.fdSelect);
    std::vector<Bytes> fontDicts;
    for (std::size_t i = 0; i < recipe.fdArray.size(); ++i) {
      const FontDictRecipe& fd = recipe.fdArray[i];
      std::vector<DictEntry> entries;
      if (fd.fontMatrix) entries.push_back({*fd.fontMatrix, kEscaped | 7});
      if (fd.privateDict) {
        entries.push_back({{longInteger(privateSizes[i]), longInteger(privateAt(i))}, 18});
      }
      fontDicts.push_back(dict(entries));
    }
    built.fdArray = static_cast<std::uint32_t>(w.bytes.size());
    w.raw(index(fontDicts));
  }
  for (const Bytes& privateDict : privates) {
    built.privateDicts.push_back(static_cast<std::uint32_t>(w.bytes.size()));
    w.raw(privateDict);
  }
  built.bytes = w.bytes;
  return built;
}

BuiltCff buildCff(const CffRecipe& recipe) {
  const BuiltCff first = layOut(recipe, Offsets{});
  Offsets at;
  at.charStrings = first.charStringIndex;
  at.charset = first.charset;
  at.fdSelect = first.fdSelect;
  at.fdArray = first.fdArray;
  at.privates = first.privateDicts;
  return layOut(recipe, at);
}

Bytes charsetFormat0(const std::vector<unsigned>& sids) {
  Writer w;
  w.u8(0);
  for (const unsigned sid : sids) w.u16(sid);
  return w.bytes;
}

Bytes charsetFormat1(const std::vector<Range>& ranges) {
  Writer w;
  w.u8(1);
  for (const Range& range : ranges) w.u16(range.first).u8(range.left);
  return w.bytes;
}

Bytes charsetFormat2(const std::vector<Range>& ranges) {
  Writer w;
  w.u8(2);
  for (const Range& range : ranges) w.u16(range.first).u16(range.left);
  return w.bytes;
}

Bytes fdSelectFormat0(const std::vector<unsigned>& fds) {
  Writer w;
  w.u8(0);
  for (const unsigned fd : fds) w.u8(fd);
  return w.bytes;
}

Bytes fdSelectFormat3(const std::vector<FdRange>& ranges, unsigned sentinel) {
  Writer w;
  w.u8(3).u16(static_cast<unsigned>(ranges.size()));
  for (const FdRange& range : ranges) w.u16(range.first).u8(range.fd);
  w.u16(sentinel);
  return w.bytes;
}

Bytes index2(const std::vector<Bytes>& items, unsigned offSize) {
  const Bytes shortIndex = index(items, offSize);
  Writer w;
  w.u32(static_cast<std::uint32_t>(items.size()));
  w.raw(Bytes(shortIndex.begin() + 2, shortIndex.end()));
  return w.bytes;
}

Bytes fdSelectFormat4(const std::vector<FdRange>& ranges, unsigned sentinel) {
  Writer w;
  w.u8(4).u32(static_cast<std::uint32_t>(ranges.size()));
  for (const FdRange& range : ranges) w.u32(range.first).u16(range.fd);
  w.u32(sentinel);
  return w.bytes;
}

namespace {

// A CFF2 Private DICT followed by its Subrs INDEX; size is the DICT's own.
Bytes cff2PrivateBytes(const Cff2PrivateRecipe& recipe, std::uint32_t& size) {
  std::vector<DictEntry> entries;
  if (recipe.vsindex) entries.push_back({{*recipe.vsindex}, 22});
  const Bytes subrs = recipe.subrs.empty() ? Bytes{} : index2(recipe.subrs);
  return privateDictAndSubrs(std::move(entries), recipe.extra, subrs, size);
}

struct Cff2Offsets {
  std::uint32_t charStrings = 0;
  std::uint32_t fdSelect = 0;
  std::uint32_t fdArray = 0;
  std::uint32_t variationStore = 0;
  std::vector<std::uint32_t> privates;
};

BuiltCff layOut2(const Cff2Recipe& recipe, const Cff2Offsets& at) {
  BuiltCff built;
  std::vector<Bytes> privates;
  std::vector<std::uint32_t> sizes;
  for (const Cff2FontDictRecipe& fd : recipe.fdArray) {
    std::uint32_t size = 0;
    privates.push_back(cff2PrivateBytes(fd.privateDict, size));
    sizes.push_back(size);
  }
  const auto privateAt = [&](std::size_t i) {
    return i < at.privates.size() ? at.privates[i] : 0u;
  };
  std::vector<DictEntry> top = {{{longInteger(at.charStrings)}, 17},
                                {{longInteger(at.fdArray)}, kEscaped | 36}};
  if (!recipe.fdSelect.empty()) top.push_back({{longInteger(at.fdSelect)}, kEscaped | 37});
  if (!recipe.variationStore.empty()) top.push_back({{longInteger(at.variationStore)}, 24});
  if (recipe.fontMatrix) top.push_back({*recipe.fontMatrix, kEscaped | 7});
  const Bytes topDict = dict(top);
  Writer w;
  w.u8(2).u8(0).u8(5).u16(static_cast<unsigned>(topDict.size()));
  built.topDictIndex = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(topDict);
  built.globalSubrIndex = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(index2(recipe.globalSubrs));
  std::uint32_t storeAt = 0;
  if (!recipe.variationStore.empty()) {
    storeAt = static_cast<std::uint32_t>(w.bytes.size());
    w.u16(static_cast<unsigned>(recipe.variationStore.size())).raw(recipe.variationStore);
  }
  built.charStringIndex = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(index2(recipe.charStrings));
  if (!recipe.fdSelect.empty()) {
    built.fdSelect = static_cast<std::uint32_t>(w.bytes.size());
    w.raw(recipe.fdSelect);
  }
  std::vector<Bytes> fontDicts;
  for (std::size_t i = 0; i < recipe.fdArray.size(); ++i) {
    std::vector<DictEntry> entries;
    if (recipe.fdArray[i].fontMatrix)
      entries.push_back({*recipe.fdArray[i].fontMatrix, kEscaped | 7});
    entries.push_back({{longInteger(sizes[i]), longInteger(privateAt(i))}, 18});
    fontDicts.push_back(dict(entries));
  }
  built.fdArray = static_cast<std::uint32_t>(w.bytes.size());
  w.raw(index2(fontDicts));
  for (const Bytes& privateDict : privates) {
    built.privateDicts.push_back(static_cast<std::uint32_t>(w.bytes.size()));
    w.raw(privateDict);
  }
  built.variationStore = storeAt;
  built.bytes = w.bytes;
  return built;
}

}  // namespace

BuiltCff buildCff2(const Cff2Recipe& recipe) {
  const BuiltCff first = layOut2(recipe, Cff2Offsets{});
  Cff2Offsets at;
  at.charStrings = first.charStringIndex;
  at.fdSelect = first.fdSelect;
  at.fdArray = first.fdArray;
  at.variationStore = first.variationStore;
  at.privates = first.privateDicts;
  return layOut2(recipe, at);
}

unsigned standardSid(const std::string& name) {
  for (unsigned sid = 0; sid < orvale::kCffStandardStringCount; ++sid) {
    if (name == orvale::kCffStandardStrings[sid]) return sid;
  }
  throw std::invalid_argument("no standard string " + name);
}

MemoryTable::MemoryTable(Bytes bytes) : bytes_(std::move(bytes)) {
  orvale::openMemoryInput(input_, bytes_.data(), bytes_.size());
  view_ = orvale::TableView(&input_, 0, static_cast<std::uint32_t>(bytes_.size()));
}

}  // namespace fixture::cff
