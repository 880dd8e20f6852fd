// Hostile input: real fonts cut short or with damaged bytes, and command lines that name odd,
// missing or unusable files. Every case must end with its own message and status, leave
// the PL files made before it intact, and create or change nothing but PL files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "cli/orvale.h"
#include "pl_promise.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

// --- the damaged-font sweep ---------------------------------------------------------------------

// The whole console text of a failed conversion of "test.ttf" (under quiet, so without progress
// lines) is one of these.
struct Failure {
  const char* label;
  const char* pattern;
  bool sortedOnly;
};
const Failure kFailures[] = {
    {"sfnt version",
     R"(test\.ttf: Unsupported version of sfnt (0|[1-9A-F][0-9A-F]*)\n)"
     R"((This is (an OpenType font|a font collection|a compressed web font) [^\n]*\n)?)",
     false},
    {"missing table",
     R"(test\.ttf: Entry of `(name|head|hhea|OS/2|post|cmap|hmtx|loca|glyf)')"
     R"( is required but not found\.\n)",
     false},
    {"head version", R"(test\.ttf: Unsupported `head' version [1-9A-F][0-9A-F]*\.)", false},
    {"magic number", R"(test\.ttf: Unvalid magic number 0x[0-9a-f]{8} \(Must be 0x5F0F3CF5\.\n)",
     false},
    {"unitsPerEm 0", R"(test\.ttf: Unsupported `unitsPerEm' 0\.\n)", false},
    {"hhea version", R"(test\.ttf: Unsupported `hhea' version (0|[1-9A-F][0-9A-F]*)\.)", false},
    {"metricDataFormat", R"(test\.ttf: Unsupported `metricDataFormat' [1-9A-F][0-9A-F]*\.)", false},
    {"numberOfHMetrics 0", R"(test\.ttf: Unsupported `numberOfHMetrics' 0\.\n)", false},
    {"cmap version", R"(test\.ttf: Unsupported `cmap' version [1-9A-F][0-9A-F]*\.)", false},
    {"no byte-encoding cmap",
     R"(test\.ttf: Supported `cmap' is not found\.\n)"
     R"((Try `-e' flag with an encoding file, for example `-e ec\.enc'\.\n)?)",
     false},
    {"too many kerning data", R"(test\.ttf: Sorry\. Too many kerning data\.\nTry `-kr' flag\.\n)",
     true},
};
// The whole console text of a successful conversion: nothing, or the warnings of its kern mode,
// and of values beyond what a TFM file holds.
const std::string kBeyondWarning =
    R"((test\.ttf: [1-9][0-9]* value\(s\) lie beyond what a TFM file holds \(16 times the )"
    R"(design size\); each is written as the nearest value it holds\.\n)?)";
const std::string kSortedWarning =
    R"((test\.ttf: The [1-9][0-9]* kerning data with the absolute value less than\n)"
    R"(test\.ttf: or equal to [0-9]+\.[0-9]{7} are ignored\.\n)?)" +
    kBeyondWarning;
const std::string kStreamedWarning =
    R"((test\.ttf: More than 256 kerning data in Kerning Table\.\n)?)" + kBeyondWarning;

struct SweepTally {
  int conversions = 0;
  int failures = 0;
  std::map<std::string, int> messages;  // failures by their message
};

// Converts one damaged font in both kern modes and checks what comes back.
void checkDamaged(const Bytes& font, const std::string& what, SweepTally& tally) {
  static const std::vector<std::regex> failures = [] {
    std::vector<std::regex> list;
    for (const Failure& f : kFailures) list.emplace_back(f.pattern);
    return list;
  }();
  static const std::regex sortedSuccess(kSortedWarning);
  static const std::regex streamedSuccess(kStreamedWarning);
  const std::string fileNameLine = "(COMMENT TrueType: FileName: test.ttf)\n";

  for (const std::int16_t mode : {orvale::kSortedKerning, orvale::kStreamedKerning}) {
    support::Settings settings;
    settings.quiet = 1;
    settings.infoLevel = 10;  // every comment writer runs too
    settings.kernMode = mode;
    const support::Conversion c = support::convert(font, settings);
    const bool sorted = mode == orvale::kSortedKerning;
    ++tally.conversions;
    const std::string trace = what + (sorted ? " -kc" : " -kr") + ": " + c.console;
    if (c.result == 0) {
      EXPECT_TRUE(std::regex_match(c.console, sorted ? sortedSuccess : streamedSuccess)) << trace;
      EXPECT_EQ(plpromise::brokenPromise(c.pl), "") << trace;
    } else {
      ASSERT_EQ(c.result, -1) << trace;
      ++tally.failures;
      std::size_t i = 0;
      while (i < std::size(kFailures) &&
             ((kFailures[i].sortedOnly && !sorted) || !std::regex_match(c.console, failures[i]))) {
        ++i;
      }
      if (i < std::size(kFailures)) {
        ++tally.messages[kFailures[i].label];
      } else {
        ADD_FAILURE() << "not one of the failure messages: " << trace;
      }
    }
    ASSERT_GE(c.pl.size(), fileNameLine.size()) << trace;
    EXPECT_EQ(c.pl.substr(0, fileNameLine.size()), fileNameLine) << trace;
    EXPECT_EQ(c.pl.back(), '\n') << trace;
  }
}

