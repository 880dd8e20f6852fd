// In-process throughput of convertFont on real fonts, in both kerning modes: fonts per second,
// and how much input one conversion reads; and of the compilation of each font's PL file into
// its TFM file, as -t does it.
//
// Usage: orvale_bench [benchmark flags] [--encoding=FILE.enc [--features=TAGS]] [--buffered]
//   [FONT ...] (default: every Vera font; with --encoding, the encoding road as -e FILE.enc takes
//   it; with --features as well, each font also as -f TAGS takes it, the two runs side by side;
//   the font is mapped into memory as the program maps it, or with --buffered read through the
//   buffer, the program's road for a file that cannot be mapped)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/encoding.h"
#include "base/settings.h"
#include "convert/conversion.h"
#include "enc/encoding_file.h"
#include "tfm/tfm.h"

namespace {

const char* const kVeraDir = "/usr/share/fonts/truetype/ttf-bitstream-vera";

// The workspace, as the program keeps it: static, its pages touched as conversions reach them.
constinit orvale::Workspace workspace{};
// The settings of `orvale -q` (or `orvale -q -kr`, or `-q -e FILE`), the console aside.
orvale::Settings settings;

// Buffers of the program's sizes: the font's input buffer, and the PL stream's given with setvbuf.
unsigned char inputBytes[orvale::kFontBufferSize];
char outputStreamBuffer[BUFSIZ];
orvale::FontInput fontInput;
bool buffered = false;

// The font of one conversion, mapped as the program maps it (or read through the buffer).
struct FontSource {
  int fd;
  std::size_t size;
  void* mapped;
};
void openSource(FontSource& source) {
  source.mapped = nullptr;
  if (!buffered) {
    source.mapped = mmap(nullptr, source.size, PROT_READ, MAP_PRIVATE, source.fd, 0);
    if (source.mapped == MAP_FAILED) source.mapped = nullptr;
  }
  if (source.mapped != nullptr) {
    orvale::openMemoryInput(fontInput, static_cast<const unsigned char*>(source.mapped),
                            source.size);
  } else {
    orvale::openFileInput(fontInput, source.fd, inputBytes, sizeof inputBytes);
  }
}
void closeSource(FontSource& source) {
  if (source.mapped != nullptr) munmap(source.mapped, source.size);
  source.mapped = nullptr;
}

// The resident size of the mapping that starts at address (the pages of the font brought into
// the process, with those the kernel maps around each fault), from /proc/self/smaps; -1 if not
// found.
double residentBytes(const void* address) {
  std::FILE* file = std::fopen("/proc/self/smaps", "r");
  if (file == nullptr) return -1;
  char line[512];
  bool inside = false;
  double resident = -1;
  const auto wanted = reinterpret_cast<std::uintptr_t>(address);
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long start = 0;
    unsigned long end = 0;
    if (std::sscanf(line, "%lx-%lx ", &start, &end) == 2) {
      inside = start == wanted;
    } else if (inside && std::sscanf(line, "Rss: %lf kB", &resident) == 1) {
      resident *= 1024;
      break;
    }
  }
  std::fclose(file);
  return resident;
}

// The kernel's count of this thread's input and output: bytes and calls of read(2) and write(2)
// (rchar, syscr, wchar, syscw in /proc/thread-self/io). Every refill of the font input is a
// pread(2) into its buffer, so the difference over a run of conversions is what they read.
struct IoCount {
  bool known;
  double readBytes;
  double readCalls;
  double writeBytes;
  double writeCalls;
};

IoCount ioCount() {
  IoCount count{false, 0, 0, 0, 0};
  std::FILE* file = std::fopen("/proc/thread-self/io", "r");
  if (file == nullptr) return count;
  const std::pair<const char*, double*> fields[] = {{"rchar:", &count.readBytes},
                                                    {"syscr:", &count.readCalls},
                                                    {"wchar:", &count.writeBytes},
                                                    {"syscw:", &count.writeCalls}};
  char key[32];
  double value = 0;
  int found = 0;
  while (std::fscanf(file, "%31s %lf", key, &value) == 2) {
    for (const auto& [name, field] : fields) {
      if (std::string(key) == name) {
        *field = value;
        ++found;
      }
    }
  }
  std::fclose(file);
  count.known = found == 4;
  return count;
}

// The features of -f TAGS.
orvale::FeatureList features;

void convertBenchmark(benchmark::State& state, const std::string& path, std::int16_t kernMode,
                      bool withFeatures) {
  const int input = open(path.c_str(), O_RDONLY);
  std::FILE* output = std::fopen("/dev/null", "wb");
  if (input < 0 || output == nullptr) {
    state.SkipWithError("cannot open the font or /dev/null");
    return;
  }
  std::setvbuf(output, outputStreamBuffer, _IOFBF, sizeof outputStreamBuffer);
  struct stat status;
  const double fontSize = fstat(input, &status) == 0 ? static_cast<double>(status.st_size) : 0.0;
  FontSource source{input, static_cast<std::size_t>(fontSize), nullptr};
  const std::string name = std::filesystem::path(path).filename().string();
  orvale::Settings run = settings;
  run.kernMode = kernMode;
  const orvale::ConversionRequest request{
      path.c_str(), name.c_str(), &fontInput, output, nullptr, withFeatures ? &features : nullptr};

  const IoCount before = ioCount();
  for (auto _ : state) {
    openSource(source);  // as for a new file
    const bool converted = orvale::convertFont(run, workspace, request).status == 0;
    closeSource(source);
    if (!converted) {
      state.SkipWithError("the conversion failed");
      break;
    }
    std::fflush(output);
  }
  const IoCount after = ioCount();
  // One more conversion, untimed, for the pages of the mapping it brought in.
  openSource(source);
  orvale::convertFont(run, workspace, request);
  std::fflush(output);
  if (source.mapped != nullptr) state.counters["mapped_bytes"] = residentBytes(source.mapped);
  closeSource(source);
  close(input);
  std::fclose(output);

  state.SetItemsProcessed(state.iterations());
  state.counters["font_bytes"] = fontSize;
  if (before.known && after.known && state.iterations() > 0) {
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes_read"] = (after.readBytes - before.readBytes) / n;
    state.counters["read_calls"] = (after.readCalls - before.readCalls) / n;
    state.counters["bytes_written"] = (after.writeBytes - before.writeBytes) / n;
    state.counters["write_calls"] = (after.writeCalls - before.writeCalls) / n;
  }
}

