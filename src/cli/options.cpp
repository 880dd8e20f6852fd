#include "cli/options.h"

#include <cstdio>
#include <cstring>

#include "cli/feature_option.h"
#include "cli/orvale.h"

namespace orvale {

namespace {

const char* const usageLines[] = {
    "Usage: orvale [options] filename-1 [filename-2 ... filename-N]",
    "Options:",
    "  -s<int>  Set the DESIGNSIZE to <int>/1000 points.",
    "  -7       Process 7 bit character codes only.",
    "  -8       Process 8 bit character codes.",
    "  -q       Quiet mode.",
    "  -v       Verbose mode.",
    "  -i       Output informations about the TrueType font in the PL file.",
    "  -e<file> Map the codes through the TeX encoding file <file>.",
    "  -f<tags> Apply the OpenType features <tags> (for example -fsmcp,onum).",
    "  -m       Write a map line for pdfTeX and dvipdfmx to standard output.",
    "  -t       Write the TFM file as well as the PL file.",
    "  -l       Write LaTeX font files (.fd, .sty, .map) for the run's families.",
    "  -o<dir>  Write the files into the directory <dir>.",
    "  -x<axes> Convert a variable font at the location <axes> (for example -xwght=700).",
    "  -h       Print help. (this one)",
    "Examples:",
    "  orvale -q Courier.ttf",
    "  orvale -q -i -s12000 roman.ttf",
    "",
};

int unknownFlag(const char* argument, std::FILE* console) {
  std::fprintf(console, "%s: Unknown flag.\n", argument);
  printHelpHint(console);
  return 1;
}

// The decimal integer of text up to a character that is no digit, with an optional sign; false
// when there is none or it lies outside [low, high]. next points after it.
bool readInteger(const char* text, long low, long high, long& value, const char*& next) {
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  if (*text < '0' || *text > '9') return false;
  long magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (magnitude <= 100000) magnitude = magnitude * 10 + (*text - '0');  // stop before overflow
  }
  value = negative ? -magnitude : magnitude;
  next = text;
  return value >= low && value <= high;
}

// Reads the integer of -a, -d or -s into value; returns 0, or 1 after the message.
int integerOption(const char* argument, long low, long high, std::int16_t& value,
                  std::FILE* console) {
  const char* const text = argument + 2;
  if (!isIntegerText(text)) {
    std::fprintf(console, "%s: Flag `-%c' is requires just an integral argument.\n", argument,
                 argument[1]);
    return 1;
  }
  long number = 0;
  const char* end = nullptr;  // the end of the text: isIntegerText saw only digits after the sign
  if (!readInteger(text, low, high, number, end)) {
    std::fprintf(console, "%s: Flag `-%c' takes a value from %ld to %ld.\n", argument, argument[1],
                 low, high);
    return 1;
  }
  value = static_cast<std::int16_t>(number);
  return 0;
}

int axisValuesFault(const char* argument, std::FILE* console) {
  std::fprintf(console,
               "%s: Flag `-x' takes axis values as <tag>=<integer>, for example "
               "-xwght=700,wdth=75.\n",
               argument);
  return 1;
}

// -x<tag>=<value>[,<tag>=<value>...] into the settings' axis values, in the order given (a tag
// given twice keeps its place and takes the later value): four letters or digits, an integer
// from -32768 to 32767. Returns 0, or 1 after the message.
int axisOption(const char* argument, Settings& settings, std::FILE* console) {
  settings.axisSettingCount = 0;
  const char* at = argument + 2;
  while (true) {
    std::uint32_t tag = 0;
    for (int i = 0; i < 4; ++i) {
      if (!isLetterOrDigit(at[i])) return axisValuesFault(argument, console);
      tag = (tag << 8) | static_cast<unsigned char>(at[i]);
    }
    at += 4;
    long value = 0;
    if (*at++ != '=' || !readInteger(at, -32768, 32767, value, at)) {
      return axisValuesFault(argument, console);
    }
    int slot = 0;
    while (slot < settings.axisSettingCount && settings.axisSettings[slot].tag != tag) ++slot;
    if (slot == kAxisSettingMax) {
      std::fprintf(console, "%s: Flag `-x' takes at most %d axis values.\n", argument,
                   kAxisSettingMax);
      return 1;
    }
    if (slot == settings.axisSettingCount) ++settings.axisSettingCount;
    settings.axisSettings[slot] = AxisSetting{tag, static_cast<std::int32_t>(value)};
    if (*at == '\0') return 0;
    if (*at++ != ',') return axisValuesFault(argument, console);
  }
}

// The value of -e or -o: attached, or else the next argument (next then moves on to it); empty
// when there is none.
const char* optionValue(int argc, const char* const* argv, int& next) {
  const char* const argument = argv[next];
  if (argument[2] != '\0') return argument + 2;
  return next + 1 < argc ? argv[++next] : "";
}

}  // namespace

