// Every file a run writes is whole or not there: a failing, refused or disk-full run leaves the
// files that stood under its names as they were, a link under a name is replaced and its target
// left alone, no output replaces one of the run's inputs, and standard output is checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "encoding_road.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

// A font of both roads: A and V with a byte map and a Unicode map, one kerning pair.
Bytes font() {
  fixture::FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.addGlyph('V', 1300, 0, 1409);
  fontRecipe.cmapSubtables = {fixture::byteEncoding({{'A', 1}, {'V', 2}}),
                              fixture::unicodeFormat4({{'A', 1}, {'V', 2}})};
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, {{1, 2, -80}}, {}, std::nullopt}};
  return fontRecipe.build();
}

// The same letters with a Unicode map only, which the byte road refuses.
Bytes unicodeOnlyFont() {
  fixture::FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}})};
  return fontRecipe.build();
}

// A font whose cmap reader fails after the name table has been written.
Bytes damagedFont() {
  fixture::FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  return fixture::buildFont(fixture::replaced(
      fontRecipe.tables(), "cmap", fixture::cmapTable({fixture::byteEncoding({{'A', 1}})}, 1)));
}

// An encoding with A at code 65 and V at 86.
std::string encodingText() {
  return road::encodingText({{'A', "A"}, {'V', "V"}}, "", "LettersEncoding");
}

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

const std::string kEarlierPl = "(COMMENT the PL file made earlier)\n";
const std::string kEarlierEnc = "% the companion made earlier\n";

std::string notMade(const std::string& pl) {
  return pl + " could not be made because of error(s).\n";
}

TEST(WholeOutputs, AFailingOrRefusedFontLeavesTheEarlierFilesAsTheyWere) {
  struct Case {
    const char* title;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a damaged font", {"-q", "x.ttf"}, "x.ttf: Unsupported `cmap' version 1." + notMade("x.pl")},
      {"a font the byte road refuses",
       {"-q", "uni/x.ttf"},
       "uni/x.ttf: Supported `cmap' is not found.\nTry `-e' flag with an encoding file, for "
       "example `-e ec.enc'.\n" +
           notMade("x.pl")},
      {"a failing font with -m",
       {"-q", "-m", "-e", "letters.enc", "x.ttf"},
       "x.ttf: Unsupported `cmap' version 1." + notMade("x.pl")},
      {"a PL name that is the font", {"-q", "x.pl"}, "x.pl: Input and output are the same file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir dir;
    dir.write("x.ttf", damagedFont());
    fs::create_directory(dir.path / "uni");
    dir.write("uni/x.ttf", unicodeOnlyFont());
    dir.write("letters.enc", encodingText());
    dir.write("x.pl", kEarlierPl);
    dir.write("x.enc", kEarlierEnc);
    const std::vector<std::string> before = dir.listing();
    const support::Run r = support::runOrvale(c.args, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.listing(), before);
    EXPECT_EQ(dir.read("x.pl"), kEarlierPl);
    EXPECT_EQ(dir.read("x.enc"), kEarlierEnc);
  }
}

TEST(WholeOutputs, ALinkUnderANameIsReplacedAndItsTargetLeftAlone) {
  struct Case {
    const char* title;
    std::string link;    // the name the link stands under
    std::string target;  // where it leads
  };
  const std::vector<Case> cases = {
      {"PL name, a file", "x.pl", "target.txt"},
      {"PL name, a file in another folder", "x.pl", "other/x.pl"},
      {"PL name, a dangling link", "x.pl", "nowhere/x.pl"},
      {"PL name, a device that takes no byte", "x.pl", "/dev/full"},
      {"PL name, the encoding file", "x.pl", "letters.enc"},
      {"companion name, a file", "x.enc", "target.txt"},
      {"companion name, the encoding file", "x.enc", "letters.enc"},
      {"companion name, the font", "x.enc", "x.ttf"},
  };
  const std::string targetText = "the link's target\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir dir;
    dir.write("x.ttf", font());
    dir.write("letters.enc", encodingText());
    dir.write("target.txt", targetText);
    fs::create_directory(dir.path / "other");
    dir.write("other/x.pl", targetText);
    fs::create_symlink(c.target, dir.path / c.link);
    const support::Run r = support::runOrvale({"-q", "-m", "-e", "letters.enc", "x.ttf"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "x x <x.enc <x.ttf\n");
    for (const char* name : {"x.pl", "x.enc"}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path / name))) << name;
    }
    EXPECT_EQ(dir.read("x.pl").rfind("(COMMENT TrueType: FileName: x.ttf)\n", 0), 0u);
    EXPECT_EQ(dir.read("x.enc").rfind("% Written by orvale -m for x.ttf", 0), 0u);
    EXPECT_EQ(dir.read("target.txt"), targetText);
    EXPECT_EQ(dir.read("other/x.pl"), targetText);
    EXPECT_EQ(dir.read("letters.enc"), encodingText());
    EXPECT_EQ(dir.read("x.ttf"), text(font()));
    EXPECT_FALSE(fs::exists(dir.path / "nowhere"));
    EXPECT_EQ(support::hiddenFiles(dir.path), std::vector<std::string>{});
  }
}