class NoNotes final : public orvale::TfmNotes {
 public:
  void note(const char*) override {}
};

orvale::TfmRecord tfmRecord;

// The font's PL file is made once, into a scratch file; each iteration compiles it from the
// file, as -t reads back the PL file just written.
void tfmBenchmark(benchmark::State& state, const std::string& path, std::int16_t kernMode) {
  char plPath[] = "/tmp/orvale-bench-XXXXXX";
  const int plFile = mkstemp(plPath);
  const int input = open(path.c_str(), O_RDONLY);
  std::FILE* output = plFile >= 0 ? fdopen(plFile, "wb") : nullptr;
  if (input < 0 || output == nullptr) {
    state.SkipWithError("cannot open the font or a scratch file");
    return;
  }
  struct stat status;
  FontSource source{
      input, fstat(input, &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0, nullptr};
  openSource(source);
  const std::string name = std::filesystem::path(path).filename().string();
  orvale::Settings run = settings;
  run.kernMode = kernMode;
  const orvale::ConversionRequest request{path.c_str(), name.c_str(), &fontInput, output, nullptr};
  const bool converted = orvale::convertFont(run, workspace, request).status == 0;
  closeSource(source);
  close(input);
  std::fclose(output);
  NoNotes notes;
  for (auto _ : state) {
    if (!converted || orvale::compileTfmFile(plPath, tfmRecord, notes) != 0) {
      state.SkipWithError("the PL file could not be made or compiled");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["pl_bytes"] = stat(plPath, &status) == 0 ? static_cast<double>(status.st_size) : 0;
  state.counters["tfm_bytes"] = static_cast<double>(tfmRecord.size);
  unlink(plPath);
}

std::vector<std::string> veraFonts() {
  std::vector<std::string> fonts;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kVeraDir, error)) {
    if (entry.path().extension() == ".ttf") fonts.push_back(entry.path().string());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> fonts;
  std::string encodingPath;
  std::string featureTags;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--encoding=", 0) == 0) {
      encodingPath = argument.substr(11);
    } else if (argument.rfind("--features=", 0) == 0) {
      featureTags = argument.substr(11);
    } else if (argument == "--buffered") {
      buffered = true;
    } else {
      fonts.push_back(argument);
    }
  }
  settings.quiet = 1;
  static orvale::Encoding encoding;
  static orvale::EncodingFileText encodingText;
  if (!encodingPath.empty()) {
    const int file = open(encodingPath.c_str(), O_RDONLY);
    if (file < 0 ||
        orvale::readEncodingFile(file, encodingPath.c_str(), encodingText, encoding, stderr) != 0) {
      std::fprintf(stderr, "%s: cannot be read as an encoding file\n", encodingPath.c_str());
      return 1;
    }
    close(file);
    settings.encoding = &encoding;
  }
  if (fonts.empty()) fonts = veraFonts();
  if (fonts.empty()) {
    std::fprintf(stderr, "No fonts given and none in %s.\n", kVeraDir);
    return 1;
  }

  // Warnings of the conversion go nowhere; unbuffered, as standard error is.
  std::FILE* console = std::fopen("/dev/null", "w");
  if (console == nullptr) return 1;
  std::setvbuf(console, nullptr, _IONBF, 0);
  settings.console = console;
  for (std::size_t at = 0; at + 4 <= featureTags.size(); at += 5) {
    std::uint32_t tag = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      tag = tag << 8 | static_cast<unsigned char>(featureTags[i]);
    }
    if (features.count < orvale::kFeatureMax) features.tag[features.count++] = tag;
  }

  for (const std::string& font : fonts) {
    const std::string name = std::filesystem::path(font).filename().string();
    if (settings.encoding != nullptr) {  // -kc and -kr do not matter in the encoding road
      benchmark::RegisterBenchmark(("convert/" + name + "/e").c_str(), convertBenchmark, font,
                                   orvale::kSortedKerning, false);
      if (features.count > 0) {
        benchmark::RegisterBenchmark(("convert/" + name + "/e-f" + featureTags).c_str(),
                                     convertBenchmark, font, orvale::kSortedKerning, true);
      }
      benchmark::RegisterBenchmark(("tfm/" + name + "/e").c_str(), tfmBenchmark, font,
                                   orvale::kSortedKerning);
      continue;
    }
    for (const auto& [mode, suffix] :
         {std::pair{orvale::kSortedKerning, "kc"}, std::pair{orvale::kStreamedKerning, "kr"}}) {
      benchmark::RegisterBenchmark(("convert/" + name + "/" + suffix).c_str(), convertBenchmark,
                                   font, mode, false);
      benchmark::RegisterBenchmark(("tfm/" + name + "/" + suffix).c_str(), tfmBenchmark, font,
                                   mode);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fclose(console);
  return 0;
}