int checkOptions(int fontCount, int fontMax, Settings& settings, const RunOptions& options) {
  if (options.latexFiles) {
    if (options.encodingName == nullptr) {
      std::fputs("-l: Flag `-l' needs an encoding file (-e).\n", settings.console);
      return 1;
    }
    if (fontCount > fontMax) {
      std::fprintf(settings.console,
                   "-l: A run with -l takes at most %d fonts, and %d were given; convert the "
                   "families in runs of their own.\n",
                   fontMax, fontCount);
      return 1;
    }
    settings.mapLines = 1;
    settings.tfmFiles = 1;
  }
  if (settings.mapLines && options.encodingName == nullptr) {
    std::fputs("-m: Flag `-m' needs an encoding file (-e).\n", settings.console);
    return 1;
  }
  if (options.features.count > 0 && options.encodingName == nullptr) {
    std::fputs("-f: Flag `-f' needs an encoding file (-e).\n", settings.console);
    return 1;
  }
  if (settings.axisSettingCount > 0 && options.encodingName == nullptr) {
    std::fputs("-x: Flag `-x' needs an encoding file (-e).\n", settings.console);
    return 1;
  }
  return 0;
}

void printHelpHint(std::FILE* console) {
  std::fprintf(console, "Type `%s -h' for help.\n", programName);
}

int takeOption(int argc, const char* const* argv, int& next, Settings& settings,
               RunOptions& options) {
  const char* const argument = argv[next];
  const char letter = argument[1];
  const bool alone = letter != '\0' && argument[2] == '\0';
  std::FILE* const console = settings.console;
  std::int16_t value = 0;
  switch (letter) {
    case '7':
    case '8':
      if (!alone) return unknownFlag(argument, console);
      settings.charCount = letter == '7' ? 128 : 256;
      return -1;
    case 'i':
      if (!alone) return unknownFlag(argument, console);
      settings.infoLevel = 10;
      return -1;
    case 'q':
    case 'v':
      if (!alone) return unknownFlag(argument, console);
      settings.quiet = letter == 'q' ? 1 : 0;
      return -1;
    case 'm':
    case 't':
    case 'l':
      if (!alone) return unknownFlag(argument, console);
      if (letter == 'm') settings.mapLines = 1;
      if (letter == 't') settings.tfmFiles = 1;
      if (letter == 'l') options.latexFiles = true;
      return -1;
    case 'k':
      if (argument[2] == 'r' && argument[3] == '\0') {
        settings.kernMode = kStreamedKerning;
      } else if (argument[2] == 'c' && argument[3] == '\0') {
        settings.kernMode = kSortedKerning;
      } else {
        return unknownFlag(argument, console);
      }
      return -1;
    case 'a':
      if (integerOption(argument, -32768, 32767, value, console) != 0) return 1;
      settings.heightAdjust = value;
      return -1;
    case 'd':
      if (integerOption(argument, -32768, 32767, value, console) != 0) return 1;
      settings.depthAdjust = value;
      return -1;
    case 's':
      if (integerOption(argument, 1000, 32767, value, console) != 0) return 1;
      settings.designSize = value / 1000.0;
      return -1;
    case 'e':
      options.encodingName = optionValue(argc, argv, next);
      if (*options.encodingName == '\0') {
        std::fprintf(console, "%s: Flag `-e' takes the name of an encoding file.\n", argument);
        return 1;
      }
      return -1;
    case 'o':
      options.outputDirectory = optionValue(argc, argv, next);
      if (*options.outputDirectory == '\0') {
        std::fprintf(console, "%s: Flag `-o' takes the name of a directory.\n", argument);
        return 1;
      }
      return -1;
    case 'f': return takeFeatureOption(argc, argv, next, options.features, console);
    case 'x': return axisOption(argument, settings, console) != 0 ? 1 : -1;
    case 'h':
      printBanner(console);
      printUsage(console);
      return 0;
    case '-':  // the two long options every program is asked for; any other stays unknown
      if (std::strcmp(argument, "--help") == 0) {
        printBanner(console);
        printUsage(console);
        return 0;
      }
      if (std::strcmp(argument, "--version") == 0) {
        printBanner(console);
        return 0;
      }
      return unknownFlag(argument, console);
    default: return unknownFlag(argument, console);
  }
}

void printBanner(std::FILE* console) {
  std::fprintf(console, "%s version 1.0\n", programName);
  std::fputs("Copyright (C) 2026 the orvale developers.\n", console);
  std::fputs("Converts TrueType fonts into TeX property-list (PL) files.\n", console);
  std::fputs("Provided as is, without any warranty.\n\n", console);
}

void printUsage(std::FILE* console) {
  for (const char* const* line = usageLines; **line != '\0'; ++line) {
    std::fputs(*line, console);
    std::fputs("\n", console);
  }
}

std::int16_t isIntegerText(const char* text) {
  if (*text == '+' || *text == '-') ++text;
  if (*text == '\0') return 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return 0;
  }
  return 1;
}

}  // namespace orvale
