// The encoding file reader: texlive's own encoding files, and small encoding texts written here
// that show each refusal with its line, each LIGKERN form, and the limits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/encoding.h"
#include "enc/encoding_file.h"
#include "support.h"

namespace {

using orvale::Encoding;
using orvale::kBoundary;
using orvale::kNotInEncoding;
using orvale::LigatureOp;
using orvale::StatementKind;

const std::filesystem::path kTexEncodings = "/usr/share/texlive/texmf-dist/fonts/enc/dvips/base";

// What one reading gave: the reader's return value, 0 for success and -1 for a refusal, and the
// text it wrote to the console stream.
struct Read {
  int result;
  std::string console;
};

// Console text of the reader goes to a temporary file for the test to read.
class ConsoleCapture {
 public:
  // tmpfile gives a file that vanishes when it is closed. The destructor closes it, so copying is
  // deleted: two copies would close the same stream twice.
  ConsoleCapture() : file_(std::tmpfile()) {}
  ~ConsoleCapture() { std::fclose(file_); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  std::string text() const { return support::readAll(file_); }
  // The stream still belongs to the capture and must not be closed by the caller or used after the
  // capture is gone.
  std::FILE* stream() const { return file_; }

 private:
  std::FILE* file_;
};

// The name "test.enc" is the one expectRefusal looks for at the start of a message. The console
// text is copied into the result before the capture closes its file.
Read readText(const std::string& text, Encoding& encoding) {
  ConsoleCapture capture;
  const int result =
      orvale::readEncodingText("test.enc", text.data(), text.size(), encoding, capture.stream());
  return Read{result, capture.text()};
}

// Opens the file itself, because the reader takes a descriptor, and closes it after a refusal as
// after a success. Opening a directory read-only succeeds too, which is how the folder case gets
// as far as the reader.
Read readFile(const std::filesystem::path& path, Encoding& encoding) {
  ConsoleCapture capture;
  const int file = open(path.c_str(), O_RDONLY);
  EXPECT_GE(file, 0) << path;
  // Static, so that the buffer is not on the stack. All calls share it, which means that one
  // reading starts with the text of the last one still in the buffer.
  static orvale::EncodingFileText buffer;
  const int result =
      orvale::readEncodingFile(file, path.c_str(), buffer, encoding, capture.stream());
  close(file);
  return Read{result, capture.text()};
}

std::unique_ptr<Encoding> newEncoding() { return std::make_unique<Encoding>(); }

// The reading failed with one console line: "test.enc:<line>: " and a text that holds message.
void expectRefusal(const Read& read, int line, const char* message) {
  EXPECT_EQ(read.result, -1);
  // rfind with position 0 can match at the start alone, so it tests for a prefix. The last check
  // compares the first line feed with the last byte: a second line, or a missing line end, would
  // fail it.
  const std::string prefix = "test.enc:" + std::to_string(line) + ": ";
  EXPECT_EQ(read.console.rfind(prefix, 0), 0u) << read.console;
  EXPECT_NE(read.console.find(message), std::string::npos) << read.console;
  EXPECT_EQ(read.console.find('\n'), read.console.size() - 1) << "one line: " << read.console;
}

// The names of the small encodings: ASCII letters under their codes, the digits' names, a few
// of TeX's, and hyphen at both 0x2D and 0x7F as in ec.enc; every other code .notdef.
std::map<int, std::string> testNames() {
  // Later tests count on these codes: fi at 0x0C as a ligature's result, space at 0x20 as a
  // boundary, and hyphen twice, to show that a statement stores the lower code while a kern
  // removal takes both.
  std::map<int, std::string> names;
  for (char c = 'a'; c <= 'z'; ++c) names[c] = std::string(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) names[c] = std::string(1, c);
  const char* digits[] = {"zero", "one", "two",   "three", "four",
                          "five", "six", "seven", "eight", "nine"};
  for (int i = 0; i < 10; ++i) names['0' + i] = digits[i];
  names[0x0B] = "ff";
  names[0x0C] = "fi";
  names[0x0D] = "fl";
  names[0x20] = "space";
  names[0x2D] = "hyphen";
  names[0x7F] = "hyphen";
  names[0x7B] = "endash";
  names[0x7C] = "emdash";
  return names;
}

// "/TestEncoding [" on its own line, then one name a line (code c on line 2 + c), then "] def":
// before's lines come first, after's last.
std::string encodingText(const std::string& before = "", const std::string& after = "",
                         const std::map<int, std::string>& names = testNames(), int count = 256) {
  // A code without an entry in names is written as .notdef, so a short map still gives a full
  // vector. A count other than 256 makes a vector that is too short or too long, for the refusals.
  std::string text = before + "/TestEncoding [\n";
  for (int code = 0; code < count; ++code) {
    const auto name = names.find(code);
    text += "/" + (name != names.end() ? name->second : std::string(".notdef")) + "\n";
  }
  return text + "] def\n" + after;
}

// The line of a code's name in encodingText with no lines before.
int lineOfCode(int code) { return 2 + code; }
constexpr int kLineAfterVector = 259;  // the first line of after

std::string repeated(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// A statement holds an offset into the one block of texts that all statements share. Each text
// there ends with a NUL, which is where the string made here stops.
std::string statementText(const Encoding& encoding, int index) {
  return encoding.texts + encoding.statements[index].text;
}

// --- texlive's encoding files -------------------------------------------------------------------

class TexEncodingFile : public testing::Test {
 protected:
  // Reads the file of texlive's base encodings; false (and the test skipped) when it is absent.
  bool readBase(const std::string& name) {
    // False stands for two things, an absent file and a failed reading. READ_BASE_OR_SKIP tells
    // them apart by asking whether a failure was recorded, so a new way to return false must
    // either record one or mean a skip.
    const std::filesystem::path path = kTexEncodings / name;
    if (!std::filesystem::exists(path)) {
      if (support::inCi()) ADD_FAILURE() << path << " is missing (texlive-base)";
      return false;
    }
    const Read read = readFile(path, *encoding);
    EXPECT_EQ(read.result, 0) << read.console;
    EXPECT_EQ(read.console, "");
    EXPECT_EQ(std::string(encoding->fileName), path.string());
    return read.result == 0;
  }
  int countOf(StatementKind kind) const {
    int count = 0;
    for (int i = 0; i < encoding->statementCount; ++i) {
      if (encoding->statements[i].kind == kind) ++count;
    }
    return count;
  }
  // GoogleTest makes a new fixture for each test, so tests do not share this record. Two readings
  // within one test do, and the second must then replace all of the first.
  std::unique_ptr<Encoding> encoding = newEncoding();
};

// A macro because both the return and GTEST_SKIP have to leave the test body itself, which a
// helper function could not do. A recorded failure, from a bad reading or a file missing in CI,
// ends the test as failed; otherwise it is skipped. The do-while makes the whole a single
// statement that takes a semicolon.
#define READ_BASE_OR_SKIP(name)                                      \
  do {                                                               \
    if (!readBase(name)) {                                           \
      if (HasFailure()) return;                                      \
      GTEST_SKIP() << (kTexEncodings / name) << " is not installed"; \
    }                                                                \
  } while (false)

TEST_F(TexEncodingFile, EcHasItsLigaturesAndKernRemovals) {
  READ_BASE_OR_SKIP("ec.enc");
  EXPECT_STREQ(encoding->name, "ECEncoding");
  EXPECT_STREQ(encoding->glyphName[0x00], "grave");
  EXPECT_STREQ(encoding->glyphName[0x17], "cwm");
  EXPECT_STREQ(encoding->glyphName[0x2D], "hyphen");
  EXPECT_STREQ(encoding->glyphName[0x7F], "hyphen");
  EXPECT_STREQ(encoding->glyphName[0xFF], "germandbls");
  EXPECT_EQ(encoding->boundaryChar, -1);
  // The two kinds counted below, 11 ligatures and 22 kern removals, add up to this total.
  EXPECT_EQ(encoding->statementCount, 33);
  EXPECT_EQ(countOf(StatementKind::kLigature), 11);
  EXPECT_EQ(countOf(StatementKind::kKernRemoval), 22);

  // "% LIGKERN hyphen hyphen =: endash ; ..." on line 105: hyphen's lowest code, endash 0x15.
  const orvale::LigKernStatement& dash = encoding->statements[4];
  EXPECT_EQ(statementText(*encoding, 4), "hyphen hyphen =: endash ;");
  EXPECT_EQ(dash.line, 105);
  EXPECT_EQ(dash.left, 0x2D);
  EXPECT_EQ(dash.right, 0x2D);
  EXPECT_EQ(dash.result, 0x15);
  EXPECT_EQ(dash.op, LigatureOp::kLig);

  // The digits lose every kern, on either side; letters keep theirs.
  EXPECT_TRUE(orvale::isKernRemoved(*encoding, '1', '1'));
  EXPECT_TRUE(orvale::isKernRemoved(*encoding, '0', 0x00));
  EXPECT_TRUE(orvale::isKernRemoved(*encoding, 'T', '9'));
  EXPECT_FALSE(orvale::isKernRemoved(*encoding, 'A', 'V'));
  EXPECT_FALSE(orvale::isKernRemoved(*encoding, 0x2D, 0x7F));

  // ec.enc has no "space" (0x20 is visiblespace): "space {} * ; * {} space ;" on line 114 are
  // kept for the caller to drop, and take nothing away.
  EXPECT_EQ(statementText(*encoding, 8), "space {} * ;");
  EXPECT_EQ(encoding->statements[8].line, 114);
  EXPECT_EQ(encoding->statements[8].left, kNotInEncoding);
  EXPECT_EQ(encoding->statements[9].right, kNotInEncoding);
  EXPECT_FALSE(orvale::isKernRemoved(*encoding, 0x20, 'A'));
  EXPECT_FALSE(orvale::isKernRemoved(*encoding, 'A', 0x20));
}

// Both files are read into the same record, so the checks on 8r.enc also show that texnansx.enc's
// names are gone: code 1 goes from Euro to dotaccent. A .notdef is stored as an empty name.
TEST_F(TexEncodingFile, TexnansxAnd8rHaveNoStatements) {
  READ_BASE_OR_SKIP("texnansx.enc");
  EXPECT_STREQ(encoding->name, "TeXnANSIEncoding");
  EXPECT_STREQ(encoding->glyphName[0], "");  // .notdef
  EXPECT_STREQ(encoding->glyphName[1], "Euro");
  EXPECT_STREQ(encoding->glyphName[10], "cwm");
  EXPECT_EQ(encoding->statementCount, 0);

  READ_BASE_OR_SKIP("8r.enc");
  EXPECT_STREQ(encoding->name, "TeXBase1Encoding");
  EXPECT_STREQ(encoding->glyphName[0], "");
  EXPECT_STREQ(encoding->glyphName[1], "dotaccent");
  EXPECT_STREQ(encoding->glyphName[2], "fi");
  EXPECT_EQ(encoding->statementCount, 0);
  EXPECT_EQ(encoding->boundaryChar, -1);
}

TEST_F(TexEncodingFile, SevenTHasItsStatementsAmongTheNamesAndABoundary) {
  READ_BASE_OR_SKIP("7t.enc");
  EXPECT_STREQ(encoding->name, "LCDF7TEncoding");
  EXPECT_STREQ(encoding->glyphName[0x00], "Gamma");
  EXPECT_STREQ(encoding->glyphName[0x7F], "dieresis");
  EXPECT_STREQ(encoding->glyphName[0x80], "");
  EXPECT_EQ(encoding->statementCount, 6);
  EXPECT_EQ(encoding->boundaryChar, 32);
}

TEST_F(TexEncodingFile, FunkyHasStatementsAfterTheVectorAndBoundaryInputs) {
  READ_BASE_OR_SKIP("funky.enc");
  EXPECT_STREQ(encoding->name, "FunkyEncoding");
  EXPECT_STREQ(encoding->glyphName[0], "Gamma");
  EXPECT_STREQ(encoding->glyphName[163], ".");  // "/." is a name of one byte
  EXPECT_EQ(encoding->statementCount, 127);
  EXPECT_EQ(encoding->boundaryChar, 46);

  // "%   LIGKERN || A =:| A ; || = 46 ; a {} b ;" on line 4.
  const orvale::LigKernStatement& first = encoding->statements[0];
  EXPECT_EQ(first.line, 4);
  EXPECT_EQ(first.left, kBoundary);
  EXPECT_EQ(first.op, LigatureOp::kKeepRight);
  EXPECT_EQ(first.right, first.result);
  EXPECT_STREQ(encoding->glyphName[first.right], "A");
  EXPECT_EQ(encoding->statements[1].kind, StatementKind::kKernRemoval);
  // The codes are taken from the statement and checked by name, so the test does not assume that
  // this encoding has its letters at their ASCII codes. A removal has a direction: a before b
  // loses its kern, b before a does not.
  const int a = encoding->statements[1].left;
  const int b = encoding->statements[1].right;
  EXPECT_STREQ(encoding->glyphName[a], "a");
  EXPECT_STREQ(encoding->glyphName[b], "b");
  EXPECT_TRUE(orvale::isKernRemoved(*encoding, a, b));
  EXPECT_FALSE(orvale::isKernRemoved(*encoding, b, a));

  // "ten" is no name of the encoding: the statement is kept for the caller to drop.
  int notInEncoding = 0;
  for (int i = 0; i < encoding->statementCount; ++i) {
    if (encoding->statements[i].left == kNotInEncoding) {
      // rfind at position 0 tests that the text starts with "ten ", so a left name that failed to
      // resolve for another reason would show up here.
      EXPECT_EQ(statementText(*encoding, i).rfind("ten ", 0), 0u) << statementText(*encoding, i);
      ++notInEncoding;
    }
  }
  EXPECT_EQ(notInEncoding, 8);  // ten zero ... ten seven
}

TEST_F(TexEncodingFile, QxHasNoLineBetweenNameAndBracket) {
  READ_BASE_OR_SKIP("qx.enc");  // "/encqxoosix[" on its first line
  EXPECT_STREQ(encoding->name, "encqxoosix");
  EXPECT_STREQ(encoding->glyphName[0], "alpha");
  EXPECT_STREQ(encoding->glyphName[9], "f_k");
  EXPECT_STREQ(encoding->glyphName[0xFF], "quotedblbase");
  EXPECT_EQ(encoding->statementCount, 0);
}

// --- the vector ---------------------------------------------------------------------------------

TEST(EncodingText, ReadsNamesNotdefAndTheFormsOfPostScript) {
  auto encoding = newEncoding();
  // Names run together, comments anywhere, CR and CR LF line ends, no "def".
  std::string text = "% comment\r\n/Packed[/a/b%x\r/c\t/.notdef\f";
  // The text above names codes 0 to 3: /b is ended by the comment, the comment by a lone CR, /c by
  // a tab and /.notdef by a form feed. These 252 names, g4 to g255, complete the 256.
  for (int code = 4; code < 256; ++code) text += " /g" + std::to_string(code);
  text += "]";
  const Read read = readText(text, *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  EXPECT_EQ(read.console, "");
  EXPECT_STREQ(encoding->fileName, "test.enc");
  EXPECT_STREQ(encoding->name, "Packed");
  EXPECT_STREQ(encoding->glyphName[0], "a");
  EXPECT_STREQ(encoding->glyphName[1], "b");
  EXPECT_STREQ(encoding->glyphName[2], "c");
  EXPECT_STREQ(encoding->glyphName[3], "");
  EXPECT_STREQ(encoding->glyphName[255], "g255");
  EXPECT_EQ(encoding->statementCount, 0);
  EXPECT_EQ(encoding->boundaryChar, -1);
}

TEST(EncodingText, TakesNamesOf63BytesAndWhateverFollowsTheVector) {
  auto encoding = newEncoding();
  // 63 bytes is the longest name taken; the refusal table has the same name with 64. The
  // unbalanced brackets after the vector are passed over, as text there is not parsed apart from
  // its comments.
  const std::string longest(63, 'x');
  const Read read =
      readText(encodingText("", "anything ( { < at all\n", {{7, longest}}), *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  EXPECT_EQ(std::string(encoding->glyphName[7]), longest);
  EXPECT_EQ(orvale::lowestCodeOf(*encoding, longest.data(), longest.size()), 7);
}

// The first text fills each part of the record that could linger: letter names, a statement, a
// boundary character and a removed pair. The second names code 0 alone, so each check below would
// catch one part that was not reset.
TEST(EncodingText, ReadingAgainLeavesNothingOfTheLastFile) {
  auto encoding = newEncoding();
  ASSERT_EQ(readText(encodingText("% LIGKERN || = 7 ; a {} b ;\n"), *encoding).result, 0);
  ASSERT_EQ(readText(encodingText("", "", {{0, "only"}}), *encoding).result, 0);
  EXPECT_STREQ(encoding->glyphName['a'], "");
  EXPECT_EQ(encoding->statementCount, 0);
  EXPECT_EQ(encoding->boundaryChar, -1);
  EXPECT_FALSE(orvale::isKernRemoved(*encoding, 'a', 'b'));
}

// Serves both refusal tables. The LIGKERN table leaves line at 0, because there the expected line
// depends on where the statement is placed.
struct Refusal {
  const char* what;
  std::string text;
  int line;
  const char* message;  // a part of the message
};

std::string withName(int code, const std::string& name) {
  std::map<int, std::string> names = testNames();
  names[code] = name;
  return encodingText("", "", names);
}

// The text with its line (from 1) replaced.
std::string replaceLine(const std::string& text, int line, const std::string& replacement) {
  // Steps over line - 1 line feeds to reach the start of the line. The line's own line feed is
  // kept, so the lines after it keep their numbers. The line must exist and end in a line feed.
  std::size_t begin = 0;
  for (int i = 1; i < line; ++i) begin = text.find('\n', begin) + 1;
  return text.substr(0, begin) + replacement + text.substr(text.find('\n', begin));
}

TEST(EncodingText, RefusesFaultyTextAtItsLine) {
  const std::string overlong(64, 'x');
  std::string namesOnly;  // the 256 names without "/Name ["
  for (int code = 0; code < 256; ++code) namesOnly += "/g\n";
  const std::string noBracket = encodingText().substr(0, encodingText().rfind("] def"));
  const Refusal cases[] = {
      {"an empty file", "", 1, "ends before the encoding's name"},
      {"only comments", "% one\n% two\n", 2, "ends before the encoding's name"},
      {"no / before the name", "TestEncoding [\n/a\n", 1, "expected the encoding's name"},
      {"no name before [", "[\n" + namesOnly + "]\n", 1, "expected the encoding's name"},
      {"the file ends after the name", "% x\n/TestEncoding\n", 2, "ends before the '['"},
      {"no [ after the name", "/TestEncoding\n/a /b\n", 2, "expected '['"},
      {"an overlong encoding name", "/" + overlong + " [\n", 1, "longer than 63 bytes"},
      {"255 names", encodingText("", "", testNames(), 255), 257, "']' after 255 glyph names"},
      {"257 names", encodingText("", "", testNames(), 257), 258, "more than 256 glyph names"},
      {"the file ends among the names", "/E [\n/a\n/b\n", 3, "ends after 2 of the 256"},
      {"the file ends before ]", noBracket, 257, "ends before the ']'"},
      {"a word instead of ]", noBracket + "def\n", 258, "expected ']' after the 256"},
      {"a word instead of a name", replaceLine(encodingText(), lineOfCode(5), "word"),
       lineOfCode(5), "found 'word'"},
      {"a string instead of a name", "/E [\n/a\n(b)\n", 3, "found '('"},
      {"a brace instead of a name", "/E [ /a\n{\n", 2, "found '{'"},
      {"a byte above ASCII", "/E [\n\xE9\n", 2, "found byte 0xE9"},
      {"an overlong glyph name", withName(9, overlong), lineOfCode(9), "longer than 63 bytes"},
      {"a byte above ASCII in a name", withName(3, "caf\xE9"), lineOfCode(3), "byte 0xE9"},
      {"a control byte in a name", withName(4, "a\x01z"), lineOfCode(4), "byte 0x01"},
      {"a / alone", "/E [\n/a /\n", 2, "'/' with no name"},
      {"CR LF line ends", "%a\r\n%b\r\n/E [\r\n/a\r\n)\r\n", 5, "found ')'"},
      {"CR line ends", "%a\r%b\r/E [\r/a\r)\r", 5, "found ')'"},
  };
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.what);
    auto encoding = newEncoding();
    expectRefusal(readText(refusal.text, *encoding), refusal.line, refusal.message);
  }
}

// --- LIGKERN statements -------------------------------------------------------------------------

TEST(LigKern, ReadsEachLigatureOperator) {
  const std::pair<const char*, LigatureOp> ops[] = {
      {"=:", LigatureOp::kLig},
      {"|=:", LigatureOp::kKeepLeft},
      {"|=:>", LigatureOp::kKeepLeftSkip},
      {"=:|", LigatureOp::kKeepRight},
      {"=:|>", LigatureOp::kKeepRightSkip},
      {"|=:|", LigatureOp::kKeepBoth},
      {"|=:|>", LigatureOp::kKeepBothSkip},
      {"|=:|>>", LigatureOp::kKeepBothSkip2},
  };
  std::string line = "% LIGKERN";
  for (const auto& op : ops) line += std::string(" f i ") + op.first + " fi ;";
  auto encoding = newEncoding();
  const Read read = readText(encodingText(line + "\n"), *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  ASSERT_EQ(encoding->statementCount, 8);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(ops[i].first);
    const orvale::LigKernStatement& statement = encoding->statements[i];
    EXPECT_EQ(statement.kind, StatementKind::kLigature);
    EXPECT_EQ(statement.op, ops[i].second);
    EXPECT_EQ(statement.left, 'f');
    EXPECT_EQ(statement.right, 'i');
    EXPECT_EQ(statement.result, 0x0C);
    EXPECT_EQ(statement.line, 1);
    EXPECT_EQ(statementText(*encoding, i), std::string("f i ") + ops[i].first + " fi ;");
  }
}

TEST(LigKern, FindsTheCommentsWhereverTheyStand) {
  // Before the vector, among its names (on the line of code 1's name), and after it, with any
  // blanks after "%"; a ";" that touches a name still ends the statement.
  std::string text = "%\tLIGKERN a b =: c ;\n" + encodingText();
  // Goes in after the line feed that follows the name b, so the comment has a line of its own
  // between b and c, and two statements share that line.
  text.insert(text.find("/b\n") + 3, "% LIGKERN d e =: f;g h =: i ;\n");
  text += "%    LIGKERN j k =: l ;\r\n% LIGKERN m n =: o ;";
  // And comments that are no LIGKERN comments: another word, lower case, a longer word.
  text += "\n% UNICODING ff =: ;\n% ligkern x y =: z ;\n% LIGKERNS p q =: r ;\n% LIGKERN\n";
  // The last comment added above is a LIGKERN with nothing after it: it gives no statement and no
  // refusal, unlike a lone ";", which is refused as a statement of no parts.
  auto encoding = newEncoding();
  const Read read = readText(text, *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  ASSERT_EQ(encoding->statementCount, 5);
  const char* texts[] = {"a b =: c ;", "d e =: f ;", "g h =: i ;", "j k =: l ;", "m n =: o ;"};
  const int lines[] = {1, 1 + lineOfCode('b') + 1, 1 + lineOfCode('b') + 1, 1 + 260, 1 + 261};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(statementText(*encoding, i), texts[i]);
    EXPECT_EQ(encoding->statements[i].line, lines[i]) << texts[i];
  }
}

// A name that the encoding lacks is no fault: the statement is stored with kNotInEncoding in that
// place, while its other names still get their codes, as zero does in the first one.
TEST(LigKern, KeepsStatementsOfNamesNotInTheEncoding) {
  auto encoding = newEncoding();
  const Read read =
      readText(encodingText("% LIGKERN ten zero =: one ; f x1 =: fi ; f i =: .notdef ;\n"
                            "% LIGKERN nosuch {} a ; a {} nosuch ;\n"),
               *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  ASSERT_EQ(encoding->statementCount, 5);
  EXPECT_EQ(encoding->statements[0].left, kNotInEncoding);
  EXPECT_EQ(encoding->statements[0].right, '0');
  EXPECT_EQ(encoding->statements[1].right, kNotInEncoding);
  EXPECT_EQ(encoding->statements[2].result, kNotInEncoding);  // .notdef names an empty code
  EXPECT_EQ(encoding->statements[3].left, kNotInEncoding);
  EXPECT_EQ(encoding->statements[4].right, kNotInEncoding);
  EXPECT_EQ(statementText(*encoding, 0), "ten zero =: one ;");
  // Neither removal may touch a pair, since a missing name must not act like "*". ASSERT stops at
  // the first pair that is wrong instead of reporting up to 65536 of them.
  for (int left = 0; left < 256; ++left) {
    for (int right = 0; right < 256; ++right) {
      ASSERT_FALSE(orvale::isKernRemoved(*encoding, left, right)) << left << " " << right;
    }
  }
}

// The pairs whose kerns are removed.
int removedCount(const Encoding& encoding) {
  // Counts ordered pairs over all 256 by 256 codes, so a before b and b before a are two.
  int count = 0;
  for (int left = 0; left < 256; ++left) {
    for (int right = 0; right < 256; ++right) count += orvale::isKernRemoved(encoding, left, right);
  }
  return count;
}

TEST(LigKern, RemovesKernsUnderEveryCodeOfEachName) {
  struct Case {
    const char* statement;
    std::int16_t left;
    std::int16_t right;
    int removed;
    std::pair<int, int> removedPair;
    std::pair<int, int> keptPair;
  };
  // The count is the codes of the left name times those of the right, with "*" standing for 256.
  // One name and "*" make 256 pairs, hyphen with its two codes and "*" make 512, and hyphen with
  // itself 2 x 2 = 4. The statement stores a single code or kAnyCode, so the counts cannot be
  // worked out from the stored fields alone.
  const Case cases[] = {
      {"a {} b ;", 'a', 'b', 1, {'a', 'b'}, {'b', 'a'}},
      {"space {} * ;", 0x20, orvale::kAnyCode, 256, {0x20, 0xFF}, {0x21, 0x20}},
      {"* {} zero ;", orvale::kAnyCode, '0', 256, {0x00, '0'}, {'0', '1'}},
      {"* {} * ;", orvale::kAnyCode, orvale::kAnyCode, 65536, {0xFF, 0xFF}, {0, 0}},
      // hyphen is at 0x2D and 0x7F: the statement holds the lower, the removals take both.
      {"hyphen {} a ;", 0x2D, 'a', 2, {0x7F, 'a'}, {'a', 0x2D}},
      {"a {} hyphen ;", 'a', 0x2D, 2, {'a', 0x7F}, {0x2D, 'a'}},
      {"hyphen {} * ;", 0x2D, orvale::kAnyCode, 512, {0x7F, 0x00}, {0x2C, 0x2D}},
      {"hyphen {} hyphen ;", 0x2D, 0x2D, 4, {0x7F, 0x2D}, {0x2D, 0x2E}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.statement);
    auto encoding = newEncoding();
    const Read read =
        readText(encodingText("", std::string("% LIGKERN ") + test.statement + "\n"), *encoding);
    ASSERT_EQ(read.result, 0) << read.console;
    ASSERT_EQ(encoding->statementCount, 1);
    EXPECT_EQ(encoding->statements[0].kind, StatementKind::kKernRemoval);
    EXPECT_EQ(encoding->statements[0].left, test.left);
    EXPECT_EQ(encoding->statements[0].right, test.right);
    EXPECT_EQ(encoding->statements[0].line, kLineAfterVector);
    EXPECT_EQ(removedCount(*encoding), test.removed);
    EXPECT_TRUE(orvale::isKernRemoved(*encoding, test.removedPair.first, test.removedPair.second));
    // "* {} *" takes all 65536 pairs and leaves none to check as kept, so its last pair is not
    // looked at.
    if (test.removed < 65536) {
      EXPECT_FALSE(orvale::isKernRemoved(*encoding, test.keptPair.first, test.keptPair.second));
    }
  }
}

// "||" as an input is stored as the marker kBoundary on either side, not as the boundary
// character's code. That code, 46 here, is kept apart in boundaryChar, and it may be set after the
// statements that use the boundary.
TEST(LigKern, BoundaryAsEitherInputAndAsACode) {
  auto encoding = newEncoding();
  const Read read = readText(
      encodingText("% LIGKERN || A =:| A ; q || =: Q ; || || =: a ; || = 46 ;\n"), *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  ASSERT_EQ(encoding->statementCount, 3);  // "|| = N" is no statement of its own
  EXPECT_EQ(encoding->statements[0].left, kBoundary);
  EXPECT_EQ(encoding->statements[0].right, 'A');
  EXPECT_EQ(encoding->statements[1].left, 'q');
  EXPECT_EQ(encoding->statements[1].right, kBoundary);
  EXPECT_EQ(encoding->statements[1].result, 'Q');
  EXPECT_EQ(encoding->statements[2].left, kBoundary);
  EXPECT_EQ(encoding->statements[2].right, kBoundary);
  EXPECT_EQ(statementText(*encoding, 0), "|| A =:| A ;");
  EXPECT_EQ(encoding->boundaryChar, 46);
}

TEST(LigKern, BoundaryCharacterByNumberOrByName) {
  struct Case {
    const char* statements;
    std::int16_t boundaryChar;
  };
  // Numbers are decimal even with a leading zero: 032 is 32, not the octal 26. A name is looked up
  // in the encoding instead, and gives its lowest code.
  const Case cases[] = {
      {"|| = 0 ;", 0},          {"|| = 255 ;", 255},     {"|| = 032 ;", 32},
      {"|| = space ;", 0x20},   {"|| = hyphen ;", 0x2D},  // the lower of its two codes
      {"|| = 7 ; || = 9 ;", 9},                           // the last one holds
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.statements);
    auto encoding = newEncoding();
    const Read read =
        readText(encodingText(std::string("% LIGKERN ") + test.statements + "\n"), *encoding);
    ASSERT_EQ(read.result, 0) << read.console;
    EXPECT_EQ(encoding->boundaryChar, test.boundaryChar);
    EXPECT_EQ(encoding->statementCount, 0);
  }
}

TEST(LigKern, RefusesFaultyStatementsAtTheirLine) {
  // Parts are counted without the closing ";", so "f i ;" has 2 and "f i =: fi fl ;" has 5. A
  // missing ";" is refused at the comment's own line, so a statement cannot run on into the next
  // line. The 21-digit boundary is beyond a 64-bit integer and must still be reported as out of
  // range, not wrapped into a small number.
  const Refusal cases[] = {
      {"an unknown ligature operator", "f i =:: fi ;", 0, "unknown ligature operator '=::'"},
      {"an unknown operator", "a ++ b ;", 0, "unknown LIGKERN operator '++'"},
      {"a missing ;", "f i =: fi", 0, "without its closing ';'"},
      {"a missing ; after another", "f i =: fi ; f l =: fl", 0, "without its closing ';'"},
      {"two parts", "f i ;", 0, "of 2 parts"},
      {"five parts", "f i =: fi fl ;", 0, "of 5 parts"},
      {"no parts", ";", 0, "of 0 parts"},
      {"a ligature of three parts", "f =: fi ;", 0, "a ligature takes two glyphs"},
      {"a boundary of 256", "|| = 256 ;", 0, "the boundary character 256 is out of range"},
      {"a negative boundary", "|| = -1 ;", 0, "the boundary character -1 is out of range"},
      {"a boundary too long to count", "|| = 123456789012345678901 ;", 0, "out of range"},
      {"a boundary name not in the encoding", "|| = nosuch ;", 0, "'nosuch' is not in the"},
      {"= without || before it", "a = 32 ;", 0, "not 'a'"},
      {"* in a ligature", "* i =: fi ;", 0, "'*' stands only in a kern removal"},
      {"* as a ligature's right input", "f * =: fi ;", 0, "'*' stands only in a kern removal"},
      {"|| in a kern removal", "|| {} a ;", 0, "not in a kern removal"},
      {"|| as a ligature's result", "f i =: || ;", 0, "must be a glyph name"},
      {"a name with a delimiter", "f (i) =: fi ;", 0, "'(i)' in a LIGKERN statement is not"},
      {"a name of 64 bytes", "f " + std::string(64, 'i') + " =: fi ;", 0, "longer than 63"},
  };
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.what);
    // On the second line before the vector and on the second line after it.
    const std::string comment = "% LIGKERN a b =: c ; " + refusal.text + "\n";
    const std::pair<std::string, int> placings[] = {
        {encodingText("%\n" + comment), 2},
        {encodingText("", "%\n" + comment), kLineAfterVector + 1},
    };
    for (const auto& placing : placings) {
      auto encoding = newEncoding();
      expectRefusal(readText(placing.first, *encoding), placing.second, refusal.message);
    }
  }
}

// --- limits -------------------------------------------------------------------------------------

TEST(LigKernLimits, TakesAsManyStatementsAsTheRecordHoldsAndRefusesOneMore) {
  const std::string eight = "% LIGKERN" + repeated(" f i =: fi ;", 8) + "\n";
  const int lines = orvale::kLigKernStatementMax / 8;
  auto encoding = newEncoding();
  Read read = readText(encodingText(repeated(eight, lines)), *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  EXPECT_EQ(encoding->statementCount, orvale::kLigKernStatementMax);
  EXPECT_EQ(statementText(*encoding, orvale::kLigKernStatementMax - 1), "f i =: fi ;");

  read = readText(encodingText(repeated(eight, lines) + "% LIGKERN a {} b ;\n"), *encoding);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.console,
            "test.enc:" + std::to_string(lines + 1) + ": more than 2048 LIGKERN statements\n");
}

TEST(LigKernLimits, TakesTextsUpToTheirRoomAndRefusesMore) {
  // Each statement's text: three names of 63 bytes, "=:", three blanks, " ;" and its NUL: 197.
  const std::string name(63, 'n');
  const std::string statement = "% LIGKERN " + name + " " + name + " =: " + name + " ;\n";
  // 332 texts take 332 x 197 = 65404 bytes, and the 132 bytes left are too few for another. The
  // number is far below the 2048 statements allowed, so the room for texts is the limit that is
  // met.
  const int fitting = orvale::kLigKernTextSize / 197;  // 332
  auto encoding = newEncoding();
  Read read = readText(encodingText(repeated(statement, fitting)), *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  EXPECT_EQ(encoding->statementCount, fitting);
  // Leaves out the 10 characters of "% LIGKERN " in front and the line feed at the end.
  EXPECT_EQ(statementText(*encoding, fitting - 1), statement.substr(10, statement.size() - 11));

  // The long names are not in the encoding, yet their statements are stored with their texts, so
  // they use up room like the others.
  read = readText(encodingText(repeated(statement, fitting + 1)), *encoding);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.console, "test.enc:" + std::to_string(fitting + 1) +
                              ": the LIGKERN statements take more than 65536 bytes\n");
}

TEST(LigKernLimits, StatementsStandWithinTheirLineField) {
  auto encoding = newEncoding();
  const std::string lines(orvale::kStatementLineMax - kLineAfterVector, '\n');
  Read read = readText(encodingText("", lines + "% LIGKERN a b =: c ;\n"), *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  EXPECT_EQ(encoding->statements[0].line, orvale::kStatementLineMax);

  read = readText(encodingText("", lines + "\n% LIGKERN a b =: c ;\n"), *encoding);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.console, "test.enc:65536: a LIGKERN statement past line 65535\n");
}

// --- the file -----------------------------------------------------------------------------------

TEST(EncodingFile, ReadsFilesUpToTheLargestAndRefusesLarger) {
  support::TempDir dir;
  std::string text = encodingText("% LIGKERN a {} b ;\n");
  // Pads the text with blanks to exactly the largest size. They come after the vector, where they
  // change nothing, so the statement is still read. The other file has one blank more and is
  // refused for its size alone.
  text += std::string(orvale::kEncodingFileMax - text.size(), ' ');
  dir.write("largest.enc", text);
  dir.write("larger.enc", text + " ");
  auto encoding = newEncoding();

  Read read = readFile(dir.path / "largest.enc", *encoding);
  ASSERT_EQ(read.result, 0) << read.console;
  EXPECT_EQ(encoding->statementCount, 1);
  EXPECT_STREQ(encoding->fileName, (dir.path / "largest.enc").c_str());

  read = readFile(dir.path / "larger.enc", *encoding);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.console,
            (dir.path / "larger.enc").string() + ": The encoding file is larger than 256 KiB.\n");

  // A directory opens but cannot be read: the system's report names it.
  std::filesystem::create_directory(dir.path / "folder.enc");
  read = readFile(dir.path / "folder.enc", *encoding);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.console, (dir.path / "folder.enc").string() + ": Is a directory\n");

  // A fault in the file names the file and the line.
  dir.write("faulty.enc", "/E [\n/a\n(\n");
  read = readFile(dir.path / "faulty.enc", *encoding);
  EXPECT_EQ(read.result, -1);
  EXPECT_EQ(read.console.rfind((dir.path / "faulty.enc").string() + ":3: ", 0), 0u) << read.console;
}

}  // namespace
