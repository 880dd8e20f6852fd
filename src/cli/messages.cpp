#include "cli/messages.h"

#include <cstdarg>

#include "cli/settings.h"

namespace orvale {

void progressMessage(const char* format, ...) {
  if (quiet) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(console, format, args);
  va_end(args);
}

void plComment(FontJob& job, int level, const char* format, ...) {
  if (level > job.infoLevel) return;
  std::fputs("(COMMENT ", job.output);
  va_list args;
  va_start(args, format);
  std::vfprintf(job.output, format, args);
  va_end(args);
  std::fputs(")\n", job.output);
}

void infoComment(FontJob& job, int level, const char* format, ...) {
  if (level > job.infoLevel) return;
  std::fputs("(COMMENT TrueType: ", job.output);
  if (job.currentTag != 0) {
    writeTag(job.currentTag, job.output);
    std::fputs(": ", job.output);
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(job.output, format, args);
  va_end(args);
  std::fputs(")\n", job.output);
}

void tagText(Tag tag, char* text) {
  text[0] = static_cast<char>((tag >> 24) & 0xFF);
  text[1] = static_cast<char>((tag >> 16) & 0xFF);
  text[2] = static_cast<char>((tag >> 8) & 0xFF);
  text[3] = static_cast<char>(tag & 0xFF);
  text[4] = '\0';
}

void writeTag(Tag tag, std::FILE* stream) {
  char text[5];
  tagText(tag, text);
  std::fputs(text, stream);
}

}  // namespace orvale