// The ten fonts of ttf-bitstream-vera, one test each so that they can run side by side.
const char* const kVeraNames[] = {"Vera",     "VeraBI",   "VeraBd",   "VeraIt", "VeraMoBI",
                                  "VeraMoBd", "VeraMoIt", "VeraMono", "VeraSe", "VeraSeBd"};

class DamagedVeraFont : public testing::TestWithParam<int> {};

TEST_P(DamagedVeraFont, CutOrFlippedConvertsOrFailsWithAKnownMessage) {
  const std::string name = std::string(kVeraNames[GetParam()]) + ".ttf";
  fs::path path;
  for (const fs::path& candidate : support::veraFonts()) {
    if (candidate.filename() == name) path = candidate;
  }
  if (path.empty()) {
    if (support::inCi()) FAIL() << name << " (ttf-bitstream-vera) is not installed";
    GTEST_SKIP() << name << " (ttf-bitstream-vera) is not installed";
  }
  const auto start = std::chrono::steady_clock::now();
  // A fixed seed per font: the same positions on every run.
  std::mt19937 random(20240611u + static_cast<unsigned>(GetParam()));
  const std::string text = support::readFile(path);
  const Bytes whole(text.begin(), text.end());
  ASSERT_GT(whole.size(), 128u);
  SweepTally tally;
  for (std::size_t i = 0; i < 64; ++i) {
    // Midpoints of 64 equal parts: never empty, never whole.
    const std::size_t length = whole.size() * (2 * i + 1) / 128;
    checkDamaged(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                 name + " cut at " + std::to_string(length), tally);
    if (HasFatalFailure()) return;
  }
  for (int i = 0; i < 256; ++i) {
    const std::size_t position = random() % whole.size();
    Bytes flipped = whole;
    flipped[position] ^= 0xFFu;
    checkDamaged(flipped, name + " flipped at " + std::to_string(position), tally);
    if (HasFatalFailure()) return;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("[ sweep    ] %s: %d conversions, %d failed, %.1f s\n", name.c_str(),
              tally.conversions, tally.failures, seconds);
  for (const auto& [message, count] : tally.messages) {
    std::printf("[ sweep    ]   %5d x %s\n", count, message.c_str());
  }
  // Both outcomes must occur, or the sweep shows nothing.
  EXPECT_GT(tally.failures, 0);
  EXPECT_LT(tally.failures, tally.conversions);
}

INSTANTIATE_TEST_SUITE_P(Sweep, DamagedVeraFont,
                         testing::Range(0, static_cast<int>(std::size(kVeraNames))),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(kVeraNames[param.param]);
                         });

// --- bad command lines through the program ---------------------------------------------------

// Every file, directory and link below the directory, with what it holds and its mode bits.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    const fs::file_status status = entry.symlink_status();
    const std::string mode = std::to_string(static_cast<int>(status.permissions()));
    if (fs::is_symlink(status)) {
      entries[name] = "link " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      entries[name] = "dir " + mode;
    } else {
      entries[name] = "file " + mode + " " + support::readFile(entry.path());
    }
  }
  return entries;
}

// The entry of a file the program created: mode 0666 less the umask.
std::string fileEntry(const std::string& text) {
  const mode_t mask = umask(0);
  umask(mask);
  return "file " + std::to_string(0666 & ~mask) + " " + text;
}

std::string banner() {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  orvale::printBanner(stream);
  std::fclose(stream);
  std::string result(text, size);
  std::free(text);
  return result;
}

const std::string kHint = "Type `orvale -h' for help.\n";

Bytes font(std::uint16_t widthOfA = 1366) {
  fixture::FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', widthOfA, 0, 1409);
  fontRecipe.addGlyph('g', 1139, -431, 1082);
  return fontRecipe.build();
}

