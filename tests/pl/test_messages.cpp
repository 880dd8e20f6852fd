// Progress messages on the console, COMMENT lines in the PL file, and the text of table tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/font_job.h"
#include "base/settings.h"
#include "pl/comments.h"
#include "support.h"

namespace {

using fixture::FontRecipe;

// A temporary stream whose whole content can be read back.
class Capture {
 public:
  // The temporary file is open for writing and reading and disappears once the destructor closes
  // it, so a case leaves nothing on disk.
  Capture() : file_(std::tmpfile()) {}
  ~Capture() { std::fclose(file_); }
  // A copy would share the FILE pointer, and the two destructors would close it twice.
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::FILE* file() const { return file_; }
  std::string text() const { return support::readAll(file_); }

 private:
  std::FILE* file_;
};

// Points the console of the settings at a capture.
class MessagesTest : public ::testing::Test {
 protected:
  // The job holds the address of settings_, so a test may change infoLevel after SetUp and the job
  // sees the new value. currentTag starts at 0, which infoComment takes as no table.
  void SetUp() override {
    settings_.console = console_.file();
    job_ = orvale::FontJob{};
    job_.settings = &settings_;
    job_.output = pl_.file();
  }

  // Members are destroyed in reverse order, so the captures, declared first, close their streams
  // only after the settings and the job that point at them are gone.
  Capture console_;
  Capture pl_;
  orvale::Settings settings_;
  orvale::FontJob job_{};
};

TEST_F(MessagesTest, ProgressMessagesGoToTheConsoleUnlessQuiet) {
  struct Case {
    std::int16_t quiet;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0,
       "Processing `times.ttf'.\n"
       "File `times.pl' was made.\n\n"
       "Reading the `OS/2' table.\n"
       "12 kerning data found.\n"
       "Sorting kerning data by absolute value.\n"},
      {1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quiet);
    // Each case gets a console of its own; with the shared one, the text of the loud case would
    // still be there when the quiet case expects nothing.
    Capture console;
    settings_.console = console.file();
    settings_.quiet = c.quiet;
    orvale::progressMessage(settings_, "Processing `%s'.\n", "times.ttf");
    orvale::progressMessage(settings_, "File `%s' was made.\n\n", "times.pl");
    orvale::progressMessage(settings_, "Reading the `%s' table.\n", "OS/2");
    orvale::progressMessage(settings_, "%d kerning data found.\n", 12);
    orvale::progressMessage(settings_, "Sorting kerning data by absolute value.\n");
    EXPECT_EQ(console.text(), c.expected);
    EXPECT_EQ(pl_.text(), "");
  }
}

// A comment is written when its level is at most infoLevel: with infoLevel 10, level 10 is written
// and level 11 is not. Level 0 is written even at infoLevel 0.
TEST_F(MessagesTest, CommentsAreWrittenOnlyUpToTheInfoLevel) {
  struct Case {
    std::int16_t infoLevel;
    int level;
    bool written;
  };
  const std::vector<Case> cases = {
      {0, 0, true},  {0, 1, false}, {0, 2, false},  {10, 0, true},
      {10, 1, true}, {10, 2, true}, {10, 10, true}, {10, 11, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "infoLevel " << c.infoLevel << " level " << c.level);
    Capture pl;
    job_.output = pl.file();
    settings_.infoLevel = c.infoLevel;
    // Only infoComment puts the table name in its line; plComment writes the same text whether a
    // tag is set or not.
    job_.currentTag = orvale::makeTag("head");
    orvale::plComment(job_, c.level, "WIDTH %s", "HEIGHT");
    orvale::infoComment(job_, c.level, "unitsPerEm: %u", 2048u);
    EXPECT_EQ(pl.text(), c.written ? "(COMMENT WIDTH HEIGHT)\n"
                                     "(COMMENT TrueType: head: unitsPerEm: 2048)\n"
                                   : "");
  }
  EXPECT_EQ(console_.text(), "");
}

// Level 0 keeps the comment independent of infoLevel, so the cases differ in the tag alone. Tag 0
// drops the name together with its colon.
TEST_F(MessagesTest, InfoCommentNamesTheCurrentTableOnlyWhenThereIsOne) {
  struct Case {
    orvale::Tag tag;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, "(COMMENT TrueType: FileName: roman.ttf)\n"},
      {orvale::makeTag("head"), "(COMMENT TrueType: head: FileName: roman.ttf)\n"},
      {0x4F532F32, "(COMMENT TrueType: OS/2: FileName: roman.ttf)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Capture pl;
    job_.output = pl.file();
    job_.currentTag = c.tag;
    orvale::infoComment(job_, 0, "FileName: %s", "roman.ttf");
    EXPECT_EQ(pl.text(), c.expected);
  }
}

