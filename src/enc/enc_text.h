// What the two halves of the encoding file reader share: the classes of bytes, the message of a
// fault, and the reader of the LIGKERN comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/encoding.h"

namespace orvale {

// Bytes of a faulty token quoted in a message.
constexpr std::size_t kQuotedMax = 24;

// PostScript white space: space, tab, line ends, form feed and NUL.
inline bool isWhiteByte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0';
}

// The PostScript delimiters ( ) < > [ ] { } / %.
inline bool isDelimiterByte(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
         c == '}' || c == '/' || c == '%';
}

// A byte that may stand in a name: printable ASCII other than the space and the delimiters.
inline bool isNameByte(char c) { return c > ' ' && c < '\x7F' && !isDelimiterByte(c); }

// The line ends of a text, found with memchr: the next LF is sought once and kept until the
// reading passes it, so that a text of CR line ends is not searched to its end line by line.
struct LineEnds {
  const char* text;
  std::size_t length;
  std::size_t nextLf;  // the next LF at or after the last position asked, or length
};
inline LineEnds lineEndsOf(const char* text, std::size_t length) {
  const void* lf = std::memchr(text, '\n', length);
  return LineEnds{
      text, length,
      lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text) : length};
}
// The position of the first LF or CR at or after position, or the text's length.
inline std::size_t lineEnd(LineEnds& ends, std::size_t position) {
  if (position >= ends.length) return ends.length;
  if (ends.nextLf < position) {
    const void* lf = std::memchr(ends.text + position, '\n', ends.length - position);
    ends.nextLf = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - ends.text)
                                : ends.length;
  }
  const void* cr = std::memchr(ends.text + position, '\r', ends.nextLf - position);
  return cr != nullptr ? static_cast<std::size_t>(static_cast<const char*>(cr) - ends.text)
                       : ends.nextLf;
}

// Copies up to kQuotedMax bytes of a token into quoted (room for kQuotedMax + 4), each byte that
// is not printable ASCII as "?", with "..." when it is longer.
void quoteToken(const char* token, std::size_t length, char* quoted);

// Writes "<fileName>:<line>: <text>\n" to the console and returns -1.
std::int16_t encodingFault(std::FILE* console, const char* fileName, int line, const char* format,
                           ...) __attribute__((format(printf, 4, 5)));

// Reads the statements of every "% LIGKERN" comment of the text into encoding, whose glyph
// names must be read already; applies the kern removals to encoding.removedKern. Faults go to
// the console.
std::int16_t readLigKernComments(const char* fileName, const char* text, std::size_t length,
                                 Encoding& encoding, std::FILE* console);

}  // namespace orvale
