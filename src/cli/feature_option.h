// The option -f: the OpenType features whose substitutions the codes' glyphs go through, and
// the part of the output files' names that they give.
#pragma once

#include <cstdio>

#include "base/font_job.h"

namespace orvale {

// Adds the comma-separated feature tags of -f (text, "smcp,onum"; each four letters or digits)
// to the list, a tag given before counting once. Returns 0, or 1 after the message on the
// console, for an empty list, a tag of another form, or more than kFeatureMax tags in all.
int takeFeatureTags(const char* text, FeatureList& features, std::FILE* console);

// The option argv[next], "-f<tags>", or "-f" with the tags in the next argument (next then moves
// on to it): -1 to go on, or 1 after the message.
int takeFeatureOption(int argc, const char* const* argv, int& next, FeatureList& features,
                      std::FILE* console);

// Appends "-<tag>" for each feature, in their order, to the stem (a NUL-terminated name in its
// buffer), leaving room for an extension of four bytes; false, with the stem as it was, when they
// do not fit.
bool appendFeatureTags(const FeatureList& features, char (&stem)[kPathBufferSize]);

}  // namespace orvale
