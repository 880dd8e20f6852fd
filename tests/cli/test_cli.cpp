// The command line end to end: the built program run in a scratch directory, with its standard
// error, exit status, standard output and PL files compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "cli/orvale.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::FontRecipe;

// --- console capture --------------------------------------------------------------------------

// Records every single write that reaches an unbuffered stream.
ssize_t recordWrite(void* cookie, const char* data, size_t size) {
  static_cast<std::vector<std::string>*>(cookie)->emplace_back(data, size);
  return static_cast<ssize_t>(size);
}

std::vector<std::string> consoleWrites(void (*print)(std::FILE*)) {
  std::vector<std::string> writes;
  cookie_io_functions_t functions{nullptr, recordWrite, nullptr, nullptr};
  std::FILE* stream = fopencookie(&writes, "w", functions);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  print(stream);
  std::fclose(stream);
  return writes;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  return text;
}

const std::string& banner() {
  static const std::string text = joined(consoleWrites(orvale::printBanner));
  return text;
}

const char* const kUsageLines[] = {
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
};

std::string usage() {
  std::string text;
  for (const char* line : kUsageLines) text += std::string(line) + "\n";
  return text;
}

const std::string kHint = "Type `orvale -h' for help.\n";

std::string unknownFlag(const std::string& argument) {
  return argument + ": Unknown flag.\n" + kHint;
}

std::string notIntegral(const std::string& argument) {
  return argument + ": Flag `-" + argument[1] + "' is requires just an integral argument.\n";
}

std::string outOfRange(const std::string& argument, long low, long high) {
  return argument + ": Flag `-" + argument[1] + "' takes a value from " + std::to_string(low) +
         " to " + std::to_string(high) + ".\n";
}

// --- fonts and their expected PL text -----------------------------------------------------------

struct Char {
  int code;
  const char* text;  // the PL notation of the code
  std::uint16_t width;
  std::int16_t yMin;
  std::int16_t yMax;
};

// A small font with codes on both sides of the 7-bit limit (127 and 128), a byte above 127, and
// one kerning pair (A, V, -80).
const Char kChars[] = {
    {'A', "C A", 1366, 0, 1409},    {'M', "C M", 1821, 0, 1409},   {'V', "C V", 1300, 0, 1409},
    {'g', "C g", 1139, -431, 1082}, {'x', "C x", 1000, 0, 1082},   {0x7F, "H 7F", 600, 0, 700},
    {0x80, "H 80", 700, -20, 800},  {0xC4, "H C4", 1366, 0, 1800},
};

Bytes tinyFont() {
  FontRecipe fontRecipe;
  std::map<int, int> glyphOf;
  for (const Char& c : kChars)
    glyphOf[c.code] = fontRecipe.addGlyph(c.code, c.width, c.yMin, c.yMax);
  fontRecipe.kern = std::vector<fixture::KernSubtable>{
      {0x0001,
       {{static_cast<std::uint16_t>(glyphOf['A']), static_cast<std::uint16_t>(glyphOf['V']), -80}},
       {},
       std::nullopt}};
  return fontRecipe.build();
}

// Another font, so that a test can tell which of two files was read.
Bytes otherFont() {
  FontRecipe fontRecipe;
  fontRecipe.names = {{0, "Copyright other"}, {1, "Other Serif"}};
  fontRecipe.addGlyph('B', 1200, -10, 1400);
  return fontRecipe.build();
}

// A font that fails in its cmap reader, after the name table has been written.
Bytes badCmapFont() {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  return fixture::buildFont(fixture::replaced(
      fontRecipe.tables(), "cmap", fixture::cmapTable({fixture::byteEncoding({{'A', 1}})}, 1)));
}

std::string fixed7(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7f", value);
  return text;
}

struct PlSettings {
  double designSize = 10.0;
  int heightAdjust = 0;
  int depthAdjust = 0;
  int charCount = 256;
};

// A value as the PL file has it: beyond what a TFM file holds, the most it holds, counted.
std::string held7(double value, int& beyond) {
  if (std::fabs(value) <= 15.999999) return fixed7(value);
  ++beyond;
  return value < 0 ? "-15.9999990" : "15.9999990";
}

