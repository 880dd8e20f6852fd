// Runs that are interrupted or that race: a signal during a long write leaves the earlier PL file
// whole (and, but for SIGKILL, no temporary file), and two runs writing one name at once leave
// one run's whole file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "encoding_road.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using fixture::Bytes;

// 16 glyphs of 16 codes each, and every pair of them kerned `repeats` times: with -kr each code
// gets 16 * repeats pairs of 16 KRN lines, 65,536 * repeats lines in all.
Bytes longKernFont(int repeats, std::int16_t value) {
  fixture::FontRecipe fontRecipe;
  for (int glyph = 1; glyph <= 16; ++glyph) {
    fontRecipe.glyphs.push_back({1000, -100, 700, true});
    for (int code = (glyph - 1) * 16; code < glyph * 16; ++code)
      fontRecipe.codeToGlyph[code] = glyph;
  }
  std::vector<fixture::KernPair> pairs;
  for (int round = 0; round < repeats; ++round) {
    for (std::uint16_t left = 1; left <= 16; ++left) {
      for (std::uint16_t right = 1; right <= 16; ++right) pairs.push_back({left, right, value});
    }
  }
  fontRecipe.kern = std::vector<fixture::KernSubtable>{{0x0001, pairs, {}, std::nullopt}};
  return fontRecipe.build();
}

bool hasEnded(int pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// Waits until the run's temporary file has bytes in it, that is, until the run is writing the
// PL file; false when the run ends first.
bool waitUntilWriting(const support::Process& process, const fs::path& directory) {
  while (!hasEnded(process.pid())) {
    for (const std::string& name : support::hiddenFiles(directory)) {
      std::error_code error;
      if (fs::file_size(directory / name, error) > 0 && !error) return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

TEST(InterruptedRuns, ASignalDuringALongWriteLeavesTheEarlierPlFileWhole) {
  const Bytes bytes = longKernFont(16, -50);  // a PL file of about 25 MB
  const std::string earlier = "(COMMENT the PL file made earlier)\n";
  const std::regex temporaryName(R"(\.long\.pl\.[A-Za-z0-9]{6})");
  // SIGBUS comes when another program cuts the mapped font short while the run reads it.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGBUS, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    support::TempDir dir;
    dir.write("long.ttf", bytes);
    dir.write("long.pl", earlier);
    // A run may end before the signal comes; then it is tried again.
    support::Run r{0, "", ""};
    bool interrupted = false;
    for (int attempt = 0; attempt < 10 && !interrupted; ++attempt) {
      support::Process process(support::orvaleBinary(), {"-q", "-kr", "long.ttf"}, dir.path);
      interrupted = waitUntilWriting(process, dir.path);
      if (interrupted) kill(process.pid(), signal);
      r = process.wait();
      if (!interrupted) dir.write("long.pl", earlier);
    }
    ASSERT_TRUE(interrupted) << "every run ended before it could be interrupted";
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(dir.read("long.pl"), earlier);
    const std::vector<std::string> left = support::hiddenFiles(dir.path);
    if (signal != SIGKILL) {
      EXPECT_EQ(left, std::vector<std::string>{});
    } else {
      // SIGKILL cannot be caught: at most the temporary file stays, under its hidden name.
      ASSERT_LE(left.size(), 1u);
      for (const std::string& name : left) EXPECT_TRUE(std::regex_match(name, temporaryName));
    }
  }
}

// The signals that the run's own writes can raise end it as they would, and leave nothing: a
// limit on the size of a file (SIGXFSZ), and standard output that no one reads (SIGPIPE).
TEST(InterruptedRuns, ASignalOfTheRunsOwnWritesLeavesNothing) {
  const std::string earlier = "(COMMENT the PL file made earlier)\n";
  road::Names names;
  for (int code = 0; code < 16; ++code) names[code] = "uni0041";
  const std::string encoding = road::encodingText(names);
  for (const int signal : {SIGXFSZ, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    support::TempDir dir;
    fixture::FontRecipe fontRecipe;
    fontRecipe.addGlyph('A', 1000, 0, 700);
    fontRecipe.cmapSubtables = {fixture::unicodeFormat4({{'A', 1}})};
    dir.write("x.ttf", fontRecipe.build());
    dir.write("long.ttf", longKernFont(1, -50));
    dir.write("test.enc", encoding);
    dir.write("x.pl", earlier);
    dir.write("long.pl", earlier);
    const std::vector<std::string> before = dir.listing();
    support::Launch launch;
    std::vector<std::string> args;
    int ends[2] = {-1, -1};
    if (signal == SIGXFSZ) {
      launch.fileSizeLimit = 65536;
      launch.ignoreFileSizeSignal = false;
      args = {"-q", "-kr", "long.ttf"};
    } else {
      ASSERT_EQ(pipe(ends), 0);
      close(ends[0]);  // nobody reads the map lines
      launch.standardOutputFd = ends[1];
      args = {"-q", "-m", "-e", "test.enc", "x.ttf"};
    }
    const support::Run r = support::runOrvale(args, dir.path, launch);
    if (ends[1] >= 0) close(ends[1]);
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(dir.listing(), before);
    EXPECT_EQ(dir.read("x.pl"), earlier);
    EXPECT_EQ(dir.read("long.pl"), earlier);
  }
}

TEST(InterruptedRuns, TwoRunsWritingOneNameLeaveOneWholeFile) {
  // Two fonts of one stem in two folders, whose PL files differ in every kern: about 1.6 MB.
  support::TempDir dir;
  fs::create_directory(dir.path / "a");
  fs::create_directory(dir.path / "b");
  dir.write("a/f.ttf", longKernFont(1, -50));
  dir.write("b/f.ttf", longKernFont(1, -60));
  std::vector<std::string> whole;
  for (const char* font : {"a/f.ttf", "b/f.ttf"}) {
    const support::Run r = support::runOrvale({"-q", "-kr", font}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    whole.push_back(dir.read("f.pl"));
  }
  ASSERT_NE(whole[0], whole[1]);
  int firstWon = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    support::Process first(support::orvaleBinary(), {"-q", "-kr", "a/f.ttf"}, dir.path);
    support::Process second(support::orvaleBinary(), {"-q", "-kr", "b/f.ttf"}, dir.path);
    const support::Run one = first.wait();
    const support::Run two = second.wait();
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(two.status, 0) << two.err;
    const std::string pl = dir.read("f.pl");
    EXPECT_TRUE(pl == whole[0] || pl == whole[1]) << "a PL file of " << pl.size() << " bytes";
    firstWon += pl == whole[0] ? 1 : 0;
    EXPECT_EQ(support::hiddenFiles(dir.path), std::vector<std::string>{});
  }
  std::printf("[ race     ] the run of a/f.ttf renamed last in %d of 50 rounds\n", firstWon);
}

}  // namespace