TEST_F(MessagesTest, CommentTextIsWrittenUnchanged) {
  settings_.infoLevel = 10;
  // The text goes through "%s", so only the format is interpreted. Unbalanced parentheses, control
  // bytes and bytes above 127 must come out as they went in. A hex escape runs on through
  // following hex digits, so a letter from a to f must not be put directly after one here.
  orvale::plComment(job_, 1, "%s", "a(b)c) \x01\x7F\xE9\xFF");
  orvale::infoComment(job_, 2, "%s", "((x");
  EXPECT_EQ(pl_.text(),
            "(COMMENT a(b)c) \x01\x7F\xE9\xFF)\n"
            "(COMMENT TrueType: ((x)\n");
}

TEST_F(MessagesTest, TagTextIsTheFourCharactersHighByteFirst) {
  struct Case {
    orvale::Tag tag;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0x6B65726E, "kern"},
      {0x4F532F32, "OS/2"},
      {0x676C7966, "glyf"},
      {0x636D6170, "cmap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The x in the fifth place proves that tagText writes the terminator itself; comparing all
    // five bytes by length then includes that zero.
    char text[5] = {'x', 'x', 'x', 'x', 'x'};
    orvale::tagText(c.tag, text);
    EXPECT_EQ(std::string(text, 5), c.text + '\0');
    Capture stream;
    orvale::writeTag(c.tag, stream.file());
    // Two tags in a row show that writeTag adds neither a terminator nor a separator to the
    // stream.
    orvale::writeTag(c.tag, stream.file());
    EXPECT_EQ(stream.text(), c.text + c.text);
  }
}

// The example lines of a whole conversion: the file-name comment, the head reader's unitsPerEm
// comment and the column heading.
TEST(MessageLines, ExampleLinesOfAConversion) {
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  support::Settings settings;
  // The unitsPerEm comment and the column heading need a raised level; at 0 the heading is not
  // written.
  settings.infoLevel = 10;
  const support::Conversion c = support::convert(fontRecipe.build(), settings);
  ASSERT_EQ(c.result, 0) << c.console;
  const std::vector<std::string> lines = support::lines(c.pl);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "(COMMENT TrueType: FileName: test.ttf)");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "(COMMENT TrueType: head: unitsPerEm: 2048)"),
            lines.end());
  const auto heading = std::find(lines.begin(), lines.end(), "(COMMENT WIDTH HEIGHT DEPTH ITALIC)");
  ASSERT_NE(heading, lines.end());
  // The iterator must be known to have a successor before it is dereferenced below. The width
  // there is 1366 / 2048 = 0.6669922 and the height 1409 / 2048 = 0.6879883; with yMin 0 there is
  // no depth piece.
  ASSERT_NE(heading + 1, lines.end());
  EXPECT_EQ(*(heading - 1), "  (EXTRASPACE R 0.111112) )");
  EXPECT_EQ(*(heading + 1), "(CHARACTER C A (CHARWD R 0.6669922) (CHARHT R 0.6879883) )");
}

// Quiet drops the progress lines of a conversion, not its error messages, and leaves the PL
// file as it is.
TEST(MessageLines, QuietKeepsErrorsAndThePlFile) {
  struct Case {
    std::string name;
    fixture::Bytes font;
    std::string loudConsole;
    std::string quietConsole;
  };
  FontRecipe fontRecipe;
  fontRecipe.addGlyph('A', 1366, 0, 1409);
  // Without `post' the conversion ends right after the `OS/2' line, and the error takes the place
  // of the next progress line. Under quiet that error is all that remains.
  const std::vector<Case> cases = {
      {"whole font", fontRecipe.build(),
       "Reading the `name' table.\n"
       "Reading the `head' table.\n"
       "Reading the `hhea' table.\n"
       "Reading the `OS/2' table.\n"
       "Reading the `post' table.\n"
       "Reading the `cmap' table.\n"
       "Reading the `hmtx' table.\n"
       "Reading the `loca' table.\n"
       "Reading the `glyf' table.\n",
       ""},
      {"no post table", fixture::buildFont(fixture::without(fontRecipe.tables(), "post")),
       "Reading the `name' table.\n"
       "Reading the `head' table.\n"
       "Reading the `hhea' table.\n"
       "Reading the `OS/2' table.\n"
       "test.ttf: Entry of `post' is required but not found.\n",
       "test.ttf: Entry of `post' is required but not found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected console text is the same at both levels, because the extra comments of level 10
    // go to the PL file.
    for (const std::int16_t infoLevel : {std::int16_t{0}, std::int16_t{10}}) {
      support::Settings loud;
      loud.infoLevel = infoLevel;
      support::Settings quiet = loud;
      quiet.quiet = 1;
      const support::Conversion withMessages = support::convert(c.font, loud);
      const support::Conversion withoutMessages = support::convert(c.font, quiet);
      EXPECT_EQ(withMessages.console, c.loudConsole);
      EXPECT_EQ(withoutMessages.console, c.quietConsole);
      // Loud and quiet runs are compared with each other, so this also holds for the failing font,
      // whatever its result and partial PL text are.
      EXPECT_EQ(withMessages.result, withoutMessages.result);
      EXPECT_EQ(withMessages.pl, withoutMessages.pl);
    }
  }
}

}  // namespace