// The warning for values beyond what a TFM file holds.
std::string beyondWarning(const std::string& input, int count) {
  return input + ": " + std::to_string(count) +
         " value(s) lie beyond what a TFM file holds (16 times the design size); each is "
         "written as the nearest value it holds.\n";
}

// The PL file of tinyFont, from its glyph values; beyond counts the values written as the most
// a TFM file holds.
std::string tinyPl(const std::string& fileName, const PlSettings& s, int& beyond) {
  std::string pl = "(COMMENT TrueType: FileName: " + fileName +
                   ")\n"
                   "(COMMENT TrueType: name: Copyright: Copyright test)\n"
                   "(FAMILY Test Sans)\n"
                   "(CHECKSUM H 0)\n"
                   "(DESIGNSIZE R " +
                   fixed7(s.designSize) +
                   ")\n"
                   "(FACE F MRR)\n"
                   "(FONTDIMEN\n"
                   "  (SLANT R -0.0000000) (SPACE R 0.333334)\n"
                   "  (STRETCH R 0.1666667) (SHRINK R 0.111112)\n"
                   "  (XHEIGHT R 0.5283203) (QUAD R 0.8891602)\n"
                   "  (EXTRASPACE R 0.111112) )\n";
  for (const Char& c : kChars) {
    if (c.code >= s.charCount) continue;
    pl += std::string("(CHARACTER ") + c.text + " (CHARWD R " + fixed7(c.width / 2048.0) + ")";
    if (c.yMax > 0) {
      pl += " (CHARHT R " + held7(c.yMax / 2048.0 + s.heightAdjust / 1000.0, beyond) + ")";
    }
    if (c.yMin < 0) {
      pl += " (CHARDP R " + held7(-c.yMin / 2048.0 + s.depthAdjust / 1000.0, beyond) + ")";
    }
    pl += " )\n";
  }
  return pl + "(LIGTABLE\n  (LABEL C A)\n  (KRN C V R " + fixed7(-80 / 2048.0) + ")\n  (STOP) )\n";
}

std::string tinyPl(const std::string& fileName, const PlSettings& s = {}) {
  int beyond = 0;
  return tinyPl(fileName, s, beyond);
}

// The PL file of any font, from the in-process conversion, under the given file name.
std::string plOf(const Bytes& font, const std::string& fileName) {
  const support::Conversion c = support::convert(font);
  EXPECT_EQ(c.result, 0) << c.console;
  return "(COMMENT TrueType: FileName: " + fileName + ")\n" + c.pl.substr(c.pl.find('\n') + 1);
}

std::string reading(const std::vector<std::string>& tags) {
  std::string text;
  for (const std::string& tag : tags) text += "Reading the `" + tag + "' table.\n";
  return text;
}

const std::vector<std::string> kCharacterTables = {"name", "head", "hhea", "OS/2", "post",
                                                   "cmap", "hmtx", "loca", "glyf"};

// What the console shows for tinyFont (kern = true) or otherFont between the two progress lines.
std::string conversionLog(bool kern) {
  std::string text = reading(kCharacterTables);
  if (kern)
    text += reading({"kern"}) + "1 kerning data found.\nSorting kerning data by absolute value.\n";
  return text;
}

std::string made(const std::string& input, const std::string& output, bool kern = true) {
  return "Processing `" + input + "'.\n" + conversionLog(kern) + "File `" + output +
         "' was made.\n\n";
}

// The console of badCmapFont: the tables up to cmap, whose message the failure line continues.
std::string badCmapLog(const std::string& input, const std::string& output) {
  return "Processing `" + input + "'.\n" +
         reading({"name", "head", "hhea", "OS/2", "post", "cmap"}) + input +
         ": Unsupported `cmap' version 1." + output + " could not be made because of error(s).\n";
}

// --- running the program ----------------------------------------------------------------------

void put(const support::TempDir& dir, const std::string& name, const Bytes& bytes) {
  const fs::path path = dir.path / name;
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  dir.write(name, bytes);
}

// Runs orvale in the directory; standard output must stay empty whatever happens.
support::Run run(const support::TempDir& dir, const std::vector<std::string>& args) {
  support::Run r = support::runOrvale(args, dir.path);
  EXPECT_EQ(r.out, "") << "standard output was written";
  return r;
}

