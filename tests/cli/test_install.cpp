// Installation: `cmake --install` of this build into a scratch prefix puts the program and its
// manual page in place, and the installed program converts a font exactly like the built one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support.h"

namespace {

namespace fs = std::filesystem;

// A font with two glyphs and one kerning pair, so the run reaches every reader.
fixture::Bytes kernedFont() {
  fixture::FontRecipe fontRecipe;
  // addGlyph returns the glyph's index, and the kerning pair below refers to its glyphs by these
  // indices rather than by character code.
  const int a = fontRecipe.addGlyph('A', 1366, 0, 1409);
  const int v = fontRecipe.addGlyph('V', 1366, 0, 1409);
  fixture::KernSubtable subtable;
  // The casts are needed because braces do not allow an int variable to narrow to 16 bits. The
  // order matters: A is the left glyph, so the PL text gets a label for A only, with V as its
  // partner.
  subtable.pairs = {{static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(v), -80}};
  fontRecipe.kern = std::vector<fixture::KernSubtable>{subtable};
  return fontRecipe.build();
}

TEST(Install, PutsProgramAndManualPageUnderThePrefixAndTheProgramRuns) {
  const std::string cmake = support::findProgram("cmake");
  if (cmake.empty()) {
    // FAIL returns from the test, so a CI machine without cmake reports a failure, while any other
    // machine goes on to the skip.
    if (support::inCi()) FAIL() << "cmake is not on PATH";
    GTEST_SKIP() << "cmake is not on PATH";
  }
  // `cmake --install` reads the install script at the top of a build tree, so this relies on the
  // program being built directly in that directory.
  const fs::path buildDir = fs::path(support::orvaleBinary()).parent_path();
  support::TempDir prefix;
  const support::Run install = support::runProgram(
      cmake, {"--install", buildDir.string(), "--prefix", prefix.path.string()}, prefix.path);
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  const fs::path program = prefix.path / "bin" / "orvale";
  const fs::path manual = prefix.path / "share" / "man" / "man1" / "orvale.1";
  ASSERT_TRUE(fs::is_regular_file(program)) << install.out;
  // Being a regular file is not enough: the program must also have kept its execute permission
  // when it was copied.
  EXPECT_EQ(access(program.c_str(), X_OK), 0);
  ASSERT_TRUE(fs::is_regular_file(manual)) << install.out;
  EXPECT_EQ(support::readFile(manual), support::readFile(fs::path(ORVALE_SOURCE_DIR) / "orvale.1"));

  // A directory apart from the prefix, so that the listing checked further down holds nothing but
  // the font and what the run made from it.
  support::TempDir work;
  work.write("font.ttf", kernedFont());
  const support::Run run = support::runProgram(program.string(), {"font.ttf"}, work.path);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // Banner and progress lines all go to the error stream. The two kerning lines before the last
  // message show that sorting is the mode used when no option is given.
  EXPECT_EQ(run.err,
            "orvale version 1.0\n"
            "Copyright (C) 2026 the orvale developers.\n"
            "Converts TrueType fonts into TeX property-list (PL) files.\n"
            "Provided as is, without any warranty.\n"
            "\n"
            "Processing `font.ttf'.\n"
            "Reading the `name' table.\n"
            "Reading the `head' table.\n"
            "Reading the `hhea' table.\n"
            "Reading the `OS/2' table.\n"
            "Reading the `post' table.\n"
            "Reading the `cmap' table.\n"
            "Reading the `hmtx' table.\n"
            "Reading the `loca' table.\n"
            "Reading the `glyf' table.\n"
            "Reading the `kern' table.\n"
            "1 kerning data found.\n"
            "Sorting kerning data by absolute value.\n"
            "File `font.pl' was made.\n"
            "\n");
  // The dimensions are font units divided by 2048 units per em: the width 1366 gives 0.6669922,
  // the height 1409 gives 0.6879883 and the kern of -80 gives -0.0390625.
  EXPECT_EQ(work.read("font.pl"),
            "(COMMENT TrueType: FileName: font.ttf)\n"
            "(COMMENT TrueType: name: Copyright: Copyright test)\n"
            "(FAMILY Test Sans)\n"
            "(CHECKSUM H 0)\n"
            "(DESIGNSIZE R 10.0000000)\n"
            "(FACE F MRR)\n"
            "(FONTDIMEN\n"
            "  (SLANT R -0.0000000) (SPACE R 0.333334)\n"
            "  (STRETCH R 0.1666667) (SHRINK R 0.111112)\n"
            "  (XHEIGHT R 0.5000000) (QUAD R 1.0000000)\n"
            "  (EXTRASPACE R 0.111112) )\n"
            "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.6879883) )\n"
            "(CHARACTER C V (CHARWD R 0.6669922) (CHARHT R 0.6879883) )\n"
            "(LIGTABLE\n"
            "  (LABEL C A)\n"
            "  (KRN C V R -0.0390625)\n"
            "  (STOP) )\n");
  const std::vector<std::string> expected = {"font.pl", "font.ttf"};
  EXPECT_EQ(work.listing(), expected);

  // The bundled sample font converts to the same PL file as with the built program.
  support::TempDir installed;
  // Both runs write Vera.pl into their working directory, not beside the sample, so each needs a
  // directory of its own or the second would replace the first.
  support::TempDir built;
  const std::string vera = std::string(ORVALE_SOURCE_DIR) + "/samples/Vera.ttf";
  const support::Run fromInstalled =
      support::runProgram(program.string(), {"-q", vera}, installed.path);
  const support::Run fromBuilt = support::runOrvale({"-q", vera}, built.path);
  ASSERT_EQ(fromInstalled.status, 0) << fromInstalled.err;
  EXPECT_EQ(fromInstalled.err, fromBuilt.err);
  EXPECT_EQ(installed.read("Vera.pl"), built.read("Vera.pl"));
  // Equal files alone would prove little if neither held kerning, so the text must also contain a
  // ligature table.
  EXPECT_NE(installed.read("Vera.pl").find("(LIGTABLE\n"), std::string::npos);
}

// The manual page formats cleanly and documents every option the program takes.
TEST(ManualPage, RendersWithoutWarningsAndListsEveryOption) {
  const std::string groff = support::findProgram("groff");
  const std::string man = support::findProgram("man");
  if (groff.empty() || man.empty()) {
    if (support::inCi()) FAIL() << "groff or man is not on PATH";
    GTEST_SKIP() << "groff or man is not on PATH";
  }
  const std::string page = std::string(ORVALE_SOURCE_DIR) + "/orvale.1";
  support::TempDir dir;
  // With -z groff formats the page but prints none of it, and -ww turns on every warning. Warnings
  // do not change its exit status, hence the separate check that the error stream is empty.
  const support::Run check = support::runProgram(groff, {"-man", "-ww", "-z", page}, dir.path);
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");

  // Going through env sets the locale and the width for this one command, so the line breaks and
  // indents searched for below do not depend on the user's terminal. With -l man formats the given
  // file instead of looking up an installed page.
  const support::Run shown = support::runProgram(
      "env", {"LC_ALL=C", "MANWIDTH=80", man, "--warnings", "-l", page}, dir.path);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  for (const char* heading :
       {"NAME", "SYNOPSIS", "OPTIONS", "OUTPUT FILES", "LATEX IN ONE COMMAND",
        "INFORMATION COMMENTS", "EXIT STATUS", "DIAGNOSTICS", "LIMITS", "EXAMPLES"}) {
    // The newlines on both sides accept a heading only when it stands alone and unindented on its
    // line, not the same word within a sentence.
    EXPECT_NE(shown.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  }
  // Each option has its own entry, indented as a tagged paragraph of the OPTIONS section.
  for (const char* option : {"-7", "-8", "-aint", "-dint", "-h", "-i", "-kc", "-kr", "-l", "-odir,",
                             "-q", "-sint", "-t", "-v"}) {
    // Seven blanks after a newline match the indent of an entry's tag, and the blank after the
    // option stops a longer one from matching: `-i ' is not found in `-int '.
    EXPECT_NE(shown.out.find(std::string("\n       ") + option + " "), std::string::npos)
        << option << " in:\n"
        << shown.out;
  }
}

}  // namespace
