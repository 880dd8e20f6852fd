// Progress messages on the console and COMMENT lines in the PL file.
#pragma once

#include <cstdio>

#include "ttf/font_job.h"

namespace orvale {

// Writes a progress report to the console unless quiet is set.
void progressMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes "(COMMENT text)" into the PL file when level does not exceed the job's infoLevel.
void plComment(FontJob& job, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Like plComment, with "TrueType: " and the current table's tag ahead of the text.
void infoComment(FontJob& job, int level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Fills text (room for five characters) with the tag's four characters and a NUL.
void tagText(Tag tag, char* text);
void writeTag(Tag tag, std::FILE* stream);

}  // namespace orvale