std::vector<std::string> withPl(std::vector<std::string> names,
                                const std::vector<std::string>& pls) {
  names.insert(names.end(), pls.begin(), pls.end());
  std::sort(names.begin(), names.end());
  return names;
}

// --- banner and help --------------------------------------------------------------------------

TEST(Banner, IsFourWritesEndingInAnEmptyLine) {
  const std::vector<std::string> writes = consoleWrites(orvale::printBanner);
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[0], "orvale version 1.0\n");
  EXPECT_NE(writes[1].find("the orvale developers"), std::string::npos) << writes[1];
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(writes[i].find('\n'), writes[i].size() - 1) << "one line: " << writes[i];
  }
  ASSERT_GE(writes[3].size(), 3u);
  EXPECT_EQ(writes[3].substr(writes[3].size() - 2), "\n\n");
  EXPECT_EQ(writes[3].find('\n'), writes[3].size() - 2) << writes[3];
}

TEST(Usage, WritesEachLineThenALineEnd) {
  const std::vector<std::string> writes = consoleWrites(orvale::printUsage);
  constexpr std::size_t kLines = std::size(kUsageLines);
  ASSERT_EQ(writes.size(), 2 * kLines);
  for (std::size_t i = 0; i < kLines; ++i) {
    EXPECT_EQ(writes[2 * i], kUsageLines[i]);
    EXPECT_EQ(writes[2 * i + 1], "\n");
  }
}

TEST(Help, ShowsBannerAndUsageAndLooksAtNothingAfterIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"-h"},
      {"-q", "-h"},
      {"-help", "font.ttf", "missing"},
      {"-hx"},
      {"-7", "-i", "-h", "-x", "font.ttf"},
      {"-h", "-a12x"},
      {"--help"},
      {"-q", "--help", "font.ttf"},
      {"-i", "--help", "--version", "-x"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.front() + " ... (" + std::to_string(args.size()) + " arguments)");
    support::TempDir dir;
    put(dir, "font.ttf", tinyFont());
    const support::Run r = run(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner() + usage());
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"font.ttf"});
  }
}

// --version writes the banner alone, whatever -q says, and looks at nothing after it.
TEST(Version, ShowsTheBannerAloneAndLooksAtNothingAfterIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"--version"},
      {"-q", "--version"},
      {"-7", "--version", "font.ttf", "missing"},
      {"--version", "--help", "-x"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.front() + " ... (" + std::to_string(args.size()) + " arguments)");
    support::TempDir dir;
    put(dir, "font.ttf", tinyFont());
    const support::Run r = run(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, banner());
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"font.ttf"});
  }
}

TEST(NoInput, ShowsBannerEvenWhenQuiet) {
  const std::vector<std::vector<std::string>> cases = {{}, {"-q"}, {"-v", "-7", "-kr", "-s12000"}};
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.size());
    support::TempDir dir;
    const support::Run r = run(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner() + "No input.\n" + kHint);
  }
}

// --- option errors ------------------------------------------------------------------------------

struct OptionError {
  std::vector<std::string> args;
  std::string err;
};

