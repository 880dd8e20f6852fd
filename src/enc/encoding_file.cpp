#include "enc/encoding_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "enc/enc_text.h"

namespace orvale {

void quoteToken(const char* token, std::size_t length, char* quoted) {
  const std::size_t shown = length < kQuotedMax ? length : kQuotedMax;
  for (std::size_t i = 0; i < shown; ++i) {
    const char c = token[i];
    quoted[i] = (c >= ' ' && c < '\x7F') ? c : '?';
  }
  std::size_t end = shown;
  if (length > shown) {
    std::memcpy(quoted + end, "...", 3);
    end += 3;
  }
  quoted[end] = '\0';
}

std::int16_t encodingFault(std::FILE* console, const char* fileName, int line, const char* format,
                           ...) {
  std::fprintf(console, "%s:%d: ", fileName, line);
  va_list args;
  va_start(args, format);
  std::vfprintf(console, format, args);
  va_end(args);
  std::fputc('\n', console);
  return -1;
}

// The order of a held name (NUL-terminated) and a name of length bytes.
static int compareNames(const char* held, const char* name, std::size_t length) {
  const int order = std::strncmp(held, name, length);
  if (order != 0) return order;
  return held[length] == '\0' ? 0 : 1;
}

std::int16_t lowestCodeOf(const Encoding& record, const char* name, std::size_t length) {
  if (length == 0 || length > kGlyphNameMax) return kNotInEncoding;
  // The first code, in name order, whose name is not below the one sought.
  int low = 0;
  int high = kCodeCount;
  while (low < high) {
    const int middle = (low + high) / 2;
    if (compareNames(record.glyphName[record.codesByName[middle]], name, length) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == kCodeCount) return kNotInEncoding;
  const std::uint8_t code = record.codesByName[low];
  return compareNames(record.glyphName[code], name, length) == 0 ? code : kNotInEncoding;
}

namespace {

// The first eight bytes of a NUL-terminated name as a big-endian number, zeros after its end:
// two names whose numbers differ are in the order of their numbers.
std::uint64_t namePrefix(const char* name) {
  std::uint64_t prefix = 0;
  for (int i = 0; i < 8; ++i) {
    prefix = (prefix << 8) | static_cast<unsigned char>(*name);
    if (*name != '\0') ++name;
  }
  return prefix;
}

// A place in the text: its byte position and the line it stands on (from 1).
struct Scanner {
  std::FILE* console;  // where the messages go
  const char* fileName;
  const char* text;
  std::size_t length;
  std::size_t position;
  int line;
  LineEnds ends;
};

bool atEnd(const Scanner& scanner) { return scanner.position >= scanner.length; }
char current(const Scanner& scanner) { return scanner.text[scanner.position]; }

// Steps over one byte; a line end (LF, CR, or CR LF taken together) counts one line.
void step(Scanner& scanner) {
  const char c = scanner.text[scanner.position++];
  if (c == '\n') {
    ++scanner.line;
  } else if (c == '\r') {
    ++scanner.line;
    if (!atEnd(scanner) && current(scanner) == '\n') ++scanner.position;
  }
}

void skipBlanksAndComments(Scanner& scanner) {
  while (!atEnd(scanner)) {  // each turn takes a byte at least
    const char c = current(scanner);
    if (c == '%') {
      scanner.position = lineEnd(scanner.ends, scanner.position);
    } else if (isWhiteByte(c)) {
      step(scanner);
    } else {
      return;
    }
  }
}

// The last line of the text, where a file that ends early is reported.
int lastLine(const Scanner& scanner) {
  if (scanner.length == 0) return 1;
  const char c = scanner.text[scanner.length - 1];
  return (c == '\n' || c == '\r') ? scanner.line - 1 : scanner.line;
}

std::int16_t fault(const Scanner& scanner, const char* what) {
  return encodingFault(scanner.console, scanner.fileName, scanner.line, "%s", what);
}

// Refuses the token at the position, which is not the one expected.
std::int16_t unexpected(const Scanner& scanner, const char* expected) {
  const char* token = scanner.text + scanner.position;
  std::size_t length = 1;
  if (isNameByte(token[0])) {
    while (scanner.position + length < scanner.length && isNameByte(token[length])) ++length;
  }
  if (!isNameByte(token[0]) && !isDelimiterByte(token[0])) {
    return encodingFault(scanner.console, scanner.fileName, scanner.line,
                         "expected %s, found byte 0x%02X", expected,
                         static_cast<unsigned>(static_cast<unsigned char>(token[0])));
  }
  char quoted[kQuotedMax + 4];
  quoteToken(token, length, quoted);
  return encodingFault(scanner.console, scanner.fileName, scanner.line, "expected %s, found '%s'",
                       expected, quoted);
}

// Reads "/name" at the position into name (room for kGlyphNameSize).
std::int16_t readName(Scanner& scanner, char* name) {
  ++scanner.position;  // the "/"
  const char* begin = scanner.text + scanner.position;
  while (!atEnd(scanner) && isNameByte(current(scanner))) ++scanner.position;
  const std::size_t length = static_cast<std::size_t>(scanner.text + scanner.position - begin);
  if (!atEnd(scanner) && !isWhiteByte(current(scanner)) && !isDelimiterByte(current(scanner))) {
    return encodingFault(scanner.console, scanner.fileName, scanner.line,
                         "byte 0x%02X in a name; names are printable ASCII",
                         static_cast<unsigned>(static_cast<unsigned char>(current(scanner))));
  }
  if (length == 0) return fault(scanner, "a '/' with no name after it");
  if (length > kGlyphNameMax) {
    char quoted[kQuotedMax + 4];
    quoteToken(begin, length, quoted);
    return encodingFault(scanner.console, scanner.fileName, scanner.line,
                         "the name '%s' is longer than %d bytes", quoted, kGlyphNameMax);
  }
  std::memcpy(name, begin, length);
  name[length] = '\0';
  return 0;
}

// "/Name [", 256 glyph names, "]".
std::int16_t readVector(Scanner& scanner, Encoding& record) {
  skipBlanksAndComments(scanner);
  if (atEnd(scanner)) {
    return encodingFault(scanner.console, scanner.fileName, lastLine(scanner),
                         "the file ends before the encoding's name (/Name [ ... ])");
  }
  if (current(scanner) != '/') return unexpected(scanner, "the encoding's name (/Name)");
  if (readName(scanner, record.name) != 0) return -1;

  skipBlanksAndComments(scanner);
  if (atEnd(scanner)) {
    return encodingFault(scanner.console, scanner.fileName, lastLine(scanner),
                         "the file ends before the '[' after the encoding's name");
  }
  if (current(scanner) != '[') return unexpected(scanner, "'[' after the encoding's name");
  ++scanner.position;

  for (int code = 0; code < kCodeCount; ++code) {
    skipBlanksAndComments(scanner);
    if (atEnd(scanner)) {
      return encodingFault(scanner.console, scanner.fileName, lastLine(scanner),
                           "the file ends after %d of the %d glyph names", code, kCodeCount);
    }
    if (current(scanner) == ']') {
      return encodingFault(scanner.console, scanner.fileName, scanner.line,
                           "']' after %d glyph names; an encoding has %d", code, kCodeCount);
    }
    if (current(scanner) != '/') return unexpected(scanner, "a glyph name (/name)");
    char* name = record.glyphName[code];
    if (readName(scanner, name) != 0) return -1;
    if (std::strcmp(name, ".notdef") == 0) name[0] = '\0';
  }

  skipBlanksAndComments(scanner);
  if (atEnd(scanner)) {
    return encodingFault(scanner.console, scanner.fileName, lastLine(scanner),
                         "the file ends before the ']' after the %d glyph names", kCodeCount);
  }
  if (current(scanner) == '/') {
    return encodingFault(scanner.console, scanner.fileName, scanner.line,
                         "more than %d glyph names", kCodeCount);
  }
  if (current(scanner) != ']') return unexpected(scanner, "']' after the 256 glyph names");
  return 0;
}

}  // namespace

std::int16_t readEncodingText(const char* fileName, const char* text, std::size_t length,
                              Encoding& record, std::FILE* console) {
  const std::size_t nameLength = strnlen(fileName, kPathBufferSize);
  if (nameLength == kPathBufferSize) {
    std::fprintf(console, "%.40s...: the path is longer than %d bytes\n", fileName,
                 kPathBufferSize - 1);
    return -1;
  }
  std::memcpy(record.fileName, fileName, nameLength + 1);
  record.name[0] = '\0';
  for (char* name : record.glyphName) name[0] = '\0';
  record.boundaryChar = -1;
  record.statementCount = 0;
  std::memset(record.removedKern, 0, sizeof record.removedKern);

  Scanner scanner{console, fileName, text, length, 0, 1, lineEndsOf(text, length)};
  if (readVector(scanner, record) != 0) return -1;
  // The codes by name, then each code linked to the next one of the same name. The names are
  // compared by their first eight bytes first, as one number.
  std::uint64_t prefixes[kCodeCount];
  for (int code = 0; code < kCodeCount; ++code) {
    record.codesByName[code] = static_cast<std::uint8_t>(code);
    prefixes[code] = namePrefix(record.glyphName[code]);
  }
  const auto order = [&record, &prefixes](std::uint8_t a, std::uint8_t b) {
    if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b] ? -1 : 1;
    return std::strcmp(record.glyphName[a], record.glyphName[b]);
  };
  std::sort(record.codesByName, record.codesByName + kCodeCount,
            [&order](std::uint8_t a, std::uint8_t b) {
              const int names = order(a, b);
              return names != 0 ? names < 0 : a < b;
            });
  for (int i = 0; i < kCodeCount; ++i) {
    const std::uint8_t code = record.codesByName[i];
    const bool sameNext = i + 1 < kCodeCount && record.glyphName[code][0] != '\0' &&
                          order(record.codesByName[i + 1], code) == 0;
    record.nextCodeOfName[code] =
        sameNext ? static_cast<std::int16_t>(record.codesByName[i + 1]) : std::int16_t{-1};
  }
  return readLigKernComments(fileName, text, length, record, console);
}

std::int16_t readEncodingFile(int file, const char* path, EncodingFileText& text, Encoding& record,
                              std::FILE* console) {
  char* const buffer = text.bytes;
  std::size_t length = 0;
  while (length < sizeof text.bytes) {  // each turn reads a byte at least, or ends
    const ssize_t count = read(file, buffer + length, sizeof text.bytes - length);
    if (count < 0) {
      std::fprintf(console, "%s: %s\n", path, std::strerror(errno));
      return -1;
    }
    if (count == 0) break;
    length += static_cast<std::size_t>(count);
  }
  if (length > kEncodingFileMax) {
    std::fprintf(console, "%s: The encoding file is larger than %zu KiB.\n", path,
                 kEncodingFileMax / 1024);
    return -1;
  }
  return readEncodingText(path, buffer, length, record, console);
}

}  // namespace orvale
