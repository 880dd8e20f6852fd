// libFuzzer target: one whole conversion per input, with the options taken from the input's first
// bytes (see fuzz_options.h), then, with -e, the encoding file, and the rest read as the font
// file. A conversion that succeeds must give a PL file that keeps its promise (pl_promise.h), and
// one that compiles into a TFM file as -t compiles it, unless the TFM file cannot hold it.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/encoding.h"
#include "base/settings.h"
#include "convert/conversion.h"
#include "enc/encoding_file.h"
#include "fuzz_options.h"
#include "pl_promise.h"
#include "tfm/tfm.h"

namespace {

// A write-only stream whose every write goes to write.
std::FILE* openWriteStream(cookie_write_function_t* write) {
  static char unused;
  std::FILE* stream =
      fopencookie(&unused, "w", cookie_io_functions_t{nullptr, write, nullptr, nullptr});
  if (stream == nullptr) std::abort();
  return stream;
}

// The console's writes are dropped.
ssize_t discard(void*, const char*, std::size_t size) { return static_cast<ssize_t>(size); }

// The PL text of the current input, kept for the check of what a made PL file promises.
std::string plText;

ssize_t keep(void*, const char* data, std::size_t size) {
  plText.append(data, size);
  return static_cast<ssize_t>(size);
}

constinit orvale::Workspace workspace{};
orvale::CompanionNames companion;

class NoNotes final : public orvale::TfmNotes {
 public:
  void note(const char*) override {}
};

orvale::TfmRecord tfmRecord;

// What is wrong with the TFM file compiled from the PL text, or nullptr: a fault at a place in
// the text (the TFM file's capacities are no such fault), or a length that is not the one the
// file's first word gives.
const char* tfmFault(const std::string& pl) {
  orvale::PlTextSource source(pl.data(), pl.size());
  NoNotes notes;
  if (orvale::compileTfm(source, tfmRecord, notes) != 0) {
    return tfmRecord.errorLine > 0 ? tfmRecord.error : nullptr;
  }
  const std::size_t words = (std::size_t{tfmRecord.bytes[0]} << 8) | tfmRecord.bytes[1];
  if (tfmRecord.size != 4 * words || words > orvale::kTfmWordMax) return "a wrong length";
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* const plSink = openWriteStream(keep);
  static std::FILE* const consoleSink = openWriteStream(discard);

  const fuzzing::Options options = fuzzing::decodeOptions(data, size);
  std::size_t headerSize = size < fuzzing::kHeaderSize ? size : fuzzing::kHeaderSize;
  orvale::Settings settings;
  settings.console = consoleSink;

  // The encoding file, read as the command line reads it; a faulty one ends the run there.
  if ((options.flags & fuzzing::kEncoding) != 0) {
    static orvale::Encoding encoding;
    if (size < headerSize + fuzzing::kEncodingLengthSize) return 0;
    const std::size_t length =
        static_cast<std::size_t>((data[headerSize] << 8) | data[headerSize + 1]);
    headerSize += fuzzing::kEncodingLengthSize;
    if (size - headerSize < length) return 0;
    const char* text = reinterpret_cast<const char*>(data + headerSize);
    headerSize += length;
    if (orvale::readEncodingText("fuzz.enc", text, length, encoding, consoleSink) != 0) return 0;
    settings.encoding = &encoding;
  }
  // What the conversion is of: a font of a collection and an instance of a variable font.
  std::int32_t face = 0;
  std::int32_t instance = orvale::kFontAsItIs;
  if ((options.flags & fuzzing::kInstance) != 0 && settings.encoding != nullptr) {
    if (size - headerSize < fuzzing::kInstanceSize) return 0;
    const std::uint8_t* at = data + headerSize;
    headerSize += fuzzing::kInstanceSize;
    face = at[0];
    instance = at[1] == fuzzing::kSettingsLocationByte ? orvale::kSettingsLocation : at[1];
    const std::uint32_t tag = (std::uint32_t{at[2]} << 24) | (std::uint32_t{at[3]} << 16) |
                              (std::uint32_t{at[4]} << 8) | at[5];
    settings.axisSettingCount = 1;
    settings.axisSettings[0] =
        orvale::AxisSetting{tag, static_cast<std::int16_t>((at[6] << 8) | at[7])};
  }
  static orvale::FontInput input;
  orvale::openMemoryInput(input, data + headerSize, size - headerSize);

  // Nothing that the conversion might read before it writes it is carried over from the previous
  // input: the font record, the table directory and the scratch buffer start as zeros.
  workspace.job = orvale::FontJob{};
  workspace.directory = orvale::TableDirectory{};
  workspace.scratch = orvale::ScratchBuffer{};

  settings.charCount = (options.flags & fuzzing::kSevenBit) != 0 ? 128 : 256;
  settings.quiet = (options.flags & fuzzing::kQuiet) != 0 ? 1 : 0;
  settings.kernMode = (options.flags & fuzzing::kStreamedKern) != 0 ? orvale::kStreamedKerning
                                                                    : orvale::kSortedKerning;
  if ((options.flags & fuzzing::kInfo) != 0) settings.infoLevel = 10;
  settings.mapLines = (options.flags & fuzzing::kMapLines) != 0 ? 1 : 0;
  static orvale::FeatureList features;
  features.count = 0;
  if ((options.flags & fuzzing::kFeatures) != 0) {
    for (const auto& tag : fuzzing::kFeatureTags)
      features.tag[features.count++] = orvale::makeTag(tag);
  }
  settings.heightAdjust = options.heightAdjust;
  settings.depthAdjust = options.depthAdjust;
  settings.designSize = options.designSizeMilli / 1000.0;

  orvale::ConversionRequest request{
      "fuzz.ttf", "fuzz.ttf", &input, plSink, settings.mapLines != 0 ? &companion : nullptr,
      &features};
  request.face = face;
  request.instance = instance;
  plText.clear();
  const std::int16_t result = orvale::convertFont(settings, workspace, request).status;
  // With -m, the static font of the instance, into a buffer of the writer's largest size.
  if (result == 0 && settings.mapLines != 0 && instance != orvale::kFontAsItIs) {
    static unsigned char staticFont[4 * 1024 * 1024];
    static orvale::ByteSink sink;
    sink = orvale::bufferSink(staticFont, sizeof staticFont);
    orvale::openMemoryInput(input, data + headerSize, size - headerSize);
    orvale::writeInstanceFont(settings, workspace, request, sink);
  }

  std::fflush(plSink);
  std::fflush(consoleSink);
  // A PL file made is one pltotf takes: a broken promise is a finding.
  if (result == 0) {
    const std::string broken = plpromise::brokenPromise(plText);
    if (!broken.empty()) {
      std::fprintf(stderr, "The PL file breaks its promise: %s\n", broken.c_str());
      std::abort();
    }
    const char* const fault = tfmFault(plText);
    if (fault != nullptr) {
      std::fprintf(stderr, "The PL file does not compile into a TFM file: %s\n", fault);
      std::abort();
    }
  }
  std::clearerr(plSink);
  std::clearerr(consoleSink);
  return 0;
}
