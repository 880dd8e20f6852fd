// The conversion keeps nothing between two calls: one workspace converts font after font under
// other settings, and two threads convert at once with a workspace each, and every conversion
// gives the bytes a fresh process gives (the PL file, the console text, the companion encoding
// and the PostScript name of the map line). The threads' test runs under ThreadSanitizer too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/encoding.h"
#include "base/font_input.h"
#include "base/settings.h"
#include "convert/conversion.h"
#include "enc/encoding_file.h"
#include "enc/encoding_writer.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

const fs::path kVera = "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf";
const fs::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kCarlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";
const fs::path kLatinModern = "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf";
const fs::path kEc = "/usr/share/texlive/texmf-dist/fonts/enc/dvips/base/ec.enc";

// A font and the options of its conversion, as the command line takes them (with -q always):
// -7, -kr, -i, -s<int>, -a<int>, -d<int>, -e (ec.enc), -m, -f<tags>.
struct Job {
  fs::path font;
  std::vector<std::string> options;
};

std::string nameOf(const Job& job) {
  std::string text = job.font.filename().string();
  for (const std::string& option : job.options) text += " " + option;
  return text;
}

// What a conversion leaves: the PL file, the console text, and with -m the companion encoding
// file and the PostScript name of the map line.
struct Output {
  std::string pl;
  std::string console;
  std::string companion;
  std::string postScriptName;
};

// The encoding files read once, as the command line reads its -e file once per run.
class Encodings {
 public:
  const orvale::Encoding& get(const fs::path& path) {
    std::unique_ptr<orvale::Encoding>& encoding = read_[path.string()];
    if (encoding == nullptr) {
      encoding = std::make_unique<orvale::Encoding>();
      auto text = std::make_unique<orvale::EncodingFileText>();
      const int file = open(path.c_str(), O_RDONLY);
      EXPECT_GE(file, 0) << path;
      EXPECT_EQ(orvale::readEncodingFile(file, path.c_str(), *text, *encoding, stderr), 0);
      close(file);
    }
    return *encoding;
  }

 private:
  std::map<std::string, std::unique_ptr<orvale::Encoding>> read_;
};

// The run's settings for the options, as the command line sets them.
orvale::Settings settingsOf(const Job& job, Encodings& encodings) {
  orvale::Settings settings;
  settings.quiet = 1;
  for (const std::string& option : job.options) {
    if (option == "-7") settings.charCount = 128;
    if (option == "-kr") settings.kernMode = orvale::kStreamedKerning;
    if (option == "-i") settings.infoLevel = 10;
    if (option == "-m") settings.mapLines = 1;
    if (option == "-e") settings.encoding = &encodings.get(kEc);
    const auto value = [&] { return static_cast<std::int16_t>(std::stoi(option.substr(2))); };
    if (option.rfind("-s", 0) == 0) settings.designSize = value() / 1000.0;
    if (option.rfind("-a", 0) == 0) settings.heightAdjust = value();
    if (option.rfind("-d", 0) == 0) settings.depthAdjust = value();
  }
  return settings;
}

// The features of -f<tags> among the options, as the command line passes them in its requests.
orvale::FeatureList featuresOf(const Job& job) {
  orvale::FeatureList features{};
  for (const std::string& option : job.options) {
    for (std::size_t at = 2; option.rfind("-f", 0) == 0 && at + 4 <= option.size(); at += 5) {
      features.tag[features.count++] =
          orvale::makeTag({option[at], option[at + 1], option[at + 2], option[at + 3], '\0'});
    }
  }
  return features;
}

std::vector<std::string> argumentsOf(const Job& job) {
  std::vector<std::string> args = {"-q"};
  for (const std::string& option : job.options) {
    if (option == "-e") {
      args.push_back("-e" + kEc.string());
    } else {
      args.push_back(option);
    }
  }
  args.push_back(job.font.filename().string());
  return args;
}

// The font's name, then the tags of -f.
std::string stemOf(const Job& job) {
  std::string stem = job.font.stem().string();
  for (const std::string& option : job.options) {
    if (option.rfind("-f", 0) != 0) continue;
    for (std::size_t at = 2; at + 4 <= option.size(); at += 5) stem += "-" + option.substr(at, 4);
  }
  return stem;
}

// orvale -q <options> <font> in a scratch directory that holds the font.
Output freshProcess(const Job& job) {
  support::TempDir dir;
  fs::copy_file(job.font, dir.path / job.font.filename());
  const support::Run run = support::runOrvale(argumentsOf(job), dir.path);
  EXPECT_EQ(run.status, 0) << nameOf(job) << "\n" << run.err;
  Output output{dir.read(stemOf(job) + ".pl"), run.err, "", ""};
  if (fs::exists(dir.path / (stemOf(job) + ".enc"))) {
    output.companion = dir.read(stemOf(job) + ".enc");
    // The map line: "<stem> <PostScript name> <<stem>.enc <<font>".
    const std::size_t first = run.out.find(' ');
    output.postScriptName = run.out.substr(first + 1, run.out.find(' ', first + 1) - first - 1);
  }
  return output;
}

