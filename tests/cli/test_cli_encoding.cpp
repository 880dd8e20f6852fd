// The -e option on the command line: its forms, where the encoding file is found (as named, or
// through kpsewhich for a bare name), and the refusals, all before any PL file is made.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// An encoding with A at code 65 and B at 66.
std::string encodingText(const std::string& name = "TestEncoding") {
  return road::encodingText({{'A', "A"}, {'B', "B"}}, "% a test encoding\n", name);
}

// A font with a Unicode map only: A and B.
fixture::Bytes unicodeFont() {
  fixture::FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('B', 1300, 0, 1409);
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}, {'B', 2}})};
  return fontRecipe.build();
}

support::Run run(const support::TempDir& dir, const std::vector<std::string>& args) {
  support::Run r = support::runOrvale(args, dir.path);
  EXPECT_EQ(r.out, "") << "standard output was written";
  return r;
}

// A kpsewhich that prints the path given (or nothing) in a folder of its own.
void putKpsewhich(const support::TempDir& dir, const std::string& found) {
  fs::create_directories(dir.path / "bin");
  const std::string script =
      "#!/bin/sh\n" + (found.empty() ? "exit 1\n" : "echo '" + found + "'\n");
  dir.write("bin/kpsewhich", script);
  fs::permissions(dir.path / "bin/kpsewhich", fs::perms::owner_all);
}

TEST(EncodingOption, TakesTheFileAttachedOrAsTheNextArgument) {
  const std::vector<Names> cases = {
      {"-q", "-eown.enc", "font.ttf"},
      {"-q", "-e", "own.enc", "font.ttf"},
      {"-e", "missing.enc", "-q", "-e", "own.enc", "font.ttf"},  // a later -e replaces one before
  };
  for (const Names& args : cases) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    support::TempDir dir;
    dir.write("font.ttf", unicodeFont());
    dir.write("own.enc", encodingText("OwnEncoding"));
    const support::Run r = run(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string pl = dir.read("font.pl");
    EXPECT_NE(pl.find("(CODINGSCHEME OwnEncoding)\n"), std::string::npos) << pl;
    EXPECT_NE(pl.find("(CHARACTER C A "), std::string::npos);
    EXPECT_NE(pl.find("(CHARACTER C B "), std::string::npos);
  }
}