TEST(Options, ErrorsEndTheRunWithoutBannerOrFile) {
  const std::vector<OptionError> cases = {
      // unrecognised: the message and the help hint
      {{"-7x"}, unknownFlag("-7x")},
      {{"-q1"}, unknownFlag("-q1")},
      {{"-ix"}, unknownFlag("-ix")},
      {{"-vv"}, unknownFlag("-vv")},
      {{"-8 "}, unknownFlag("-8 ")},
      {{"-k"}, unknownFlag("-k")},
      {{"-kx"}, unknownFlag("-kx")},
      {{"-krr"}, unknownFlag("-krr")},
      {{"-kcc"}, unknownFlag("-kcc")},
      {{"-kC"}, unknownFlag("-kC")},
      {{"-kR"}, unknownFlag("-kR")},
      {{"-"}, unknownFlag("-")},
      {{"--"}, unknownFlag("--")},
      {{"--helpx"}, unknownFlag("--helpx")},
      {{"--help="}, unknownFlag("--help=")},
      {{"--Version"}, unknownFlag("--Version")},
      {{"--versions"}, unknownFlag("--versions")},
      {{"--h"}, unknownFlag("--h")},
      {{"-y", "--help"}, unknownFlag("-y")},
      {{"--usage"}, unknownFlag("--usage")},
      {{"-Q"}, unknownFlag("-Q")},
      {{"-y", "-h"}, unknownFlag("-y")},
      {{"-q", "-7", "-z"}, unknownFlag("-z")},
      // -x's values: see test_variable_fonts.cpp
      // integer text that is not one: the message alone
      {{"-a"}, notIntegral("-a")},
      {{"-a+"}, notIntegral("-a+")},
      {{"-d-"}, notIntegral("-d-")},
      {{"-a12x"}, notIntegral("-a12x")},
      {{"-a 12"}, notIntegral("-a 12")},
      {{"-a12 "}, notIntegral("-a12 ")},
      {{"-a+-1"}, notIntegral("-a+-1")},
      {{"-s1.5"}, notIntegral("-s1.5")},
      {{"-s"}, notIntegral("-s")},
      {{"-s", "12"}, notIntegral("-s")},
      {{"-d", "-30"}, notIntegral("-d")},
      // values outside the accepted ranges
      {{"-a32768"}, outOfRange("-a32768", -32768, 32767)},
      {{"-a-32769"}, outOfRange("-a-32769", -32768, 32767)},
      {{"-d32768"}, outOfRange("-d32768", -32768, 32767)},
      {{"-d-32769"}, outOfRange("-d-32769", -32768, 32767)},
      {{"-s999"}, outOfRange("-s999", 1000, 32767)},
      {{"-s32768"}, outOfRange("-s32768", 1000, 32767)},
      {{"-s0"}, outOfRange("-s0", 1000, 32767)},
      {{"-s-12000"}, outOfRange("-s-12000", 1000, 32767)},
      {{"-s40000"}, outOfRange("-s40000", 1000, 32767)},
      {{"-a65548"}, outOfRange("-a65548", -32768, 32767)},
      {{"-a" + std::string(40, '9')}, outOfRange("-a" + std::string(40, '9'), -32768, 32767)},
      {{"-d-1" + std::string(39, '0')}, outOfRange("-d-1" + std::string(39, '0'), -32768, 32767)},
      {{"-s+18446744073709551617"}, outOfRange("-s+18446744073709551617", 1000, 32767)},
  };
  for (const OptionError& c : cases) {
    SCOPED_TRACE(c.args.back());
    support::TempDir dir;
    put(dir, "font.ttf", tinyFont());
    std::vector<std::string> args = c.args;
    args.push_back("font.ttf");
    const support::Run r = run(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"font.ttf"});
  }
}

struct OptionEffect {
  std::vector<std::string> options;
  PlSettings pl;
};

TEST(Options, SetTheValuesOfThePlFileInTheOrderGiven) {
  const std::vector<OptionEffect> cases = {
      {{}, {}},
      {{"-a+12", "-d-30"}, {10.0, 12, -30, 256}},
      {{"-a-32768", "-d32767"}, {10.0, -32768, 32767, 256}},
      {{"-a32767", "-d-32768"}, {10.0, 32767, -32768, 256}},
      {{"-a0012"}, {10.0, 12, 0, 256}},
      {{"-s12000"}, {12.0, 0, 0, 256}},
      {{"-s1000"}, {1.0, 0, 0, 256}},
      {{"-s32767"}, {32.767, 0, 0, 256}},
      {{"-s+1500", "-s11000"}, {11.0, 0, 0, 256}},
      {{"-7"}, {10.0, 0, 0, 128}},
      {{"-8", "-7"}, {10.0, 0, 0, 128}},
      {{"-7", "-8"}, {10.0, 0, 0, 256}},
      {{"-a5", "-a-5"}, {10.0, -5, 0, 256}},
  };
  for (const OptionEffect& c : cases) {
    std::string trace;
    for (const std::string& option : c.options) trace += option + " ";
    SCOPED_TRACE(trace);
    support::TempDir dir;
    put(dir, "font.ttf", tinyFont());
    std::vector<std::string> args = c.options;
    args.push_back("-q");
    args.push_back("font.ttf");
    const support::Run r = run(dir, args);
    int beyond = 0;
    const std::string pl = tinyPl("font.ttf", c.pl, beyond);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, beyond > 0 ? beyondWarning("font.ttf", beyond) : "");
    EXPECT_EQ(dir.read("font.pl"), pl);
  }
}

