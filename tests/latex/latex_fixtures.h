// What the LaTeX tests share: a member of a family by its weight, width and shape, the text a
// writer puts into a stream, and a stream to read a text from.
#pragma once

#include <cstdio>
#include <string>

#include "latex/family_plan.h"
#include "support.h"

namespace latextest {

inline orvale::FamilyMember member(int weight, int width, const char* shape) {
  orvale::FamilyMember m{orvale::seriesNamed(weight, width), {}};
  std::snprintf(m.shape, sizeof m.shape, "%s", shape);
  return m;
}

// What a writer puts into a stream.
template <typename Writer>
std::string written(Writer writer) {
  std::FILE* stream = std::tmpfile();
  writer(stream);
  std::string text = support::readAll(stream);
  std::fclose(stream);
  return text;
}

// A temporary stream that holds the text, read from its start; the caller closes it.
inline std::FILE* streamOf(const std::string& text) {
  std::FILE* stream = std::tmpfile();
  std::fputs(text.c_str(), stream);
  std::rewind(stream);
  return stream;
}

}  // namespace latextest
