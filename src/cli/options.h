// The command line's options: each one read into the run's settings or into what the command
// line itself does with the files (the encoding file to read, where the files go, the LaTeX
// files of -l).
#pragma once

#include "base/font_job.h"
#include "base/settings.h"

namespace orvale {

struct RunOptions {
  const char* encodingName = nullptr;     // -e: the encoding file as named
  const char* outputDirectory = nullptr;  // -o: where the files go; nullptr for here
  bool latexFiles = false;                // -l: the LaTeX files of the run's families
  FeatureList features{};                 // -f: the OpenType features, for every font's request
};

// Acts on the option argv[next], which may take the argument after it as its value (next then
// moves on to it); messages go to settings.console. Returns -1 to go on, or the exit status
// that ends the run.
int takeOption(int argc, const char* const* argv, int& next, Settings& settings,
               RunOptions& options);

// The checks of -l, -m and -x before anything is read (-l brings -m and -t with it, and takes at
// most fontMax fonts); returns 0, or 1 after the message.
int checkOptions(int fontCount, int fontMax, Settings& settings, const RunOptions& options);

// "Type `orvale -h' for help."
void printHelpHint(std::FILE* console);

}  // namespace orvale
