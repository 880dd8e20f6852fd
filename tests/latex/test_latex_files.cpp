// The texts of the LaTeX files: the .fd file of a plan, the package's encodings, options and map
// file, and the map file merged with the one that was there (its other TFM names kept, the
// names of this run replaced in place, new ones after).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "latex/latex_files.h"
#include "latex_fixtures.h"

namespace {

using latextest::member;
using latextest::written;
using orvale::FamilyMember;

TEST(FdFile, TheFamilyThenEachDeclaration) {
  const FamilyMember members[] = {member(4, 5, "n"), member(7, 5, "it")};
  auto plan = std::make_unique<orvale::FamilyPlan>();
  orvale::planFamily(members, 2, *plan);
  const char* const tfmNames[] = {"Sample-Regular-ec", "Sample-BoldItalic-ec"};
  const orvale::FdFile fd{"T1", "SampleSans", plan.get(), tfmNames, false, -1};
  EXPECT_EQ(written([&](std::FILE* out) { orvale::writeFdFile(out, fd); }),
            "% t1samplesans.fd: the fonts of the family SampleSans in the encoding T1, written by "
            "orvale -l.\n"
            "\\ProvidesFile{t1samplesans.fd}[2026/01/01 v1.0 SampleSans T1 fonts, orvale -l]\n"
            "\\DeclareFontFamily{T1}{SampleSans}{}\n"
            "\\DeclareFontShape{T1}{SampleSans}{m}{n}{<-> Sample-Regular-ec}{}\n"
            "\\DeclareFontShape{T1}{SampleSans}{b}{it}{<-> Sample-BoldItalic-ec}{}\n"
            "\\DeclareFontShape{T1}{SampleSans}{m}{sc}{<-> sub * SampleSans/m/n}{}\n"
            "\\DeclareFontShape{T1}{SampleSans}{b}{sl}{<-> ssub * SampleSans/b/it}{}\n"
            "\\DeclareFontShape{T1}{SampleSans}{bx}{it}{<-> ssub * SampleSans/b/it}{}\n"
            "\\DeclareFontShape{T1}{SampleSans}{bx}{sl}{<-> ssub * SampleSans/b/it}{}\n"
            "\\endinput\n");
  char name[32];
  orvale::fdFileName("TS1", "OpenSans", name, sizeof name);
  EXPECT_STREQ(name, "ts1opensans.fd");
}

TEST(FdFile, Ts1SubsetAndMonospacedFamilies) {
  const FamilyMember members[] = {member(4, 5, "n")};
  auto plan = std::make_unique<orvale::FamilyPlan>();
  orvale::planFamily(members, 1, *plan);
  const char* const tfmNames[] = {"Mono-ts1"};
  const orvale::FdFile fd{"TS1", "Mono", plan.get(), tfmNames, true, 7};
  const std::string text = written([&](std::FILE* out) { orvale::writeFdFile(out, fd); });
  EXPECT_NE(text.find("\\ifx\\DeclareEncodingSubset\\@notprerr\\else\n"
                      "  \\DeclareEncodingSubset{TS1}{Mono}{7}\n\\fi\n"
                      "\\DeclareFontFamily{TS1}{Mono}{\\hyphenchar\\font=-1}\n"),
            std::string::npos)
      << text;
}

std::string sty(const std::vector<const char*>& encodings, bool monospaced, bool ts1,
                const char* fullName = "Sample Sans") {
  const orvale::StyFile file{"SampleSans",     fullName,
                             encodings.data(), static_cast<int>(encodings.size()),
                             monospaced,       ts1};
  return written([&](std::FILE* out) { orvale::writeStyFile(out, file); });
}

TEST(StyFile, FontencTakesTheTextEncodingsWithT1Last) {
  EXPECT_NE(sty({"T1", "LY1", "TS1", "OT1", "U"}, false, true)
                .find("\\RequirePackage[LY1,OT1,T1]{fontenc}\n"
                      "\\LoadFontDefinitionFile{TS1}{SampleSans}\n"),
            std::string::npos);
  EXPECT_NE(sty({"T2A"}, false, false).find("\\RequirePackage[T2A]{fontenc}\n"), std::string::npos);
  // Only TS1 or U: no fontenc at all (LaTeX has no file for U, and TS1 is never the text's).
  EXPECT_EQ(sty({"TS1", "U"}, false, true).find("fontenc"), std::string::npos);
}

TEST(StyFile, TheFamilyBecomesTheRomanOrTypewriterFontAndAddsItsMapFile) {
  const std::string roman = sty({"T1"}, false, false);
  for (const char* line :
       {"\\ProvidesPackage{SampleSans}[2026/01/01 v1.0 Sample Sans, orvale -l]\n",
        "\\def\\orvale@kind{rm}\n", "\\DeclareOption{sf}{\\def\\orvale@kind{sf}}\n",
        "\\DeclareOption{tt}{\\def\\orvale@kind{tt}}\n",
        "\\DeclareOption{rm}{\\def\\orvale@kind{rm}}\n", "\\ProcessOptions\\relax\n",
        "\\expandafter\\def\\csname\\orvale@kind default\\endcsname{SampleSans}\n",
        "\\pdfmapfile{+SampleSans.map}\n", "\\special{pdf:mapfile SampleSans.map}",
        "\\ifnum\\pdfoutput>0\n"}) {
    EXPECT_NE(roman.find(line), std::string::npos) << line << roman;
  }
  EXPECT_NE(sty({"T1"}, true, false).find("\\def\\orvale@kind{tt}\n\\DeclareOption{rm}"),
            std::string::npos);
  // A name from the font never reaches TeX with a character TeX reads as a command.
  const std::string odd = sty({"T1"}, false, false, "Odd \\relax {Sans} 100% #1 & co.");
  EXPECT_NE(odd.find("[2026/01/01 v1.0 Odd relax Sans 100 1  co., orvale -l]"), std::string::npos)
      << odd;
}

// The map file written from the old text (nullptr: none) and the new lines.
std::string map(const char* old, const std::vector<const char*>& lines) {
  std::FILE* oldStream = nullptr;
  if (old != nullptr) oldStream = latextest::streamOf(old);
  const std::string text = written([&](std::FILE* out) {
    orvale::writeMapFile(out, oldStream, lines.data(), static_cast<int>(lines.size()));
  });
  if (oldStream != nullptr) std::fclose(oldStream);
  return text;
}

TEST(MapFile, ANewFileHasTheLinesAfterAComment) {
  EXPECT_EQ(map(nullptr, {"A-ec A <A-ec.enc <A.ttf", "B-ec B <B-ec.enc <B.ttf"}),
            "% Map lines for pdfTeX and dvipdfmx, written by orvale -l.\n"
            "A-ec A <A-ec.enc <A.ttf\nB-ec B <B-ec.enc <B.ttf\n");
}

TEST(MapFile, AnOldFileKeepsItsOtherNamesAndGetsTheNewLinesInPlace) {
  const char* const old =
      "% my comment\n"
      "A-ec A <A-ec.enc <old/A.ttf\n"
      "A-ts1 A <A-ts1.enc <A.ttf\n"
      "\n"
      "A-ec A <A-ec.enc <older/A.ttf\n"
      "A-ecx A <A-ecx.enc <A.ttf\n"
      "C-ec C <C-ec.enc <C.ttf";  // no line end at the end
  EXPECT_EQ(map(old, {"B-ec B <B-ec.enc <B.ttf", "A-ec A <A-ec.enc <A.ttf"}),
            "% my comment\n"
            "A-ec A <A-ec.enc <A.ttf\n"
            "A-ts1 A <A-ts1.enc <A.ttf\n"
            "\n"
            "A-ecx A <A-ecx.enc <A.ttf\n"
            "C-ec C <C-ec.enc <C.ttf\n"
            "B-ec B <B-ec.enc <B.ttf\n");
  // Written again with the same lines, the file stays as it is.
  const std::string once = map(old, {"A-ec A <A-ec.enc <A.ttf"});
  EXPECT_EQ(map(once.c_str(), {"A-ec A <A-ec.enc <A.ttf"}), once);
}

TEST(MapFile, ALineLongerThanItsBufferIsKeptOrReplacedWhole) {
  const std::string longLine = "L-ec L <L-ec.enc <" + std::string(9000, 'x') + ".ttf\n";
  const std::string old = longLine + "A-ec A <A-ec.enc <old.ttf\n" + longLine;
  EXPECT_EQ(map(old.c_str(), {"A-ec A <A-ec.enc <A.ttf"}),
            longLine + "A-ec A <A-ec.enc <A.ttf\n" + longLine);
  EXPECT_EQ(map(old.c_str(), {"L-ec L <L-ec.enc <L.ttf"}),
            "L-ec L <L-ec.enc <L.ttf\nA-ec A <A-ec.enc <old.ttf\n");
}

}  // namespace
