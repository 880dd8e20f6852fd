// Test support: an in-process conversion of built font bytes, and runs of the built program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/font_input.h"
#include "base/font_job.h"
#include "base/settings.h"
#include "convert/conversion.h"
#include "font_builder.h"

namespace support {

// The run's settings (charCount, quiet, kernMode, infoLevel, designSize, the adjustments, the
// encoding of -e), and the name the font is converted as.
struct Settings : orvale::Settings {
  const char* fontName = "test.ttf";  // the input path and base name of the font
  // The request's font of a collection and instance of a variable font.
  std::int32_t face = 0;
  std::int32_t instance = orvale::kFontAsItIs;
};

// Font bytes in a temporary file, read through the program's file input. The buffer is small,
// so that reads cross refills often.
class InputFile {
 public:
  explicit InputFile(const fixture::Bytes& bytes, std::size_t bufferSize = 512);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  orvale::FontInput* input() { return &input_; }
  std::uint64_t position() const { return orvale::tellPosition(&input_); }

 private:
  std::FILE* file_;
  std::vector<unsigned char> buffer_;
  orvale::FontInput input_;
};

struct Conversion {
  int result;
  std::string pl;                      // everything written to the PL stream
  std::string console;                 // everything written to the console
  orvale::ConversionResult outcome{};  // the conversion's result: its status, the font's style
};

// Everything written to the stream so far, read from its start.
std::string readAll(std::FILE* stream);

// Runs convertFont on the bytes as the font settings.fontName with the given settings, in a
// workspace of its own that one conversion after another reuses.
Conversion convert(const fixture::Bytes& font, const Settings& settings = {});

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The CHARACTER lines of a PL text.
std::vector<std::string> characterLines(const std::string& pl);

// A job reading the bytes directly with a reader of the tables, with the console captured, under
// the default settings but for charCount.
class DirectJob {
 public:
  explicit DirectJob(const fixture::Bytes& bytes, std::int16_t count = 256)
      : input_(bytes), output_(std::tmpfile()), console_(std::tmpfile()) {
    settings_.console = console_;
    settings_.charCount = count;
    job.settings = &settings_;
    job.input = input_.input();
    job.output = output_;
    job.inputPath = "test.ttf";
    for (int code = 0; code < orvale::kCodeCount; ++code) orvale::unmapCode(job, code);
  }
  ~DirectJob() {
    std::fclose(output_);
    std::fclose(console_);
  }
  DirectJob(const DirectJob&) = delete;
  DirectJob& operator=(const DirectJob&) = delete;

  std::uint64_t position() const { return input_.position(); }
  std::string console() const { return readAll(console_); }

  orvale::FontJob job{};

 private:
  InputFile input_;
  std::FILE* output_;
  std::FILE* console_;
  orvale::Settings settings_;
};

// A fresh directory, removed with everything in it when the object goes.
struct TempDir {
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;
  void write(const std::string& name, const fixture::Bytes& bytes) const;
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  std::vector<std::string> listing() const;  // names of all entries, sorted, recursive
};

// The names of the entries in the directory (not below it) that begin with a dot: the temporary
// files a run left.
std::vector<std::string> hiddenFiles(const std::filesystem::path& directory);

struct Run {
  int status;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// How a program is started: where its standard input and output come from and go, and a limit
// on the size of the files it writes. SIGPIPE has its default action in the program.
struct Launch {
  std::string standardInput = "/dev/null";  // a path opened for reading
  std::string standardOutput;               // a path opened for writing; empty: captured
  int standardOutputFd = -1;                // else this descriptor, when not -1
  bool closeStandardOutput = false;         // start it with standard output closed
  long fileSizeLimit = -1;                  // RLIMIT_FSIZE in bytes, -1 for none
  bool ignoreFileSizeSignal = true;         // with a limit: SIGXFSZ ignored, a write past it fails
};

// A program started in the directory; wait() gives its run. The destructor kills a program that
// is still running.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::filesystem::path& directory, const Launch& launch = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  int pid() const { return pid_; }
  Run wait();

 private:
  TempDir capture_;
  int pid_;
};

// Runs a program with the arguments in the directory, with no standard input.
Run runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& directory, const Launch& launch = {});

// Runs the built orvale.
Run runOrvale(const std::vector<std::string>& args, const std::filesystem::path& directory,
              const Launch& launch = {});

std::string orvaleBinary();
std::string readFile(const std::filesystem::path& path);

// Finds a program on PATH; empty when there is none.
std::string findProgram(const std::string& name);

// The fonts of the Debian package ttf-bitstream-vera, sorted; empty when it is not installed.
std::vector<std::filesystem::path> veraFonts();

// True in CI, where the TeX tools and the Vera fonts must be there.
bool inCi();

// Skips the test when missingText (what it needs and is not here) is not empty, and fails it in
// CI, where everything must be there. For a test body (it expands to GoogleTest's macros).
#define REQUIRE_PRESENT(missingText)           \
  do {                                         \
    const std::string missing = (missingText); \
    if (!missing.empty()) {                    \
      if (support::inCi()) FAIL() << missing;  \
      GTEST_SKIP() << missing;                 \
    }                                          \
  } while (false)

std::string currentPath();

// PATH as given while the object lives (for a fake program put ahead of the real one).
class PathSetting {
 public:
  explicit PathSetting(const std::string& path);
  ~PathSetting();
  PathSetting(const PathSetting&) = delete;
  PathSetting& operator=(const PathSetting&) = delete;

 private:
  std::string saved_;
};

}  // namespace support
