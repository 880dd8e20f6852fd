#include "feature_road.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "convert/conversion.h"
#include "enc/encoding_file.h"
#include "instance_checks.h"
#include "support.h"

namespace road {

FeatureConversion convertWithFeatures(const fixture::Bytes& font, const orvale::Encoding& encoding,
                                      const FeatureOptions& options) {
  static const auto work = std::make_unique<orvale::Workspace>();
  static const auto names = std::make_unique<orvale::CompanionNames>();
  support::InputFile input(font, options.bufferSize);
  std::FILE* output = std::tmpfile();
  std::FILE* console = std::tmpfile();
  if (output == nullptr || console == nullptr) throw std::runtime_error("tmpfile failed");

  orvale::Settings settings;
  settings.console = console;
  settings.quiet = 1;  // warnings only
  settings.encoding = &encoding;
  settings.infoLevel = options.infoLevel;
  settings.mapLines = options.companion ? 1 : 0;
  orvale::FeatureList features{};
  for (const std::string& tag : options.features) {
    if (tag.size() != 4) throw std::invalid_argument("a tag has four characters: " + tag);
    std::uint32_t number = 0;
    for (const char c : tag) number = number << 8 | static_cast<unsigned char>(c);
    features.tag[features.count++] = number;
  }
  if (!options.location.empty()) instcheck::setLocation(settings, options.location);
  orvale::ConversionRequest request{
      "test.ttf", "test.ttf", input.input(), output, options.companion ? names.get() : nullptr,
      &features};
  if (!options.location.empty()) request.instance = orvale::kSettingsLocation;
  const orvale::ConversionResult result = orvale::convertFont(settings, *work, request);

  FeatureConversion conversion;
  conversion.result = result.status;
  conversion.featuresApplied = result.featuresApplied;
  conversion.pl = support::readAll(output);
  conversion.console = support::readAll(console);
  for (int code = 0; code < 256; ++code) {
    conversion.glyph[static_cast<std::size_t>(code)] =
        orvale::isMapped(work->job, code) ? work->job.glyphIndex[code] : -1;
    if (options.companion)
      conversion.names[static_cast<std::size_t>(code)] = names->glyphName[code];
  }
  std::fclose(output);
  std::fclose(console);
  return conversion;
}

std::unique_ptr<orvale::Encoding> texEncoding(const std::string& name) {
  const support::Run found =
      support::runProgram("kpsewhich", {name}, std::filesystem::current_path());
  std::string path = found.out;
  while (!path.empty() && path.back() == '\n') path.pop_back();
  if (found.status != 0 || path.empty()) return nullptr;
  auto encoding = std::make_unique<orvale::Encoding>();
  auto text = std::make_unique<orvale::EncodingFileText>();
  const int file = open(path.c_str(), O_RDONLY);
  EXPECT_GE(file, 0) << path;
  EXPECT_EQ(orvale::readEncodingFile(file, path.c_str(), *text, *encoding, stderr), 0);
  close(file);
  return encoding;
}

}  // namespace road