// The PL text of a font, with fileNameText in its FileName comment (the base name, with any
// parenthesis that has no partner turned into a bracket).
std::string plOf(const Bytes& bytes, const std::string& fileNameText) {
  const support::Conversion c = support::convert(bytes);
  EXPECT_EQ(c.result, 0) << c.console;
  return "(COMMENT TrueType: FileName: " + fileNameText + ")\n" + c.pl.substr(c.pl.find('\n') + 1);
}

std::string made(const std::string& input, const std::string& output) {
  std::string text = "Processing `" + input + "'.\n";
  for (const char* tag : {"name", "head", "hhea", "OS/2", "post", "cmap", "hmtx", "loca", "glyf"}) {
    text += std::string("Reading the `") + tag + "' table.\n";
  }
  return text + "File `" + output + "' was made.\n\n";
}

void put(const fs::path& root, const std::string& name, const Bytes& bytes) {
  std::ofstream file(root / name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

struct Invocation {
  std::string title;
  std::vector<std::string> args;
  int status;
  std::string err;
  std::vector<std::pair<std::string, std::string>> pls;   // PL files made: name, text
  std::vector<std::pair<std::string, Bytes>> files = {};  // beside a.ttf and b.ttf
  std::vector<std::string> directories = {};
};

std::vector<Invocation> badInvocations() {
  const std::string plA = plOf(font(), "a.ttf");
  std::vector<Invocation> rows;
  // Unrecognised options, ahead of -h and a font: the run ends at once, without help.
  for (const std::string arg :
       {"-7x", "-q1", "-ix", "-vv", "-k", "-kx", "-krr", "-kC", "-", "--", "-y", "- ", "-k r",
        "-kr\t", "-kc1", "-\xc3\xa9", "-\xff", "-Kr", "-I"}) {
    rows.push_back(
        {"unknown " + arg, {arg, "-h", "a.ttf"}, 1, arg + ": Unknown flag.\n" + kHint, {}});
  }
  // Integer options whose text is not one integer, and values out of range.
  for (const std::string arg : {"-a", "-a+", "-a12x", "-a 12", "-s1.5", "-s", "-d", "-d+-3",
                                "-a0x10", "-a1e3", "-d\t5", "-s\xd9\xa3", "-a\xef\xbc\x91"}) {
    rows.push_back({"not integral " + arg,
                    {arg, "a.ttf"},
                    1,
                    arg + ": Flag `-" + arg[1] + "' is requires just an integral argument.\n",
                    {}});
  }
  rows.push_back({"value as a separate argument",
                  {"-s", "12", "a.ttf"},
                  1,
                  "-s: Flag `-s' is requires just an integral argument.\n",
                  {}});
  const std::string forty(40, '9');
  for (const auto& [arg, range] :
       std::vector<std::pair<std::string, std::string>>{{"-a" + forty, "-32768 to 32767"},
                                                        {"-d-" + forty, "-32768 to 32767"},
                                                        {"-s+" + forty, "1000 to 32767"},
                                                        {"-s0", "1000 to 32767"}}) {
    rows.push_back({"out of range " + arg.substr(0, 4),
                    {arg, "a.ttf"},
                    1,
                    arg + ": Flag `-" + arg[1] + "' takes a value from " + range + ".\n",
                    {}});
  }
  // Empty and blank file names: neither they nor they with ".ttf" exist.
  rows.push_back({"empty name", {""}, 1, banner() + ": No such a file or directory.\n", {}});
  rows.push_back({"blank name", {" "}, 1, banner() + " : No such a file or directory.\n", {}});
  rows.push_back({"empty name between fonts",
                  {"a.ttf", "", "b.ttf"},
                  1,
                  banner() + made("a.ttf", "a.pl") + ": No such a file or directory.\n",
                  {{"a.pl", plA}}});
  // Directories, whether named as typed or found with ".ttf".
  rows.push_back(
      {"directory", {"fonts"}, 1, banner() + "fonts: Is a directory\n", {}, {}, {"fonts"}});
  rows.push_back({"directory found with .ttf",
                  {"a", "d"},
                  1,
                  banner() + made("a.ttf", "a.pl") + "d.ttf: Is a directory\n",
                  {{"a.pl", plA}},
                  {},
                  {"d.ttf"}});
  rows.push_back({"missing file",
                  {"a.ttf", "missing.ttf", "b.ttf"},
                  1,
                  banner() + made("a.ttf", "a.pl") + "missing.ttf: No such a file or directory.\n",
                  {{"a.pl", plA}}});
  rows.push_back({"font given twice",
                  {"a.ttf", "a"},
                  0,
                  banner() + made("a.ttf", "a.pl") + made("a.ttf", "a.pl"),
                  {{"a.pl", plA}}});
  // Names 1023 and 1024 bytes long that do not exist; without an extension a ".ttf" would not fit.
  const std::string name1023 = std::string(1019, 'n') + ".ttf";
  const std::string name1024 = std::string(1020, 'n') + ".ttf";
  const std::string bare1023(1023, 'n');
  rows.push_back(
      {"1023 bytes", {name1023}, 1, banner() + name1023 + ": No such a file or directory.\n", {}});
  rows.push_back(
      {"1024 bytes", {name1024}, 1, banner() + name1024 + ": File name too long.\n", {}});
  rows.push_back({"1023 bytes, no room for .ttf",
                  {bare1023},
                  1,
                  banner() + bare1023 + ": File name too long.\n",
                  {}});
  // Names with blanks, quotes, parentheses and bytes above 127: the PL file keeps the name, its
  // FileName comment pairs the parentheses.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"my font.ttf", "my font.ttf"},
      {"it's.ttf", "it's.ttf"},
      {"say \"hi\".ttf", "say \"hi\".ttf"},
      {"(a.ttf", "[a.ttf"},
      {"a).ttf", "a].ttf"},
      {"(b)c.ttf", "(b)c.ttf"},
      {")x(.ttf", "]x[.ttf"},
      {"((x).ttf", "[(x).ttf"},
      {"\xc3\xa9t\xc3\xa9.ttf", "\xc3\xa9t\xc3\xa9.ttf"},
      {"\xff\xfe.ttf", "\xff\xfe.ttf"},
      {"tab\there.ttf", "tab\there.ttf"},
      {"line\nbreak.ttf", "line\nbreak.ttf"},
  };
  for (const auto& [name, comment] : names) {
    const std::string pl = name.substr(0, name.size() - 4) + ".pl";
    rows.push_back({"name " + name,
                    {name},
                    0,
                    banner() + made(name, pl),
                    {{pl, plOf(font(), comment)}},
                    {{name, font()}}});
  }
  return rows;
}

TEST(BadInvocations, GiveTheirMessageAndStatusAndMakeOnlyPlFiles) {
  for (const Invocation& row : badInvocations()) {
    SCOPED_TRACE(row.title);
    support::TempDir dir;
    put(dir.path, "a.ttf", font());
    put(dir.path, "b.ttf", font(1500));
    for (const auto& [name, bytes] : row.files) put(dir.path, name, bytes);
    for (const std::string& name : row.directories) fs::create_directory(dir.path / name);
    std::map<std::string, std::string> expected = snapshot(dir.path);

    const support::Run r = support::runOrvale(row.args, dir.path);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.err, row.err);
    EXPECT_EQ(r.out, "");
    for (const auto& [name, text] : row.pls) expected[name] = fileEntry(text);
    EXPECT_EQ(snapshot(dir.path), expected);
  }
}

