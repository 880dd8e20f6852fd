// Heap allocations during the conversion of real fonts: there must be none, in either kerning
// mode, with and without -i, at instances of variable fonts and for the fonts of a collection,
// nor while a PL file is compiled into its TFM file or a static font of an instance is written.
//
// The plain build counts them by replacing the global operator new and delete and by defining
// the malloc family in this binary, forwarding to the C library's allocator (its __libc_* entry
// points), so that allocations made inside the C library (a stream's buffer, say) are seen too.
// Under AddressSanitizer, which owns malloc, the sanitizer's allocation hook counts instead.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "base/settings.h"
#include "cli/mapped_font.h"
#include "convert/conversion.h"
#include "enc/encoding_file.h"
#include "instance_checks.h"
#include "support.h"
#include "tfm/tfm.h"
#include "variation/axes.h"
#include "variation/instance.h"
#include "variation/static_instance.h"
#include "variation_fonts.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORVALE_COUNT_WITH_ASAN 1
#elif defined(__SANITIZE_THREAD__)
#define ORVALE_NO_COUNTING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVALE_COUNT_WITH_ASAN 1
#elif __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ORVALE_NO_COUNTING 1
#endif
#endif

namespace {

std::atomic<bool> armed{false};
std::atomic<long> operatorNewCalls{0};
// Calls of the malloc family; under AddressSanitizer, every allocation its allocator makes.
std::atomic<long> mallocCalls{0};

[[maybe_unused]] void countNew() {
  if (armed.load(std::memory_order_relaxed)) operatorNewCalls.fetch_add(1);
}

[[maybe_unused]] void countMalloc() {
  if (armed.load(std::memory_order_relaxed)) mallocCalls.fetch_add(1);
}

}  // namespace

#if defined(ORVALE_COUNT_WITH_ASAN)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {

void mallocHook(const volatile void*, std::size_t) { countMalloc(); }
void freeHook(const volatile void*) {}

const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;

}  // namespace

#elif !defined(ORVALE_NO_COUNTING)

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* pointer);

void* malloc(std::size_t size) noexcept {
  countMalloc();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  countMalloc();
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) noexcept {
  countMalloc();
  return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  countMalloc();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  countMalloc();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
  countMalloc();
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* const pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr) return ENOMEM;
  *result = pointer;
  return 0;
}

void* valloc(std::size_t size) noexcept {
  countMalloc();
  return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
  countMalloc();
  return __libc_pvalloc(size);
}

void free(void* pointer) noexcept { __libc_free(pointer); }
}