// A name of 253 bytes leaves no room in a directory entry (255 bytes) for ".<name>.XXXXXX": the
// temporary name keeps as much of it as fits.
TEST(WholeOutputs, ALongNameGetsAShortenedTemporaryName) {
  support::TempDir dir;
  const std::string stem(250, 'n');
  dir.write(stem + ".ttf", font());
  const support::Run r = support::runOrvale({"-q", stem + ".ttf"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read(stem + ".pl").rfind("(COMMENT TrueType: FileName: " + stem + ".ttf)\n", 0),
            0u);
  EXPECT_EQ(support::hiddenFiles(dir.path), std::vector<std::string>{});
}

// No output replaces an input: the PL file or the companion that would be the font or the
// encoding file refuses the font, and nothing is written.
TEST(WholeOutputs, NoOutputIsOneOfTheRunsInputs) {
  struct Case {
    const char* title;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the PL file would be the font",
       {"-q", "x.pl"},
       "x.pl: Input and output are the same file.\n"},
      {"the PL file would be the encoding file",
       {"-q", "-e", "font.pl", "font.ttf"},
       "font.ttf: Input and output are the same file.\n"},
      {"the companion would be the font",
       {"-q", "-m", "-e", "letters.enc", "Font.enc"},
       "Font.enc: Input and output are the same file.\n"},
      {"the companion would be the encoding file",
       {"-q", "-m", "-e", "font.enc", "font.ttf"},
       "font.enc: The companion encoding file would be the encoding file itself.\n"},
      {"the companion would be the font, through a hard link",
       {"-q", "-m", "-e", "letters.enc", "fonts/linked.ttf"},
       "fonts/linked.ttf: Input and output are the same file.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir dir;
    dir.write("x.pl", font());
    dir.write("font.ttf", font());
    dir.write("Font.enc", font());
    dir.write("font.pl", encodingText());
    dir.write("font.enc", encodingText());
    dir.write("letters.enc", encodingText());
    dir.write("linked.enc", font());
    fs::create_directory(dir.path / "fonts");
    fs::create_hard_link(dir.path / "linked.enc", dir.path / "fonts/linked.ttf");
    const std::vector<std::string> before = dir.listing();
    const support::Run r = support::runOrvale(c.args, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.listing(), before);
    for (const char* name : {"x.pl", "Font.enc", "linked.enc"}) {
      EXPECT_EQ(dir.read(name), text(font())) << name;
    }
    for (const char* name : {"font.pl", "font.enc"}) {
      EXPECT_EQ(dir.read(name), encodingText()) << name;
    }
  }
}

// Map lines are flushed after each font: standard output that cannot take one ends the run, and
// that font leaves neither its PL file nor its companion.
TEST(WholeOutputs, StandardOutputThatFailsEndsTheRun) {
  struct Case {
    const char* title;
    support::Launch launch;
    int error;
  };
  std::vector<Case> cases(2);
  cases[0] = {"a full device", {}, ENOSPC};
  cases[0].launch.standardOutput = "/dev/full";
  cases[1] = {"closed", {}, EBADF};
  cases[1].launch.closeStandardOutput = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir dir;
    dir.write("x.ttf", font());
    dir.write("y.ttf", font());
    dir.write("letters.enc", encodingText());
    dir.write("x.pl", kEarlierPl);
    dir.write("x.enc", kEarlierEnc);
    const std::vector<std::string> before = dir.listing();
    const support::Run r =
        support::runOrvale({"-q", "-m", "-e", "letters.enc", "x.ttf", "y.ttf"}, dir.path, c.launch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("standard output: ") + std::strerror(c.error) + "\n");
    EXPECT_EQ(dir.listing(), before);
    EXPECT_EQ(dir.read("x.pl"), kEarlierPl);
    EXPECT_EQ(dir.read("x.enc"), kEarlierEnc);
  }
}