// A failing argument after two good ones and before a third: the first two PL files are the
// same bytes as from a run without the failing one, the third is not made.
TEST(BadInvocations, LeaveThePlFilesMadeBeforeThemIntact) {
  struct Failing {
    std::string title;
    std::string argument;
    std::string err;  // after the console text of the two good files
    std::vector<std::pair<std::string, std::string>> pls;  // its own PL file, if any
    std::vector<std::pair<std::string, Bytes>> files = {};
    std::vector<std::string> directories = {};
  };
  const std::string notes = "notes about fonts\n";
  const std::string name1024 = std::string(1020, 'n') + ".ttf";
  const std::vector<Failing> cases = {
      {"missing", "missing", "missing: No such a file or directory.\n", {}},
      {"directory", "fonts", "fonts: Is a directory\n", {}, {}, {"fonts"}},
      {"1024 bytes", name1024, name1024 + ": File name too long.\n", {}},
      {"not a font",
       "notes.ttf",
       "Processing `notes.ttf'.\nnotes.ttf: Unsupported version of sfnt 6E6F7465\n"
       "notes.pl could not be made because of error(s).\n",
       {},
       {{"notes.ttf", Bytes(notes.begin(), notes.end())}}},
      {"empty file",
       "empty.ttf",
       "Processing `empty.ttf'.\nempty.ttf: Unsupported version of sfnt FFFFFFFF\n"
       "empty.pl could not be made because of error(s).\n",
       {},
       {{"empty.ttf", Bytes{}}}},
      {"its own PL file",
       "x.pl",
       "x.pl: Input and output are the same file.\n",
       {},
       {{"x.pl", font()}}},
  };
  const std::vector<std::string> good = {"a.ttf", "b.ttf"};
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir reference;
    support::TempDir dir;
    for (const support::TempDir* d : {&reference, &dir}) {
      put(d->path, "a.ttf", font());
      put(d->path, "b.ttf", font(1500));
      put(d->path, "c.ttf", font(1600));
      for (const auto& [name, bytes] : c.files) put(d->path, name, bytes);
      for (const std::string& name : c.directories) fs::create_directory(d->path / name);
    }
    const support::Run clean = support::runOrvale(good, reference.path);
    ASSERT_EQ(clean.status, 0) << clean.err;
    std::map<std::string, std::string> expected = snapshot(reference.path);

    const support::Run r = support::runOrvale({"a.ttf", "b.ttf", c.argument, "c.ttf"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, clean.err + c.err);
    for (const auto& [name, text] : c.pls) expected[name] = fileEntry(text);
    EXPECT_EQ(snapshot(dir.path), expected);
  }
}