namespace {

void* allocate(std::size_t size) {
  countNew();
  void* const pointer = std::malloc(size == 0 ? 1 : size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  countNew();
  void* pointer = nullptr;
  const std::size_t bytes = size == 0 ? 1 : size;
  if (posix_memalign(&pointer, static_cast<std::size_t>(alignment), bytes) != 0) {
    throw std::bad_alloc();
  }
  return pointer;
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return allocateAligned(size, alignment);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}

void operator delete(void* pointer) noexcept { std::free(pointer); }
void operator delete[](void* pointer) noexcept { std::free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { std::free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { std::free(pointer); }
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept { std::free(pointer); }
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
  std::free(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(pointer);
}

#endif

namespace {

struct Counts {
  long operatorNew;
  long malloc;
};

// The allocations counted while the action runs.
Counts countDuring(const std::function<void()>& action) {
  operatorNewCalls = 0;
  mallocCalls = 0;
  armed = true;
  action();
  armed = false;
  return Counts{operatorNewCalls.load(), mallocCalls.load()};
}

bool countingWorks() {
#if defined(ORVALE_NO_COUNTING)
  return false;
#elif defined(ORVALE_COUNT_WITH_ASAN)
  return hooksInstalled;
#else
  return true;
#endif
}

// The font, PL and console streams of one conversion, closed when it is done.
struct Streams {
  int inputFd = -1;
  orvale::MappedFont mapped{nullptr, 0};
  orvale::FontInput input{};
  std::FILE* output = nullptr;
  std::FILE* console = nullptr;
  Streams() = default;
  Streams(const Streams&) = delete;
  Streams& operator=(const Streams&) = delete;
  ~Streams() {
    orvale::unmapFont(mapped);
    if (inputFd >= 0) close(inputFd);
    for (std::FILE* stream : {output, console}) {
      if (stream != nullptr) std::fclose(stream);
    }
  }
};

constinit orvale::Workspace workspace{};
orvale::Settings settings;
orvale::ConversionRequest request;
unsigned char inputBytes[orvale::kFontBufferSize];
char outputStreamBuffer[BUFSIZ];

// Opens the font, mapped into memory as the program's file loop maps a regular file (or, with
// buffered, read through a static buffer, its road for a file it cannot map), and the output;
// with ownBuffers the output stream gets a static buffer, as the file loop gives it, and the
// console is unbuffered, as standard error is.
void openStreams(Streams& streams, const std::string& path, bool ownBuffers, bool buffered = true) {
  streams.inputFd = open(path.c_str(), O_RDONLY);
  streams.output = std::tmpfile();
  streams.console = std::tmpfile();
  ASSERT_GE(streams.inputFd, 0) << path;
  ASSERT_NE(streams.output, nullptr);
  ASSERT_NE(streams.console, nullptr);
  if (buffered) {
    orvale::openFileInput(streams.input, streams.inputFd, inputBytes, sizeof inputBytes);
  } else {
    ASSERT_TRUE(orvale::mapFont(streams.inputFd, std::filesystem::file_size(path), streams.mapped));
    orvale::openMemoryInput(streams.input, streams.mapped.bytes, streams.mapped.size);
  }
  if (ownBuffers) {
    std::setvbuf(streams.output, outputStreamBuffer, _IOFBF, sizeof outputStreamBuffer);
  }
  std::setvbuf(streams.console, nullptr, _IONBF, 0);
}

// The request keeps a pointer to the path's text: the string must outlive the conversion.
void setUpJob(Streams& streams, const std::string& path, std::int16_t kernMode,
              std::int16_t infoLevel) {
  settings = orvale::Settings{};
  settings.quiet = 1;
  settings.kernMode = kernMode;
  settings.infoLevel = infoLevel;
  request =
      orvale::ConversionRequest{path.c_str(), "font.ttf", &streams.input, streams.output, nullptr};
}

// Converts the font with the console pointed at the stream; returns the conversion's result.
int convertCounted(const Streams& streams, Counts& counts) {
  settings.console = streams.console;
  int result = -2;
  counts = countDuring([&] { result = orvale::convertFont(settings, workspace, request).status; });
  return result;
}

void* volatile sink = nullptr;

TEST(HeapAllocations, CountersSeeAllocationsMadeWhileArmed) {
  if (!countingWorks()) GTEST_SKIP() << "allocations cannot be counted under this sanitizer";
  const std::vector<std::filesystem::path> fonts = support::veraFonts();

  struct Case {
    const char* name;
    std::function<void()> allocate;
    std::function<void()> release;
    bool expectOperatorNew;  // the plain build counts operator new apart from malloc
  };
  std::FILE* stream = nullptr;
  const std::vector<Case> cases = {
      {"malloc", [] { sink = std::malloc(24); }, [] { std::free(sink); }, false},
      {"operator new", [] { sink = ::operator new(24); }, [] { ::operator delete(sink); }, true},
      {"a std::string too long for its own storage", [] { sink = new std::string(100, 'x'); },
       [] { delete static_cast<std::string*>(sink); }, true},
      {"tmpfile, inside the C library", [&] { stream = std::tmpfile(); },
       [&] { std::fclose(stream); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Counts counts = countDuring(c.allocate);
    c.release();
    EXPECT_GT(counts.malloc, 0);
#if !defined(ORVALE_COUNT_WITH_ASAN)
    EXPECT_EQ(counts.operatorNew > 0, c.expectOperatorNew) << counts.operatorNew;
#endif
  }

  const Counts nothing = countDuring([] {});
  EXPECT_EQ(nothing.operatorNew + nothing.malloc, 0);

  // A stream without a buffer of its own gets one from malloc at its first read, inside the
  // conversion: the count must show it.
  if (fonts.empty()) return;
  const std::string path = fonts.front().string();
  Streams streams;
  openStreams(streams, path, false);
  setUpJob(streams, path, orvale::kSortedKerning, 0);
  Counts counts{};
  EXPECT_EQ(convertCounted(streams, counts), 0);
  EXPECT_GT(counts.malloc, 0);
}

TEST(HeapAllocations, NoneDuringConversionOfVeraFonts) {
  if (!countingWorks()) GTEST_SKIP() << "allocations cannot be counted under this sanitizer";
  const std::vector<std::filesystem::path> fonts = support::veraFonts();
  if (fonts.empty()) {
    if (support::inCi()) FAIL() << "the Vera fonts are not installed";
    GTEST_SKIP() << "the Vera fonts are not installed";
  }

  struct Mode {
    const char* name;
    std::int16_t kernMode;
    std::int16_t infoLevel;
  };
  const Mode modes[] = {
      {"sorted", orvale::kSortedKerning, 0},
      {"sorted -i", orvale::kSortedKerning, 10},
      {"streamed", orvale::kStreamedKerning, 0},
      {"streamed -i", orvale::kStreamedKerning, 10},
  };
  for (const std::filesystem::path& font : fonts) {
    for (const Mode& mode : modes) {
      for (const bool buffered : {false, true}) {
        SCOPED_TRACE(font.filename().string() + " " + mode.name + (buffered ? ", buffered" : ""));
        const std::string path = font.string();
        Streams streams;
        openStreams(streams, path, true, buffered);
        setUpJob(streams, path, mode.kernMode, mode.infoLevel);
        Counts counts{};
        ASSERT_EQ(convertCounted(streams, counts), 0);
        EXPECT_GT(std::ftell(streams.output), 0);
        EXPECT_EQ(counts.operatorNew, 0);
        EXPECT_EQ(counts.malloc, 0);
      }
    }
  }
}

}  // namespace

// The encoding road, with its encoding file read before (once per run, as the command line
// reads it): none either; also with the features of -f, the ligature glyphs codes take (EB
// Garamond 08) and the companion's names of -m, index<N> among them (Carlito).
TEST(HeapAllocations, NoneDuringConversionsOfTheEncodingRoad) {
  if (!countingWorks()) GTEST_SKIP() << "allocations cannot be counted under this sanitizer";
  const std::string encodingPath = "/usr/share/texlive/texmf-dist/fonts/enc/dvips/base/ec.enc";
  const std::string ebGaramond = "/usr/share/fonts/opentype/ebgaramond/EBGaramond";
  const std::vector<std::pair<std::string, std::vector<std::string>>> jobs = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", {}},
      {"/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf", {}},
      {ebGaramond + "12-Regular.otf", {"smcp", "c2sc", "onum"}},
      {ebGaramond + "08-Regular.otf", {"onum"}},
      {"/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf", {"smcp", "ss03", "zzzz"}},
      {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf", {"c2sc", "onum"}},
  };
  static orvale::Encoding encoding;
  static orvale::EncodingFileText encodingText;
  static orvale::CompanionNames companion;
  static orvale::FeatureList features;
  const int encodingFile = open(encodingPath.c_str(), O_RDONLY);
  if (encodingFile < 0 || !std::filesystem::exists(jobs.front().first)) {
    if (encodingFile >= 0) close(encodingFile);
    if (support::inCi()) FAIL() << "ec.enc or DejaVu Sans is not installed";
    GTEST_SKIP() << "ec.enc or DejaVu Sans is not installed";
  }
  ASSERT_EQ(
      orvale::readEncodingFile(encodingFile, encodingPath.c_str(), encodingText, encoding, stderr),
      0);
  close(encodingFile);
  for (const auto& [path, tags] : jobs) {
    if (!std::filesystem::exists(path)) {
      if (support::inCi()) ADD_FAILURE() << path << " is not installed";
      continue;
    }
    features.count = 0;
    for (const std::string& tag : tags) {
      features.tag[features.count++] = orvale::makeTag({tag[0], tag[1], tag[2], tag[3], '\0'});
    }
    for (const std::int16_t infoLevel : {std::int16_t{0}, std::int16_t{10}}) {
      for (const bool buffered : {false, true}) {
        SCOPED_TRACE(path + (infoLevel != 0 ? " -i" : "") + (buffered ? ", buffered" : ""));
        Streams streams;
        openStreams(streams, path, true, buffered);
        setUpJob(streams, path, orvale::kSortedKerning, infoLevel);
        settings.encoding = &encoding;
        request.features = &features;
        if (!tags.empty()) request.companion = &companion;
        Counts counts{};
        const int result = convertCounted(streams, counts);
        ASSERT_EQ(result, 0);
        EXPECT_GT(std::ftell(streams.output), 0);
        EXPECT_EQ(counts.operatorNew, 0);
        EXPECT_EQ(counts.malloc, 0);
      }
    }
  }
}

namespace {

class DiscardedNotes final : public orvale::TfmNotes {
 public:
  void note(const char*) override { ++count; }
  int count = 0;
};

orvale::TfmRecord tfmRecord;

}  // namespace

// -t: the compilation of a PL file into its TFM file, read back from the file, allocates
// nothing either.
TEST(HeapAllocations, NoneDuringTfmCompilation) {
  if (!countingWorks()) GTEST_SKIP() << "allocations cannot be counted under this sanitizer";
  const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!std::filesystem::exists(dejaVu)) {
    if (support::inCi()) FAIL() << "DejaVu Sans is not installed";
    GTEST_SKIP() << "DejaVu Sans is not installed";
  }
  const support::TempDir dir;
  const std::string sample = std::string(ORVALE_SOURCE_DIR) + "/samples/Vera.ttf";
  ASSERT_EQ(support::runOrvale({"-q", "-kr", sample}, dir.path).status, 0);
  ASSERT_EQ(support::runOrvale({"-q", "-e", "ec.enc", dejaVu}, dir.path).status, 0);
  for (const char* name : {"Vera.pl", "DejaVuSans.pl"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir.path / name).string();
    DiscardedNotes notes;
    int result = -2;
    const Counts counts =
        countDuring([&] { result = orvale::compileTfmFile(path.c_str(), tfmRecord, notes); });
    ASSERT_EQ(result, 0) << tfmRecord.error;
    EXPECT_GT(tfmRecord.size, 1000u);
    EXPECT_GT(notes.count, 0);  // the rounding of heights
    EXPECT_EQ(counts.operatorNew, 0);
    EXPECT_EQ(counts.malloc, 0);
  }
}

// A variable font at a location, read from its file through the program's buffer as the file
// loop reads fonts: every glyph varied and the static font written into a fixed buffer, without
// one allocation; the static font is the same as the one made from the font held in memory.
namespace {

orvale::VariableFont variableFont;
orvale::AxisTable variableAxes;
orvale::VariationInstance variationInstance;
orvale::VariationWorkspace variationWorkspace;
unsigned char staticFontBytes[2 * 1024 * 1024];

// Opens the font, goes to the location and writes the static font into staticFontBytes;
// returns its size, 0 on a fault.
std::size_t varyAndWrite(orvale::FontInput& input, const char* location) {
  if (orvale::openVariableFont(&input, 0, variableFont) != orvale::VarFault::none ||
      orvale::readAxes(variableFont.fvar, variableFont.avar, variableAxes) !=
          orvale::VarFault::none) {
    return 0;
  }
  orvale::UserLocation user;
  orvale::defaultUserLocation(variableAxes, user);
  orvale::setUserValue(variableAxes, orvale::makeTag("wght"), std::atoi(location) << 16, user);
  orvale::Location normal;
  orvale::normaliseLocation(variableAxes, user, normal);
  if (orvale::prepareInstance(variableFont, normal, variationInstance) != orvale::VarFault::none) {
    return 0;
  }
  for (std::uint32_t glyph = 0; glyph < variableFont.glyphCount; ++glyph) {
    orvale::VariedGlyph varied;
    if (orvale::varyGlyph(variationInstance, variationWorkspace, static_cast<std::uint16_t>(glyph),
                          varied) != orvale::VarFault::none) {
      return 0;
    }
  }
  orvale::ByteSink output = orvale::bufferSink(staticFontBytes, sizeof staticFontBytes);
  if (orvale::writeStaticInstance(variationInstance, variableAxes, user, variationWorkspace,
                                  output) != orvale::VarFault::none) {
    return 0;
  }
  return static_cast<std::size_t>(output.written);
}

}  // namespace

TEST(HeapAllocations, NoneWhileVaryingGlyphsAndWritingAStaticFont) {
  if (!countingWorks()) GTEST_SKIP() << "allocations cannot be counted under this sanitizer";
  const std::string path = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
  if (!std::filesystem::exists(path)) {
    if (support::inCi()) FAIL() << "CI needs fonts-inter-variable";
    GTEST_SKIP() << path << " is not installed";
  }
  Streams streams;
  openStreams(streams, path, true);
  std::size_t size = 0;
  const Counts counts = countDuring([&] { size = varyAndWrite(streams.input, "700"); });
  ASSERT_GT(size, 100000u);
  EXPECT_EQ(counts.operatorNew, 0);
  EXPECT_EQ(counts.malloc, 0);

  const std::vector<unsigned char> fromFile(staticFontBytes, staticFontBytes + size);
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  orvale::FontInput memory;
  orvale::openMemoryInput(memory, bytes.data(), bytes.size());
  ASSERT_EQ(varyAndWrite(memory, "700"), size);
  EXPECT_TRUE(std::equal(fromFile.begin(), fromFile.end(), staticFontBytes));
}

// Conversions at instances of variable fonts (Inter from its file, a built CFF2 font) and of a
// font of a collection, and the static font of an instance written through the conversion's
// entry into a fixed buffer: none either.
TEST(HeapAllocations, NoneDuringConversionsOfInstancesAndCollections) {
  if (!countingWorks()) GTEST_SKIP() << "allocations cannot be counted under this sanitizer";
  const std::string inter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
  if (!std::filesystem::exists(inter)) {
    if (support::inCi()) FAIL() << "CI needs fonts-inter-variable";
    GTEST_SKIP() << inter << " is not installed";
  }
  static orvale::Encoding encoding;
  std::string names = "/E [\n";
  for (int code = 0; code < 256; ++code) {
    names += code >= 'A' && code <= 'Z' ? "/" + std::string(1, static_cast<char>(code)) + "\n"
                                        : "/.notdef\n";
  }
  names += "] def\n";
  ASSERT_EQ(orvale::readEncodingText("test.enc", names.data(), names.size(), encoding, stderr), 0);
  const support::TempDir dir;
  dir.write("cff2.otf", var_fonts::cff2Font().build());
  dir.write("collection.ttc", fixture::buildCollection({{var_fonts::embeddedPeaks().tables()},
                                                        {var_fonts::metricsFont().tables()}}));
  struct Case {
    const char* what;
    std::string path;
    std::int32_t face;
    std::int32_t instance;
    const char* location;  // -x, for kSettingsLocation
  };
  const std::vector<Case> cases = {
      {"Inter, named instance 13", inter, 0, 13, ""},
      {"Inter at -x", inter, 0, orvale::kSettingsLocation, "wght=537,slnt=-4"},
      {"a CFF2 font", (dir.path / "cff2.otf").string(), 0, 1, ""},
      {"font 1 of a collection", (dir.path / "collection.ttc").string(), 1, 2, ""},
  };
  for (const Case& c : cases) {
    for (const std::int16_t infoLevel : {std::int16_t{0}, std::int16_t{10}}) {
      SCOPED_TRACE(std::string(c.what) + (infoLevel != 0 ? " -i" : ""));
      Streams streams;
      openStreams(streams, c.path, true);
      setUpJob(streams, c.path, orvale::kSortedKerning, infoLevel);
      settings.encoding = &encoding;
      if (c.location[0] != '\0') instcheck::setLocation(settings, c.location);
      request.face = c.face;
      request.instance = c.instance;
      Counts counts{};
      ASSERT_EQ(convertCounted(streams, counts), 0);
      EXPECT_NE(support::readAll(streams.output).find("(COMMENT Instance: "), std::string::npos);
      EXPECT_EQ(counts.operatorNew, 0);
      EXPECT_EQ(counts.malloc, 0);
    }
  }
  // The static font of an instance of Inter, through the conversion's entry.
  Streams streams;
  openStreams(streams, inter, true);
  setUpJob(streams, inter, orvale::kSortedKerning, 0);
  settings.encoding = &encoding;
  settings.console = streams.console;
  request.instance = 5;
  static orvale::ByteSink output;
  output = orvale::bufferSink(staticFontBytes, sizeof staticFontBytes);
  int result = -2;
  const Counts counts = countDuring(
      [&] { result = orvale::writeInstanceFont(settings, workspace, request, output); });
  ASSERT_EQ(result, 0);
  EXPECT_GT(output.written, 100000u);
  EXPECT_EQ(counts.operatorNew, 0);
  EXPECT_EQ(counts.malloc, 0);
}