TEST(Options, LaterQuietOrVerboseAndKernModeWin) {
  struct Case {
    std::vector<std::string> options;
    std::string err;
  };
  const std::string streamed = "Processing `font.ttf'.\n" + reading(kCharacterTables) +
                               reading({"kern"}) + "File `font.pl' was made.\n\n";
  const std::vector<Case> cases = {
      {{"-q", "-v"}, banner() + made("font.ttf", "font.pl")},
      {{"-v", "-q"}, ""},
      {{"-kr"}, banner() + streamed},
      {{"-kc", "-kr"}, banner() + streamed},
      {{"-kr", "-kc"}, banner() + made("font.ttf", "font.pl")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front() + " " + c.options.back());
    support::TempDir dir;
    put(dir, "font.ttf", tinyFont());
    std::vector<std::string> args = c.options;
    args.push_back("font.ttf");
    const support::Run r = run(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    // The pair's LIGTABLE is the same in both kern modes.
    EXPECT_EQ(dir.read("font.pl"), tinyPl("font.ttf"));
  }
}

// --- the file loop ------------------------------------------------------------------------------

struct LoopCase {
  const char* title;
  std::vector<std::pair<std::string, Bytes>> files;
  std::vector<std::string> args;
  int status;
  std::string err;
  std::vector<std::pair<std::string, std::string>> pls;  // every PL file the run leaves
};

TEST(FileLoop, FindsEachFontAndNamesItsPlFile) {
  const Bytes tiny = tinyFont();
  const Bytes other = otherFont();
  const Bytes bad = badCmapFont();
  const std::vector<LoopCase> cases = {
      {"name without extension",
       {{"times.ttf", tiny}},
       {"times"},
       0,
       banner() + made("times.ttf", "times.pl"),
       {{"times.pl", tinyPl("times.ttf")}}},
      {"existing name without extension is read as typed",
       {{"times.ttf", tiny}, {"times", other}},
       {"times"},
       0,
       banner() + made("times", "times.pl", false),
       {{"times.pl", plOf(other, "times")}}},
      {"other extension replaced, PL in the cwd",
       {{"fonts/times.ttf", tiny}},
       {"fonts/times.otf"},
       0,
       banner() + made("fonts/times.ttf", "times.pl"),
       {{"times.pl", tinyPl("times.ttf")}}},
      {"dot in a directory name",
       {{"my.fonts/times.ttf", tiny}},
       {"my.fonts/times"},
       0,
       banner() + made("my.fonts/times.ttf", "times.pl"),
       {{"times.pl", tinyPl("times.ttf")}}},
      {"last dot of the base name",
       {{"a.b.ttf", tiny}},
       {"a.b.ttf"},
       0,
       banner() + made("a.b.ttf", "a.b.pl"),
       {{"a.b.pl", tinyPl("a.b.ttf")}}},
      {"colon ends the directory part",
       {{"c:font.ttf", tiny}},
       {"c:font.ttf"},
       0,
       banner() + made("c:font.ttf", "font.pl"),
       {{"font.pl", tinyPl("font.ttf")}}},
      {"backslash ends the directory part",
       {{"dir\\font.ttf", tiny}},
       {"dir\\font.ttf"},
       0,
       banner() + made("dir\\font.ttf", "font.pl"),
       {{"font.pl", tinyPl("font.ttf")}}},
      {"missing names the argument as typed",
       {{"times.ttf", tiny}},
       {"missing"},
       1,
       banner() + "missing: No such a file or directory.\n",
       {}},
      {"an option after a file name is a file name",
       {{"a.ttf", tiny}},
       {"a.ttf", "-q"},
       1,
       banner() + made("a.ttf", "a.pl") + "-q: No such a file or directory.\n",
       {{"a.pl", tinyPl("a.ttf")}}},
      {"a file named -q",
       {{"a.ttf", tiny}, {"-q.ttf", other}},
       {"a.ttf", "-q"},
       0,
       banner() + made("a.ttf", "a.pl") + made("-q.ttf", "-q.pl", false),
       {{"a.pl", tinyPl("a.ttf")}, {"-q.pl", plOf(other, "-q.ttf")}}},
      {"second of three fails",
       {{"one.ttf", tiny}, {"bad.ttf", bad}, {"three.ttf", tiny}},
       {"one.ttf", "bad.ttf", "three.ttf"},
       1,
       banner() + made("one.ttf", "one.pl") + badCmapLog("bad.ttf", "bad.pl"),
       {{"one.pl", tinyPl("one.ttf")}}},
      {"quiet run that makes every file",
       {{"one.ttf", tiny}, {"two.ttf", other}},
       {"-q", "one", "two"},
       0,
       "",
       {{"one.pl", tinyPl("one.ttf")}, {"two.pl", plOf(other, "two.ttf")}}},
      {"quiet run that fails shows the errors only",
       {{"one.ttf", tiny}, {"bad.ttf", bad}},
       {"-q", "one.ttf", "bad.ttf", "missing"},
       1,
       "bad.ttf: Unsupported `cmap' version 1.bad.pl could not be made because of error(s).\n",
       {{"one.pl", tinyPl("one.ttf")}}},
      {"same base name in two directories",
       {{"a/f.ttf", tiny}, {"b/f.ttf", other}},
       {"a/f.ttf", "b/f"},
       0,
       banner() + made("a/f.ttf", "f.pl") + made("b/f.ttf", "f.pl", false),
       {{"f.pl", plOf(other, "f.ttf")}}},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir dir;
    for (const auto& [name, bytes] : c.files) put(dir, name, bytes);
    const std::vector<std::string> before = dir.listing();
    const support::Run r = run(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    std::vector<std::string> plNames;
    for (const auto& [name, text] : c.pls) {
      plNames.push_back(name);
      EXPECT_EQ(dir.read(name), text) << name;
    }
    EXPECT_EQ(dir.listing(), withPl(before, plNames));
  }
}

// A relative path of exactly the given length that ends in leaf, through directories of at most
// 200 bytes each (a single name may not exceed 255 bytes).
std::string pathOfLength(std::size_t length, const std::string& leaf) {
  std::string path;
  std::size_t left = length - leaf.size();
  while (left > 0) {
    std::size_t step = std::min<std::size_t>(left, 201);  // name and slash
    if (left - step == 1) --step;
    path += std::string(step - 1, 'd') + "/";
    left -= step;
  }
  return path + leaf;
}

TEST(FileLoop, RefusesNamesThatDoNotFitThePathBuffer) {
  struct Case {
    std::size_t argumentLength;
    std::string leaf;     // last part of the argument
    std::string created;  // the file that exists: the argument, or it with ".ttf"
    bool fits;
  };
  const std::vector<Case> cases = {
      {1023, "f.ttf", "f.ttf", true}, {1024, "f.ttf", "f.ttf", false},
      {1019, "f", "f.ttf", true},  // 1023 with the ".ttf" put in
      {1020, "f", "f.ttf", false},    {1021, "f.otf", "f.ttf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argumentLength);
    support::TempDir dir;
    const std::string argument = pathOfLength(c.argumentLength, c.leaf);
    ASSERT_EQ(argument.size(), c.argumentLength);
    const std::string input = argument.substr(0, argument.size() - c.leaf.size()) + c.created;
    put(dir, input, tinyFont());
    const std::vector<std::string> before = dir.listing();
    const support::Run r = run(dir, {argument});
    if (c.fits) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, banner() + made(input, "f.pl"));
      EXPECT_EQ(dir.read("f.pl"), tinyPl("f.ttf"));
      EXPECT_EQ(dir.listing(), withPl(before, {"f.pl"}));
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, banner() + argument + ": File name too long.\n");
      EXPECT_EQ(dir.listing(), before);
    }
  }
}

