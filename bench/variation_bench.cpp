// In-process cost of variable fonts: the conversion of a font at a location against the
// conversion of its default instance (the font read as it is), and the writing of the static
// font of that location against a copy of the font file into the same scratch folder.
//
// Usage: orvale_variation_bench [benchmark flags] [--encoding=FILE.enc]
//        [--location=AXIS=VALUE,...] [FONT ...]
//   (default: Inter and Inter Display of fonts-inter-variable, ec.enc, wght=700,slnt=-10; the
//   scratch files go to $TMPDIR, else /tmp)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/settings.h"
#include "convert/conversion.h"
#include "enc/encoding_file.h"

namespace {

const char* const kEncoding = "/usr/share/texlive/texmf-dist/fonts/enc/dvips/base/ec.enc";
const char* const kInterFolder = "/usr/share/fonts/truetype/inter-vf";

constinit orvale::Workspace workspace{};
orvale::Settings settings;
unsigned char inputBytes[orvale::kFontBufferSize];
char outputStreamBuffer[BUFSIZ];
char staticStreamBuffer[65536];
orvale::FontInput fontInput;
orvale::ByteSink sink;
unsigned char copyBuffer[64 * 1024 * 1024];

std::string scratchPath(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/orvale-variation-bench-" + name;
}

// The font converted at the request's instance, as the program's file loop converts it: read
// from its file through the program's buffer, the PL text to /dev/null.
void convertBenchmark(benchmark::State& state, const std::string& path, std::int32_t instance) {
  const int input = open(path.c_str(), O_RDONLY);
  std::FILE* output = std::fopen("/dev/null", "wb");
  if (input < 0 || output == nullptr) {
    state.SkipWithError("cannot open the font or /dev/null");
    return;
  }
  std::setvbuf(output, outputStreamBuffer, _IOFBF, sizeof outputStreamBuffer);
  orvale::ConversionRequest request{path.c_str(), "font.ttf", &fontInput, output, nullptr};
  request.instance = instance;
  for (auto _ : state) {
    orvale::openFileInput(fontInput, input, inputBytes, sizeof inputBytes);
    if (orvale::convertFont(settings, workspace, request).status != 0) {
      state.SkipWithError("the conversion failed");
      break;
    }
    std::fflush(output);
  }
  close(input);
  std::fclose(output);
  state.SetItemsProcessed(state.iterations());
}

// The static font of the location written as -m writes it: the font mapped into memory, the
// font into a scratch file through a stream of the command line's buffer size.
void staticFontBenchmark(benchmark::State& state, const std::string& path) {
  const int input = open(path.c_str(), O_RDONLY);
  struct stat status;
  if (input < 0 || fstat(input, &status) != 0) {
    state.SkipWithError("cannot open the font");
    return;
  }
  const std::string target = scratchPath("static.ttf");
  orvale::ConversionRequest request{path.c_str(), "font.ttf", &fontInput, nullptr, nullptr};
  request.instance = orvale::kSettingsLocation;
  std::uint64_t written = 0;
  for (auto _ : state) {
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, input, 0);
    std::FILE* output = std::fopen(target.c_str(), "wb");
    if (mapped == MAP_FAILED || output == nullptr) {
      state.SkipWithError("cannot map the font or write the scratch file");
      break;
    }
    std::setvbuf(output, staticStreamBuffer, _IOFBF, sizeof staticStreamBuffer);
    orvale::openMemoryInput(fontInput, static_cast<const unsigned char*>(mapped), size);
    sink = orvale::streamSink(output);
    const bool made = orvale::writeInstanceFont(settings, workspace, request, sink) == 0;
    written = sink.written;
    std::fclose(output);
    munmap(mapped, size);
    if (!made) {
      state.SkipWithError("the static font could not be written");
      break;
    }
  }
  close(input);
  unlink(target.c_str());
  state.SetItemsProcessed(state.iterations());
  state.counters["font_bytes"] = static_cast<double>(written);
}

// A copy of the font file into the same scratch folder: read whole, written whole, as cp does.
void copyBenchmark(benchmark::State& state, const std::string& path) {
  const std::string target = scratchPath("copy.ttf");
  for (auto _ : state) {
    const int input = open(path.c_str(), O_RDONLY);
    const int output = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ssize_t size = input >= 0 ? read(input, copyBuffer, sizeof copyBuffer) : -1;
    if (input < 0 || output < 0 || size <= 0 ||
        write(output, copyBuffer, static_cast<std::size_t>(size)) != size) {
      state.SkipWithError("cannot copy the font");
      break;
    }
    close(input);
    close(output);
  }
  unlink(target.c_str());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> fonts;
  std::string encodingPath = kEncoding;
  std::string location = "wght=700,slnt=-10";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--encoding=", 0) == 0) {
      encodingPath = argument.substr(11);
    } else if (argument.rfind("--location=", 0) == 0) {
      location = argument.substr(11);
    } else {
      fonts.push_back(argument);
    }
  }
  if (fonts.empty()) {
    for (const char* name : {"Inter.var.ttf", "InterDisplay.var.ttf"}) {
      fonts.push_back(std::string(kInterFolder) + "/" + name);
    }
  }
  static orvale::Encoding encoding;
  static orvale::EncodingFileText encodingText;
  const int file = open(encodingPath.c_str(), O_RDONLY);
  if (file < 0 ||
      orvale::readEncodingFile(file, encodingPath.c_str(), encodingText, encoding, stderr) != 0) {
    std::fprintf(stderr, "%s: cannot be read as an encoding file\n", encodingPath.c_str());
    return 1;
  }
  close(file);
  settings.encoding = &encoding;
  settings.quiet = 1;
  std::stringstream items(location);
  std::string item;
  while (std::getline(items, item, ',') && settings.axisSettingCount < orvale::kAxisSettingMax) {
    std::uint32_t tag = 0;
    for (std::size_t i = 0; i < 4 && i < item.size(); ++i) {
      tag = (tag << 8) | static_cast<unsigned char>(item[i]);
    }
    settings.axisSettings[settings.axisSettingCount++] =
        orvale::AxisSetting{tag, std::atoi(item.c_str() + 5)};
  }
  std::FILE* console = std::fopen("/dev/null", "w");
  if (console == nullptr) return 1;
  std::setvbuf(console, nullptr, _IONBF, 0);
  settings.console = console;

  for (const std::string& font : fonts) {
    const std::string name = std::filesystem::path(font).filename().string();
    benchmark::RegisterBenchmark(("convert/" + name + "/default").c_str(), convertBenchmark, font,
                                 orvale::kFontAsItIs);
    benchmark::RegisterBenchmark(("convert/" + name + "/" + location).c_str(), convertBenchmark,
                                 font, orvale::kSettingsLocation);
    benchmark::RegisterBenchmark(("static/" + name + "/" + location).c_str(), staticFontBenchmark,
                                 font);
    benchmark::RegisterBenchmark(("copy/" + name).c_str(), copyBenchmark, font);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fclose(console);
  return 0;
}
