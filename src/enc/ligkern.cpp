// The LIGKERN statements of an encoding file's comments: "% LIGKERN" and statements that end
// with ";", several to a line.
#include <bit>
#include <cstring>

#include "enc/enc_text.h"
#include "enc/encoding_file.h"

namespace orvale {

namespace {

// One blank-separated part of a statement.
struct Part {
  const char* text;
  std::size_t length;
};

// The most parts a statement has: "a b =: c".
constexpr int kPartMax = 4;

// The ligature operators, in the order of LigatureOp.
constexpr const char* kLigatureOps[] = {"=:",   "|=:",  "|=:>",  "=:|",
                                        "=:|>", "|=:|", "|=:|>", "|=:|>>"};
constexpr int kLigatureOpCount = sizeof kLigatureOps / sizeof kLigatureOps[0];

// The comment line being read, for the messages and the statements.
struct CommentLine {
  std::FILE* console;  // where the messages go
  const char* fileName;
  int line;
};

struct Quoted {
  char text[kQuotedMax + 4];
};
Quoted quote(Part part) {
  Quoted quoted;
  quoteToken(part.text, part.length, quoted.text);
  return quoted;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\0'; }

bool is(Part part, const char* word) {
  return part.length == std::strlen(word) && std::memcmp(part.text, word, part.length) == 0;
}

// The operator's place in LigatureOp, or -1.
int ligatureOp(Part part) {
  for (int op = 0; op < kLigatureOpCount; ++op) {
    if (is(part, kLigatureOps[op])) return op;
  }
  return -1;
}

std::int16_t checkGlyphName(const CommentLine& at, Part part) {
  for (std::size_t i = 0; i < part.length; ++i) {
    if (!isNameByte(part.text[i])) {
      return encodingFault(at.console, at.fileName, at.line,
                           "'%s' in a LIGKERN statement is not a glyph name", quote(part).text);
    }
  }
  if (part.length > kGlyphNameMax) {
    return encodingFault(at.console, at.fileName, at.line,
                         "the glyph name '%s' is longer than %d bytes", quote(part).text,
                         kGlyphNameMax);
  }
  return 0;
}

// One input of a ligature: "||" or a glyph name.
std::int16_t ligatureInput(const CommentLine& at, const Encoding& encoding, Part part,
                           std::int16_t& code) {
  if (is(part, "||")) {
    code = kBoundary;
    return 0;
  }
  if (is(part, "*")) {
    return encodingFault(at.console, at.fileName, at.line,
                         "'*' stands only in a kern removal (a {} * ;)");
  }
  if (checkGlyphName(at, part) != 0) return -1;
  code = lowestCodeOf(encoding, part.text, part.length);
  return 0;
}

// One side of a kern removal: "*" or a glyph name.
std::int16_t removalSide(const CommentLine& at, const Encoding& encoding, Part part,
                         std::int16_t& code) {
  if (is(part, "*")) {
    code = kAnyCode;
    return 0;
  }
  if (is(part, "||")) {
    return encodingFault(at.console, at.fileName, at.line,
                         "'||' stands only in a ligature or in '|| = N ;', not in a kern removal");
  }
  if (checkGlyphName(at, part) != 0) return -1;
  code = lowestCodeOf(encoding, part.text, part.length);
  return 0;
}

// Where the next statement's text goes: after the last one's.
std::size_t textsUsed(const Encoding& encoding) {
  if (encoding.statementCount == 0) return 0;
  const std::uint32_t last = encoding.statements[encoding.statementCount - 1].text;
  return last + strnlen(encoding.texts + last, kLigKernTextSize - last) + 1;
}

// Appends the statement, with its parts joined by single blanks and " ;" as its text.
std::int16_t keepStatement(const CommentLine& at, Encoding& encoding, LigKernStatement statement,
                           const Part* parts, int count) {
  if (encoding.statementCount == kLigKernStatementMax) {
    return encodingFault(at.console, at.fileName, at.line, "more than %d LIGKERN statements",
                         kLigKernStatementMax);
  }
  if (at.line > kStatementLineMax) {
    return encodingFault(at.console, at.fileName, at.line, "a LIGKERN statement past line %d",
                         kStatementLineMax);
  }
  const std::size_t offset = textsUsed(encoding);
  std::size_t size = 3;  // " ;" and the NUL
  for (int i = 0; i < count; ++i) size += parts[i].length + (i > 0 ? 1 : 0);
  if (offset + size > kLigKernTextSize) {
    return encodingFault(at.console, at.fileName, at.line,
                         "the LIGKERN statements take more than %d bytes", kLigKernTextSize);
  }
  char* text = encoding.texts + offset;
  for (int i = 0; i < count; ++i) {
    if (i > 0) *text++ = ' ';
    std::memcpy(text, parts[i].text, parts[i].length);
    text += parts[i].length;
  }
  std::memcpy(text, " ;", 3);
  statement.line = static_cast<std::uint16_t>(at.line);
  statement.text = static_cast<std::uint32_t>(offset);
  encoding.statements[encoding.statementCount++] = statement;
  return 0;
}

// The codes a side of a kern removal stands for, as bits: every code for kAnyCode, else the
// codes that hold the glyph name, from its lowest code on.
using CodeBits = std::uint64_t[kCodeCount / 64];
void markCodes(const Encoding& encoding, std::int16_t side, CodeBits& marked) {
  for (std::uint64_t& word : marked) word = side == kAnyCode ? ~std::uint64_t{0} : 0;
  for (int code = side; code >= 0; code = encoding.nextCodeOfName[code]) {
    marked[code / 64] |= std::uint64_t{1} << (code % 64);
  }
}

void removeKerns(Encoding& encoding, std::int16_t left, std::int16_t right) {
  CodeBits leftBits;
  CodeBits rightBits;
  markCodes(encoding, left, leftBits);
  markCodes(encoding, right, rightBits);
  for (int word = 0; word < kCodeCount / 64; ++word) {
    for (std::uint64_t bits = leftBits[word]; bits != 0; bits &= bits - 1) {
      std::uint64_t* const row = encoding.removedKern[word * 64 + std::countr_zero(bits)];
      for (int at = 0; at < kCodeCount / 64; ++at) row[at] |= rightBits[at];
    }
  }
}

// "a b =: c ;" and the seven other operators.
std::int16_t readLigature(const CommentLine& at, Encoding& encoding,
                          const Part (&parts)[kPartMax]) {
  const int op = ligatureOp(parts[2]);
  if (op < 0) {
    return encodingFault(at.console, at.fileName, at.line, "unknown ligature operator '%s'",
                         quote(parts[2]).text);
  }
  LigKernStatement statement{};
  statement.kind = StatementKind::kLigature;
  statement.op = static_cast<LigatureOp>(op);
  if (ligatureInput(at, encoding, parts[0], statement.left) != 0) return -1;
  if (ligatureInput(at, encoding, parts[1], statement.right) != 0) return -1;
  if (is(parts[3], "||") || is(parts[3], "*")) {
    return encodingFault(at.console, at.fileName, at.line,
                         "the result of a ligature must be a glyph name");
  }
  if (checkGlyphName(at, parts[3]) != 0) return -1;
  statement.result = lowestCodeOf(encoding, parts[3].text, parts[3].length);
  return keepStatement(at, encoding, statement, parts, 4);
}

// "a {} b ;", "*" on either side for every code.
std::int16_t readKernRemoval(const CommentLine& at, Encoding& encoding,
                             const Part (&parts)[kPartMax]) {
  LigKernStatement statement{};
  statement.kind = StatementKind::kKernRemoval;
  statement.result = kNotInEncoding;
  if (removalSide(at, encoding, parts[0], statement.left) != 0) return -1;
  if (removalSide(at, encoding, parts[2], statement.right) != 0) return -1;
  removeKerns(encoding, statement.left, statement.right);
  return keepStatement(at, encoding, statement, parts, 3);
}

// "|| = N ;": N is a code 0-255 or a glyph name of the encoding.
std::int16_t readBoundary(const CommentLine& at, Encoding& encoding,
                          const Part (&parts)[kPartMax]) {
  if (!is(parts[0], "||")) {
    return encodingFault(at.console, at.fileName, at.line,
                         "'=' sets the boundary character ('|| = N ;'), not '%s'",
                         quote(parts[0]).text);
  }
  const Part value = parts[2];
  const std::size_t first = value.text[0] == '-' ? 1 : 0;
  bool number = value.length > first;
  for (std::size_t i = first; i < value.length; ++i) {
    if (value.text[i] < '0' || value.text[i] > '9') number = false;
  }
  if (number) {
    int code = 0;
    for (std::size_t i = first; i < value.length && code < kCodeCount; ++i) {
      code = code * 10 + (value.text[i] - '0');
    }
    if (first == 1 || code >= kCodeCount) {
      return encodingFault(at.console, at.fileName, at.line,
                           "the boundary character %s is out of range (0 to %d)", quote(value).text,
                           kCodeCount - 1);
    }
    encoding.boundaryChar = static_cast<std::int16_t>(code);
    return 0;
  }
  if (checkGlyphName(at, value) != 0) return -1;
  const std::int16_t code = lowestCodeOf(encoding, value.text, value.length);
  if (code == kNotInEncoding) {
    return encodingFault(at.console, at.fileName, at.line,
                         "the boundary character '%s' is not in the encoding", quote(value).text);
  }
  encoding.boundaryChar = code;
  return 0;
}

std::int16_t readStatement(const CommentLine& at, Encoding& encoding, const Part (&parts)[kPartMax],
                           int count) {
  if (count == 4) return readLigature(at, encoding, parts);
  if (count == 3) {
    if (is(parts[1], "=")) return readBoundary(at, encoding, parts);
    if (is(parts[1], "{}")) return readKernRemoval(at, encoding, parts);
    if (ligatureOp(parts[1]) >= 0) {
      return encodingFault(at.console, at.fileName, at.line,
                           "a ligature takes two glyphs, the operator and the result (a b =: c ;)");
    }
    return encodingFault(at.console, at.fileName, at.line, "unknown LIGKERN operator '%s'",
                         quote(parts[1]).text);
  }
  return encodingFault(at.console, at.fileName, at.line,
                       "a LIGKERN statement of %d parts; it takes 3 (a {} b ; or || = N ;) or 4 "
                       "(a b =: c ;)",
                       count);
}

// The statements after "LIGKERN" on one comment line: [begin, end).
std::int16_t readStatements(const CommentLine& at, Encoding& encoding, const char* begin,
                            const char* end) {
  Part parts[kPartMax] = {};
  int count = 0;
  const char* p = begin;
  while (p < end) {  // each turn takes a byte at least
    if (isBlank(*p)) {
      ++p;
    } else if (*p == ';') {
      if (readStatement(at, encoding, parts, count) != 0) return -1;
      count = 0;
      ++p;
    } else {
      const char* partBegin = p;
      while (p < end && !isBlank(*p) && *p != ';') ++p;
      if (count < kPartMax) parts[count] = Part{partBegin, static_cast<std::size_t>(p - partBegin)};
      ++count;
    }
  }
  if (count > 0) {
    return encodingFault(at.console, at.fileName, at.line,
                         "a LIGKERN statement without its closing ';'");
  }
  return 0;
}

// A comment's text after its "%": [begin, end). Only "LIGKERN" comments are read.
std::int16_t readComment(const CommentLine& at, Encoding& encoding, const char* begin,
                         const char* end) {
  const char* p = begin;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  constexpr std::size_t kWordLength = 7;
  if (static_cast<std::size_t>(end - p) < kWordLength ||
      std::memcmp(p, "LIGKERN", kWordLength) != 0) {
    return 0;
  }
  p += kWordLength;
  if (p < end && !isBlank(*p)) return 0;  // a longer word
  return readStatements(at, encoding, p, end);
}

}  // namespace

std::int16_t readLigKernComments(const char* fileName, const char* text, std::size_t length,
                                 Encoding& encoding, std::FILE* console) {
  LineEnds ends = lineEndsOf(text, length);
  int line = 1;
  std::size_t position = 0;
  while (position < length) {  // each turn takes a line
    const std::size_t end = lineEnd(ends, position);
    const void* percent = std::memchr(text + position, '%', end - position);
    if (percent != nullptr && readComment(CommentLine{console, fileName, line}, encoding,
                                          static_cast<const char*>(percent) + 1, text + end) != 0) {
      return -1;
    }
    if (end == length) break;
    // A line end: LF, CR, or CR LF taken together.
    position = end + (text[end] == '\r' && end + 1 < length && text[end + 1] == '\n' ? 2 : 1);
    ++line;
  }
  return 0;
}

}  // namespace orvale