TEST(BadInvocations, TwoHundredFilesInOneRunAreAllMade) {
  support::TempDir dir;
  std::vector<std::string> args;
  std::string err = banner();
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 200; ++i) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "f%03d", i);
    const Bytes bytes = font(static_cast<std::uint16_t>(1000 + i));
    put(dir.path, std::string(stem) + ".ttf", bytes);
    args.push_back(i % 2 == 0 ? std::string(stem) : std::string(stem) + ".ttf");
    err += made(std::string(stem) + ".ttf", std::string(stem) + ".pl");
    expected[std::string(stem) + ".pl"] = fileEntry(plOf(bytes, std::string(stem) + ".ttf"));
  }
  for (const auto& [name, entry] : snapshot(dir.path)) expected[name] = entry;
  const support::Run r = support::runOrvale(args, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(snapshot(dir.path), expected);
}

// The readability test asks the system, so the outcome depends on who runs the program: root
// may read a file of mode 000, anyone else gets the not-found message for it.
void prepareUnreadable(const support::TempDir& dir) {
  put(dir.path, "a.ttf", font());
  put(dir.path, "u.ttf", font(1234));
  put(dir.path, "b.ttf", font(1500));
  fs::permissions(dir.path / "u.ttf", fs::perms::none);
  fs::permissions(dir.path, fs::perms::all);  // another user may work here too
}

const std::vector<std::string> kUnreadableArgs = {"a.ttf", "u.ttf", "b.ttf"};

TEST(BadInvocations, UnreadableFileIsReadByRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  support::TempDir dir;
  prepareUnreadable(dir);
  auto expected = snapshot(dir.path);
  const support::Run r = support::runOrvale(kUnreadableArgs, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            banner() + made("a.ttf", "a.pl") + made("u.ttf", "u.pl") + made("b.ttf", "b.pl"));
  expected["a.pl"] = fileEntry(plOf(font(), "a.ttf"));
  expected["u.pl"] = fileEntry(plOf(font(1234), "u.ttf"));
  expected["b.pl"] = fileEntry(plOf(font(1500), "b.ttf"));
  EXPECT_EQ(snapshot(dir.path), expected);
}

TEST(BadInvocations, UnreadableFileIsNotFoundForOtherUsers) {
  support::TempDir dir;
  prepareUnreadable(dir);
  auto expected = snapshot(dir.path);
  support::Run r;
  if (geteuid() != 0) {
    r = support::runOrvale(kUnreadableArgs, dir.path);
  } else {
    // Root runs the program as nobody.
    const std::string setpriv = support::findProgram("setpriv");
    if (setpriv.empty()) GTEST_SKIP() << "setpriv is missing: cannot run as another user";
    std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                     support::orvaleBinary()};
    args.insert(args.end(), kUnreadableArgs.begin(), kUnreadableArgs.end());
    r = support::runProgram(setpriv, args, dir.path);
    // setpriv's own statuses when it cannot change user or start the program
    if (r.status == 126 || r.status == 127 || (r.status == 1 && r.err.rfind("setpriv", 0) == 0)) {
      GTEST_SKIP() << "cannot run the program as nobody here: " << r.err;
    }
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, banner() + made("a.ttf", "a.pl") + "u.ttf: No such a file or directory.\n");
  expected["a.pl"] = fileEntry(plOf(font(), "a.ttf"));
  EXPECT_EQ(snapshot(dir.path), expected);
}

}  // namespace