TEST(FileLoop, RefusesAnInputThatIsItsOwnPlFile) {
  struct Case {
    std::string argument;
    bool hardLink;  // x.pl in the cwd is a hard link to the argument
  };
  const std::vector<Case> cases = {{"x.pl", false}, {"./x.pl", false}, {"fonts/x.pl", true}};
  const Bytes font = tinyFont();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    support::TempDir dir;
    put(dir, c.argument, font);
    if (c.hardLink) fs::create_hard_link(dir.path / c.argument, dir.path / "x.pl");
    const std::vector<std::string> before = dir.listing();
    const support::Run refused = run(dir, {c.argument});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, banner() + c.argument + ": Input and output are the same file.\n");
    EXPECT_EQ(dir.read("x.pl"), std::string(font.begin(), font.end()));
    EXPECT_EQ(dir.listing(), before);
  }
}

TEST(FileLoop, ConvertsAPlNamedFontFromAnotherDirectory) {
  // Same name as its PL file, but another file: nothing to refuse.
  support::TempDir dir;
  put(dir, "fonts/x.pl", tinyFont());
  const support::Run r = run(dir, {"-q", "fonts/x.pl"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("x.pl"), tinyPl("x.pl"));
}

TEST(FileLoop, ReportsAPlFileThatCannotBeCreatedWithTheInputPath) {
  struct Case {
    const char* title;
    void (*prepare)(const fs::path& plPath);
    int error;
  };
  const std::vector<Case> cases = {
      {"a directory in the way", [](const fs::path& p) { fs::create_directory(p); }, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir dir;
    put(dir, "fonts/x.ttf", tinyFont());
    c.prepare(dir.path / "x.pl");
    const std::vector<std::string> before = dir.listing();
    const support::Run r = run(dir, {"fonts/x", "never.ttf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, banner() + "fonts/x.ttf: " + std::strerror(c.error) + "\n");
    EXPECT_EQ(dir.listing(), before);
  }
}

TEST(FileLoop, ReportsAFailedWriteAsNotMade) {
  // The run may write no file beyond kLimit bytes: the small PL file (with -i, larger than the
  // limit, smaller than a stream buffer) fails when it is flushed at the end, Vera's already
  // during the conversion. The earlier x.pl stays as it was, and nothing else is left.
  constexpr long kLimit = 1024;
  struct Case {
    const char* title;
    Bytes font;
    std::vector<std::string> options;
    bool quiet;
  };
  std::vector<Case> cases = {{"small font", tinyFont(), {"-i"}, false},
                             {"small font, quiet", tinyFont(), {"-i", "-q"}, true}};
  const fs::path vera = fs::path(ORVALE_SOURCE_DIR) / "samples" / "Vera.ttf";
  if (fs::exists(vera)) {
    const std::string bytes = support::readFile(vera);
    cases.push_back({"Vera", Bytes(bytes.begin(), bytes.end()), {}, false});
    cases.push_back(
        {"Vera, streamed kerning, quiet", Bytes(bytes.begin(), bytes.end()), {"-kr", "-q"}, true});
  } else {
    ADD_FAILURE() << "the bundled sample font is missing: " << vera;
  }
  const std::string earlier = "(COMMENT an earlier x.pl)\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> args = c.options;
    args.push_back("x.ttf");
    // The same run without the limit gives the console text up to the end of the conversion.
    support::TempDir good;
    put(good, "x.ttf", c.font);
    const support::Run reference = run(good, args);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_GT(fs::file_size(good.path / "x.pl"), static_cast<std::uintmax_t>(kLimit));
    ASSERT_LT(reference.err.size(), static_cast<std::size_t>(kLimit));  // the console fits
    const std::string madeLine = c.quiet ? "" : "File `x.pl' was made.\n\n";
    ASSERT_GE(reference.err.size(), madeLine.size());
    const std::size_t converted = reference.err.size() - madeLine.size();
    ASSERT_EQ(reference.err.substr(converted), madeLine);

    support::TempDir dir;
    put(dir, "x.ttf", c.font);
    dir.write("x.pl", earlier);
    const std::vector<std::string> before = dir.listing();
    support::Launch launch;
    launch.fileSizeLimit = kLimit;
    const support::Run r = support::runOrvale(args, dir.path, launch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, reference.err.substr(0, converted) + "x.pl: " + std::strerror(EFBIG) + "\n" +
                         "x.pl could not be made because of error(s).\n");
    EXPECT_EQ(dir.listing(), before);
    EXPECT_EQ(dir.read("x.pl"), earlier);
  }
  // Vera's PL file is larger than one stream buffer, so its writes fail before the end.
  if (fs::exists(vera)) {
    support::TempDir dir;
    fs::copy_file(vera, dir.path / "Vera.ttf");
    ASSERT_EQ(run(dir, {"-q", "Vera.ttf"}).status, 0);
    EXPECT_GT(fs::file_size(dir.path / "Vera.pl"), static_cast<std::uintmax_t>(BUFSIZ));
  }
}

}  // namespace