// Every fault of the option or of the encoding file ends the run before any PL file, with no
// banner and no help hint.
TEST(EncodingOption, FaultsEndTheRunBeforeAnyPlFile) {
  struct Case {
    const char* name;
    Names args;
    std::string err;  // "DIR" stands for the directory's path
  };
  const std::vector<Case> cases = {
      {"-e with nothing after it", {"-e"}, "-e: Flag `-e' takes the name of an encoding file.\n"},
      {"-e with an empty name",
       {"-e", "", "font.ttf"},
       "-e: Flag `-e' takes the name of an encoding file.\n"},
      {"a missing file",
       {"-e", "missing.enc", "font.ttf"},
       "missing.enc: The encoding file was not found, neither as given nor by kpsewhich.\n"},
      {"a missing file named with a folder",
       {"-e", "./own.enc.gone", "font.ttf"},
       "./own.enc.gone: No such file or directory\n"},
      {"a directory", {"-e", "folder", "font.ttf"}, "folder: Is a directory\n"},
      {"a faulty file",
       {"-e", "faulty.enc", "font.ttf"},
       "faulty.enc:3: expected a glyph name (/name), found 'B'\n"},
      {"an unknown long flag",
       {"--e", "font.ttf"},
       "--e: Unknown flag.\nType `orvale -h' for help.\n"},
      {"a bare --", {"--", "font.ttf"}, "--: Unknown flag.\nType `orvale -h' for help.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    dir.write("font.ttf", unicodeFont());
    dir.write("faulty.enc", "% faulty\n/E [\nB\n");
    fs::create_directory(dir.path / "folder");
    const support::PathSetting path((dir.path / "bin").string() + ":" + support::currentPath());
    putKpsewhich(dir, "");  // finds nothing
    const support::Run r = run(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(dir.path / "font.pl"));
  }
}

// An encoding file that cannot be found says where it was looked for; a name that is never looked
// up, and a path that kpsewhich gives but that cannot be opened, get the system's text.
TEST(EncodingOption, SaysWhereAMissingFileWasLookedFor) {
  struct Case {
    const char* name;
    std::string kpsewhich;  // "none": not on PATH; else what it prints ("" for nothing)
    std::string encoding;
    std::string err;
  };
  const std::string notFound =
      ": The encoding file was not found, neither as given nor by "
      "kpsewhich.\n";
  const std::string notInstalled =
      ": The encoding file was not found as given, and kpsewhich is "
      "not installed to look for it.\n";
  const std::vector<Case> cases = {
      {"kpsewhich finds nothing", "", "ecc.enc", "ecc.enc" + notFound},
      {"kpsewhich is not installed", "none", "ecc.enc", "ecc.enc" + notInstalled},
      {"a name with a folder, kpsewhich there", "", "enc/ecc.enc",
       "enc/ecc.enc: No such file or directory\n"},
      {"a name with a folder, no kpsewhich", "none", "./ecc.enc",
       "./ecc.enc: No such file or directory\n"},
      {"a name kpsewhich would take for an option", "none", "-ecc.enc",
       "-ecc.enc: No such file or directory\n"},
      {"kpsewhich gives a path that is not there", "/gone/ecc.enc", "ecc.enc",
       "/gone/ecc.enc: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    dir.write("font.ttf", unicodeFont());
    fs::create_directory(dir.path / "bin");
    if (c.kpsewhich != "none") putKpsewhich(dir, c.kpsewhich);
    // Without kpsewhich, PATH holds only the empty folder.
    const support::PathSetting path(c.kpsewhich == "none" ? (dir.path / "bin").string()
                                                          : (dir.path / "bin").string() + ":" +
                                                                support::currentPath());
    const support::Run r = run(dir, {"-q", "-e", c.encoding, "font.ttf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(dir.path / "font.pl"));
  }
}

// The encoding file is read after the check for a file name: without one, nothing is read.
TEST(EncodingOption, NoInputComesFirst) {
  support::TempDir dir;
  const support::Run r = run(dir, {"-e", "missing.enc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No input.\nType `orvale -h' for help.\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("missing.enc"), std::string::npos) << r.err;
}

// A bare name that cannot be opened is looked up with kpsewhich, as TeX finds its files; a name
// with a folder in it is not.
TEST(EncodingOption, BareNameIsFoundThroughKpsewhich) {
  support::TempDir dir;
  dir.write("font.ttf", unicodeFont());
  fs::create_directories(dir.path / "texmf");
  dir.write("texmf/found.enc", encodingText("FoundEncoding"));
  const std::string found = (dir.path / "texmf/found.enc").string();
  putKpsewhich(dir, found);
  const support::PathSetting path((dir.path / "bin").string() + ":" + support::currentPath());

  support::Run r = run(dir, {"-q", "-i", "-e", "found.enc", "font.ttf"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string pl = dir.read("font.pl");
  EXPECT_NE(pl.find("(CODINGSCHEME FoundEncoding)\n"), std::string::npos) << pl;
  EXPECT_NE(pl.find("(COMMENT TrueType: cmap: Encoding: FoundEncoding, read from " + found + ")"),
            std::string::npos)
      << pl;

  r = run(dir, {"-q", "-e", "./found.enc", "font.ttf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "./found.enc: No such file or directory\n");

  // A name that kpsewhich would take for one of its options is not handed to it.
  for (const std::string name : {"--version", "-expand-var=$HOME", "-found.enc"}) {
    r = run(dir, {"-q", "-e", name, "font.ttf"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, name + ": No such file or directory\n");
  }
  EXPECT_EQ(dir.read("font.pl"), pl);
}

// The real kpsewhich finds TeX's own encodings.
TEST(EncodingOption, FindsTexsOwnEncodingFiles) {
  if (support::findProgram("kpsewhich").empty()) {
    if (support::inCi()) FAIL() << "kpsewhich is not installed";
    GTEST_SKIP() << "kpsewhich is not installed";
  }
  support::TempDir dir;
  dir.write("font.ttf", unicodeFont());
  const support::Run r = run(dir, {"-q", "-e", "ec.enc", "font.ttf"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(dir.read("font.pl").find("(CODINGSCHEME ECEncoding)\n"), std::string::npos);
}

}  // namespace