// The companion encoding file the command line makes of the names.
std::string companionText(const Job& job, const orvale::CompanionNames& names) {
  std::string name;
  for (const char c : stemOf(job)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  name += "Encoding";
  const std::string comment = "Written by orvale -m for " + job.font.filename().string() +
                              ": the glyph of each code by a name the PDF drivers find.";
  std::FILE* file = std::tmpfile();
  EXPECT_EQ(orvale::writeEncodingFile(fileno(file), comment.c_str(), name.c_str(), names.glyphName),
            0);
  const std::string text = support::readAll(file);
  std::fclose(file);
  return text;
}

// The same conversion in this process, in the workspace.
Output inProcess(const Job& job, const orvale::Settings& base, orvale::Workspace& work) {
  orvale::Settings settings = base;
  std::FILE* pl = std::tmpfile();
  std::FILE* console = std::tmpfile();
  settings.console = console;
  const int file = open(job.font.c_str(), O_RDONLY);
  EXPECT_GE(file, 0) << job.font;
  std::vector<unsigned char> buffer(orvale::kFontBufferSize);
  orvale::FontInput input;
  orvale::openFileInput(input, file, buffer.data(), buffer.size());
  const std::string name = job.font.filename().string();
  auto names = std::make_unique<orvale::CompanionNames>();
  const orvale::FeatureList features = featuresOf(job);
  const orvale::ConversionRequest request{
      name.c_str(), name.c_str(), &input, pl, settings.mapLines != 0 ? names.get() : nullptr,
      &features};
  const orvale::ConversionResult result = orvale::convertFont(settings, work, request);
  EXPECT_EQ(result.status, 0) << nameOf(job);
  close(file);
  Output output{support::readAll(pl), support::readAll(console), "", ""};
  std::fclose(pl);
  std::fclose(console);
  if (settings.mapLines != 0) {
    output.companion = companionText(job, *names);
    output.postScriptName = names->postScriptName[0] != '\0' ? names->postScriptName : stemOf(job);
  }
  return output;
}

void expectSame(const Output& got, const Output& fresh, const std::string& what) {
  EXPECT_TRUE(got.pl == fresh.pl) << what << ": the PL file differs from a fresh process's";
  EXPECT_EQ(got.console, fresh.console) << what;
  EXPECT_EQ(got.companion, fresh.companion) << what;
  EXPECT_EQ(got.postScriptName, fresh.postScriptName) << what;
}

bool fontsInstalled() {
  for (const fs::path& path : {kVera, kDejaVuSans, kCarlito, kLatinModern, kEc}) {
    if (!fs::exists(path)) return false;
  }
  return true;
}

#define REQUIRE_FONTS()                                                                      \
  do {                                                                                       \
    if (!fontsInstalled()) {                                                                 \
      if (support::inCi())                                                                   \
        FAIL() << "Vera, DejaVu Sans, Carlito, Latin Modern or ec.enc "                      \
                  "is not installed";                                                        \
      GTEST_SKIP() << "Vera, DejaVu Sans, Carlito, Latin Modern or ec.enc is not installed"; \
    }                                                                                        \
  } while (false)

// One workspace for font after font: each font under other settings in turn, both roads, a font
// with PostScript outlines before TrueType fonts whose post table names no glyph (Carlito), the
// kerning modes, seven-bit codes, sizes and adjustments, comments, the names of -m, and the
// features of -f before conversions without them.
TEST(Reentrancy, OneWorkspaceConvertsEachFontAsAFreshProcessDoes) {
  REQUIRE_FONTS();
  const std::vector<Job> jobs = {
      {kVera, {}},
      {kVera, {"-kr", "-7", "-s12000", "-a50", "-d-20"}},
      {kLatinModern, {"-e", "-i"}},
      {kCarlito, {"-e", "-m"}},
      {kCarlito, {"-e", "-m", "-fc2sc,onum"}},
      {kVera, {"-i"}},
      {kLatinModern, {"-e", "-i", "-fonum"}},
      {kDejaVuSans, {"-e", "-m"}},
      {kVera, {"-e", "-7"}},
      {kCarlito, {"-e"}},
      {kLatinModern, {"-e", "-m", "-s9000"}},
      {kVera, {"-kr", "-i", "-a-30"}},
      {kVera, {}},
  };
  Encodings encodings;
  static orvale::Workspace work;
  for (const Job& job : jobs) {
    SCOPED_TRACE(nameOf(job));
    expectSame(inProcess(job, settingsOf(job, encodings), work), freshProcess(job), nameOf(job));
  }
}

// Two threads, a workspace each, convert other fonts at once, round after round.
TEST(Reentrancy, TwoThreadsWithAWorkspaceEachConvertAsFreshProcessesDo) {
  REQUIRE_FONTS();
  const std::vector<std::vector<Job>> lists = {
      {{kDejaVuSans, {"-e", "-m"}}, {kVera, {"-kr"}}, {kCarlito, {"-e", "-i"}}},
      {{kLatinModern, {"-e", "-m"}}, {kCarlito, {"-e", "-fonum"}}, {kVera, {"-i", "-7"}}},
  };
  constexpr int kRounds = 3;
  Encodings encodings;
  std::vector<std::vector<Output>> fresh(lists.size());
  std::vector<std::vector<orvale::Settings>> settings(lists.size());
  for (std::size_t t = 0; t < lists.size(); ++t) {
    for (const Job& job : lists[t]) {
      fresh[t].push_back(freshProcess(job));
      settings[t].push_back(settingsOf(job, encodings));
    }
  }

  std::vector<std::vector<Output>> got(lists.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < lists.size(); ++t) {
    threads.emplace_back([&, t] {
      const auto work = std::make_unique<orvale::Workspace>();  // zeroed, as a workspace starts
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t j = 0; j < lists[t].size(); ++j) {
          got[t].push_back(inProcess(lists[t][j], settings[t][j], *work));
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  for (std::size_t t = 0; t < lists.size(); ++t) {
    ASSERT_EQ(got[t].size(), kRounds * lists[t].size());
    for (std::size_t i = 0; i < got[t].size(); ++i) {
      const Job& job = lists[t][i % lists[t].size()];
      expectSame(got[t][i], fresh[t][i % lists[t].size()],
                 "thread " + std::to_string(t) + ", round " + std::to_string(i / lists[t].size()) +
                     ": " + nameOf(job));
    }
  }
}

}  // namespace