// --- a full disk --------------------------------------------------------------------------------

// A tmpfs of a few pages mounted in a folder of the directory for the object's life (root only).
class SmallDisk {
 public:
  explicit SmallDisk(const support::TempDir& dir) : path_(dir.path / "disk") {
    fs::create_directory(path_);
    if (geteuid() != 0) {
      reason_ = "mounting a small tmpfs needs root";
    } else if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k") != 0) {
      reason_ = std::string("a small tmpfs cannot be mounted: ") + std::strerror(errno);
    } else {
      mounted_ = true;
    }
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const fs::path& path() const { return path_; }
  const std::string& reason() const { return reason_; }

  // Fills the disk, then gives back room for the bytes given (whole pages of 4 KiB).
  void fillLeaving(std::size_t bytes) const {
    const std::string filler = (path_ / ".filler").string();
    const int file = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    const std::vector<char> block(4096, 'f');
    off_t size = 0;
    for (ssize_t written = 0; (written = write(file, block.data(), block.size())) > 0;) {
      size += written;
    }
    const auto room = static_cast<off_t>((bytes + 4095) / 4096 * 4096);
    ASSERT_GE(size, room) << "the disk is too small";
    ASSERT_EQ(ftruncate(file, size - room), 0);
    close(file);
  }

 private:
  fs::path path_;
  std::string reason_;
  bool mounted_ = false;
};

TEST(WholeOutputs, AFullDiskLeavesTheEarlierFilesAsTheyWere) {
  struct Case {
    const char* title;
    std::vector<std::string> args;
    int pagesLeft;  // 0: none, 1: one for the PL file, 2: one more for the companion
    std::string err;
  };
  const std::vector<Case> cases = {
      {"the PL file",
       {"-q", "../x.ttf"},
       0,
       std::string("x.pl: ") + std::strerror(ENOSPC) + "\n" + notMade("x.pl")},
      {"the companion",
       {"-q", "-m", "-e", "../letters.enc", "../x.ttf"},
       1,
       std::string("x.enc: ") + std::strerror(ENOSPC) + "\n"},
      {"neither", {"-q", "-m", "-e", "../letters.enc", "../x.ttf"}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    support::TempDir dir;
    const SmallDisk disk(dir);
    if (!disk.reason().empty()) GTEST_SKIP() << disk.reason();
    dir.write("x.ttf", font());
    dir.write("letters.enc", encodingText());
    // The sizes of the files a run without a full disk makes.
    const support::Run reference =
        support::runOrvale({"-q", "-m", "-e", "letters.enc", "x.ttf"}, dir.path);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_LE(fs::file_size(dir.path / "x.pl"), 4096u);
    ASSERT_LE(fs::file_size(dir.path / "x.enc"), 4096u);

    dir.write("disk/x.pl", kEarlierPl);
    dir.write("disk/x.enc", kEarlierEnc);
    disk.fillLeaving(static_cast<std::size_t>(c.pagesLeft) * 4096);
    const support::Run r = support::runOrvale(c.args, disk.path());
    if (c.err.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(support::readFile(disk.path() / "x.pl"), support::readFile(dir.path / "x.pl"));
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(support::readFile(disk.path() / "x.pl"), kEarlierPl);
    EXPECT_EQ(support::readFile(disk.path() / "x.enc"), kEarlierEnc);
    EXPECT_EQ(support::hiddenFiles(disk.path()), std::vector<std::string>{".filler"});
  }
}

}  // namespace
