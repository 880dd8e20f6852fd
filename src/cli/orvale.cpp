#include "cli/orvale.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "base/console.h"
#include "base/encoding.h"
#include "base/settings.h"
#include "cli/feature_option.h"
#include "cli/find_file.h"
#include "cli/font_copy.h"
#include "cli/latex_run.h"
#include "cli/map_line.h"
#include "cli/mapped_font.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/output_places.h"
#include "cli/piped_input.h"
#include "cli/static_font_file.h"
#include "cli/tfm_file.h"
#include "convert/conversion.h"
#include "enc/encoding_file.h"
#include "latex/nfss.h"

namespace orvale {

namespace {

// The run's settings and options, the path buffers and the conversion's workspace exist once
// for the whole run.
Settings settings;
RunOptions options;
OutputPlaces places;
char inputPath[kPathBufferSize];
const char* baseName = nullptr;  // the font's file name within inputPath
char fontStem[kPathBufferSize];  // baseName without its extension
// The name of a conversion's font: the font's stem, "-<n>" for a font of a collection and
// "-<label>" for an instance of a variable font; of its outputs: that, with -l
// "-<encoding stem>" and the feature tags of -f after it.
char unitStem[kPathBufferSize - 4];  // room for the extension
char stem[kPathBufferSize];
char outputPath[kPathBufferSize];  // the PL file
ConversionResult conversion;
MappedFont mappedFont{nullptr, 0};  // the font file in memory, when it could be mapped
// Constant-initialized to zeros: it lies in .bss, and no page of it is touched before a
// conversion reaches it.
constinit Workspace workspace{};

// The encoding file of -e, read once for the run; with -l its stem and its LaTeX encoding.
EncodingFileText encodingText;
Encoding encodingRecord;
char encodingPath[kPathBufferSize];
struct stat encodingStatus;  // which file it is, so that no companion encoding replaces it
char encodingStem[kPathBufferSize];
NfssEncoding latexEncoding;

// With -m, each font's companion encoding file "<stem>.enc" and the names it is made of, when
// the names of the font can stand in a map line; with -l the map line.
char companionPath[kPathBufferSize];
bool driverNamesWanted = false;
CompanionNames companionNames;

char mapLine[kMapLineSize];

// With -t, each PL file's TFM file "<stem>.tfm"; with -l and -o, the copy of the font file;
// with -m, each instance's static TrueType font for the drivers, "<unit stem>.ttf".
char tfmPath[kPathBufferSize];
char fontCopyPath[kPathBufferSize];
char staticFontPath[kPathBufferSize];

// The files being written, whose temporary files a signal removes.
OutputFile plFile;
OutputFile companionFile;
OutputFile tfmFile;
OutputFile fontCopyFile;
OutputFile latexFile;
OutputFile staticFontFile;
OutputFile* const outputFiles[] = {&plFile,       &companionFile, &tfmFile,
                                   &fontCopyFile, &latexFile,     &staticFontFile};
// A conversion's files, in the order they are put into place.
OutputFile* const conversionFiles[] = {&plFile, &companionFile, &tfmFile, &fontCopyFile,
                                       &staticFontFile};

// Buffers of our own, so that reading and writing a font allocate nothing.
FontInput fontInput;
unsigned char inputBytes[kFontBufferSize];
char outputStreamBuffer[BUFSIZ];

int reportTooLong(const char* argument) {
  std::fprintf(settings.console, "%s: File name too long.\n", argument);
  return 1;
}

int reportSystemError(const char* path, int error) {
  std::fprintf(settings.console, "%s: %s\n", path, std::strerror(error));
  return 1;
}

// Reads the encoding file of -e: as named, else, for a bare name, where kpsewhich finds it the
// way TeX finds its files. Returns 0, or 1 after the message.
int loadEncoding(const char* name) {
  const char* path = name;
  const int file =
      openEncodingFile(name, encodingPath, sizeof encodingPath, path, settings.console);
  if (file < 0) return 1;
  fstat(file, &encodingStatus);
  const std::int16_t result =
      readEncodingFile(file, path, encodingText, encodingRecord, settings.console);
  close(file);
  if (result != 0) return 1;
  settings.encoding = &encodingRecord;
  const char* const slash = std::strrchr(path, '/');
  std::snprintf(encodingStem, sizeof encodingStem, "%s", slash != nullptr ? slash + 1 : path);
  char* const dot = std::strrchr(encodingStem, '.');
  if (dot != nullptr && dot != encodingStem) *dot = '\0';
  latexEncoding = nfssEncodingOf(path);
  if (options.latexFiles && !latexEncoding.known) {
    std::fprintf(settings.console,
                 "%s: orvale knows no LaTeX encoding of this encoding file; the LaTeX files "
                 "declare its fonts in the encoding U.\n",
                 path);
  }
  return 0;
}

// The font file as a map line names it: the static font of an instance, or the font file; in the
// TeX directory structure by its name alone, which TeX finds, else by its path.
const char* mapFontFile() {
  const char* const path = staticFontPath[0] != '\0' ? staticFontPath : inputPath;
  const char* const slash = std::strrchr(path, '/');
  if (staticFontPath[0] == '\0' && places.texTree) return baseName;
  return places.texTree && slash != nullptr ? slash + 1 : path;
}

// Writes the companion encoding file and the map line of the font just converted (face: its
// number in a collection, -1 for a font file or a static font); returns 0, or 1 after the
// message.
int writeMapLine(int face) {
  const char* const slash = std::strrchr(companionPath, '/');
  const char* const companionName = places.texTree && slash != nullptr ? slash + 1 : companionPath;
  const MapLineFiles files{companionPath, companionName, mapFontFile(), face};
  return writeCompanionAndMapLine(inputPath, baseName,
                                  driverNamesWanted ? &companionNames : nullptr, stem,
                                  companionFile, files, mapLine, settings.console);
}

// Names the PL file, the companion, the TFM file and the font's copy of the family (with -l),
// in their folders; returns 0, or 1 after the message. In the TeX directory structure the family
// is known only after the conversion: the PL file is created in the folder above its family's
// and goes into the family's when it is made.
int placeOutputs(const char* family) {
  char name[kPathBufferSize];
  const bool fits =
      std::snprintf(name, sizeof name, "%s.pl", stem) < static_cast<int>(sizeof name) &&
      placedPath(places, FileKind::kPl, family, name, outputPath, sizeof outputPath) == 0 &&
      std::snprintf(name, sizeof name, "%s.enc", stem) < static_cast<int>(sizeof name) &&
      placedPath(places, FileKind::kEncoding, family, name, companionPath, sizeof companionPath) ==
          0 &&
      std::snprintf(name, sizeof name, "%s.tfm", stem) < static_cast<int>(sizeof name) &&
      placedPath(places, FileKind::kTfm, family, name, tfmPath, sizeof tfmPath) == 0 &&
      placedPath(places,
                 conversion.style.postScriptOutlines ? FileKind::kOpenType : FileKind::kTrueType,
                 family, baseName, fontCopyPath, sizeof fontCopyPath) == 0 &&
      std::snprintf(name, sizeof name, "%s.ttf", unitStem) < static_cast<int>(sizeof name) &&
      (staticFontPath[0] == '\0' || placedPath(places, FileKind::kTrueType, family, name,
                                               staticFontPath, sizeof staticFontPath) == 0);
  if (!fits) return reportTooLong(inputPath);
  if (!places.texTree || family[0] == '\0') return 0;
  char folder[kPathBufferSize];
  for (const char* path : {outputPath, companionPath, tfmPath,
                           staticFontPath[0] != '\0' ? staticFontPath : fontCopyPath}) {
    const char* const slash = std::strrchr(path, '/');
    std::snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - path), path);
    if (makeDirectories(folder, settings.console) != 0) return 1;
  }
  return 0;
}

// Finds the font and names its PL file; returns 0, or 1 after the message.
int resolvePaths(const char* argument) {
  const std::size_t length = std::strlen(argument);
  if (length >= sizeof inputPath) return reportTooLong(argument);
  std::memcpy(inputPath, argument, length + 1);

  char* base = inputPath;
  for (char* p = inputPath; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  }
  char* extension = std::strrchr(base, '.');
  if (extension == nullptr) extension = inputPath + length;

  if (access(inputPath, R_OK) != 0) {
    if (extension - inputPath + 5 > kPathBufferSize) return reportTooLong(argument);
    std::strcpy(extension, ".ttf");
    if (access(inputPath, R_OK) != 0) {
      std::fprintf(settings.console, "%s: No such a file or directory.\n", argument);
      return 1;
    }
  }

  const std::size_t stemLength = static_cast<std::size_t>(extension - base);
  if (stemLength + 1 > sizeof fontStem) return reportTooLong(argument);
  std::memcpy(fontStem, base, stemLength);
  fontStem[stemLength] = '\0';
  baseName = base;
  return 0;
}

// Names one conversion's font and outputs (see unitStem); returns 0, or 1 after the message.
int nameConversion(const FontPlan& plan, const ConversionRequest& request, bool staticFont) {
  const char* const label = plan.names.label;
  const char* const dash = label[0] != '\0' ? "-" : "";
  int written = plan.collection
                    ? std::snprintf(unitStem, sizeof unitStem, "%s-%d%s%s", fontStem, request.face,
                                    dash, label)
                    : std::snprintf(unitStem, sizeof unitStem, "%s%s%s", fontStem, dash, label);
  if (written >= 0 && written + 5 <= static_cast<int>(sizeof unitStem)) {
    written = options.latexFiles ? std::snprintf(stem, sizeof stem, "%s-%s", unitStem, encodingStem)
                                 : std::snprintf(stem, sizeof stem, "%s", unitStem);
  }
  if (written < 0 || written + 5 > static_cast<int>(sizeof stem) ||
      !appendFeatureTags(options.features, stem)) {
    return reportTooLong(inputPath);
  }
  staticFontPath[0] = '\0';
  if (staticFont) std::snprintf(staticFontPath, sizeof staticFontPath, "%s.ttf", unitStem);
  return 0;
}

// Whether the entry under path is the file of status. A symbolic link under the name is not its
// target: the new file replaces the link.
bool isSameFile(const char* path, const struct stat& status) {
  struct stat named;
  return lstat(path, &named) == 0 && named.st_dev == status.st_dev && named.st_ino == status.st_ino;
}

// Refuses a font whose PL file, companion or TFM file would replace the font or the encoding
// file; returns 0, or 1 after the message.
int refuseInputsAsOutputs(const struct stat& inputStatus) {
  const bool encoding = settings.encoding != nullptr;
  const bool tfmIsInput = settings.tfmFiles && (isSameFile(tfmPath, inputStatus) ||
                                                (encoding && isSameFile(tfmPath, encodingStatus)));
  const bool staticIsInput =
      staticFontPath[0] != '\0' &&
      (isSameFile(staticFontPath, inputStatus) || isSameFile(staticFontPath, encodingStatus));
  if (isSameFile(outputPath, inputStatus) || (encoding && isSameFile(outputPath, encodingStatus)) ||
      (settings.mapLines && isSameFile(companionPath, inputStatus)) || tfmIsInput ||
      staticIsInput) {
    std::fprintf(settings.console, "%s: Input and output are the same file.\n", inputPath);
    return 1;
  }
  if (settings.mapLines && isSameFile(companionPath, encodingStatus)) {
    std::fprintf(settings.console,
                 "%s: The companion encoding file would be the encoding file itself.\n",
                 companionPath);
    return 1;
  }
  return 0;
}

// Opens the font for the conversion's reading: mapped (see convertFile), it costs no copy and
// only the pages read; else it is read through the buffer.
void openInput(int input) {
  if (mappedFont.bytes != nullptr) {
    openMemoryInput(fontInput, mappedFont.bytes, mappedFont.size);
  } else {
    openFileInput(fontInput, input, inputBytes, sizeof inputBytes);
  }
}

// Converts the font of the request into the PL file's temporary file (what names the font of a
// collection and the instance for the progress line); returns 0, or 1 after the messages (the
// temporary file is discarded then).
int convertInto(int input, ConversionRequest request, const char* what) {
  std::FILE* const output = openOutputStream(plFile, outputStreamBuffer, sizeof outputStreamBuffer);
  if (output == nullptr) {
    const int error = errno;
    discardOutput(plFile);
    return reportSystemError(inputPath, error);
  }
  openInput(input);
  progressMessage(settings, "Processing `%s'%s.\n", inputPath, what);

  errno = 0;
  request.pl = output;
  request.companion = driverNamesWanted ? &companionNames : nullptr;
  request.features = &options.features;
  conversion = convertFont(settings, workspace, request);
  if (conversion.status != 0) {
    discardOutput(plFile);
    return reportNotMade(settings.console, outputPath);
  }
  const int writeError = closeOutput(plFile);
  if (writeError != 0) {
    discardOutput(plFile);
    reportSystemError(outputPath, writeError);
    return reportNotMade(settings.console, outputPath);
  }
  return 0;
}

// With -l, after the conversion: the font's family, and in the TeX directory structure the
// folders of its files and the PL file's place among them; returns 0, or 1 after the message.
int placeInFamily(const struct stat& inputStatus) {
  if (!options.latexFiles) return 0;
  char family[kLatexFamilySize];
  latexFamilyOf(conversion.style, fontStem, family);
  LatexFont& font = nextLatexFont();
  std::memcpy(font.family, family, sizeof family);
  noteLatexFeatures(options.features, conversion.featuresApplied, font);
  if (!places.texTree) return 0;
  if (placeOutputs(family) != 0) return 1;
  retargetOutput(plFile, outputPath);
  return refuseInputsAsOutputs(inputStatus);
}

// Keeps what the LaTeX files need of the font just made.
void keepForLatex() {
  if (mapLine[0] == '\0') {
    std::fprintf(settings.console,
                 "%s: Without a map line the font is left out of the LaTeX files.\n", inputPath);
    return;
  }
  LatexFont& font = nextLatexFont();
  font.style = conversion.style;
  std::memcpy(font.codesWithGlyphs, conversion.codesWithGlyphs, sizeof font.codesWithGlyphs);
  std::snprintf(font.tfmName, sizeof font.tfmName, "%s", stem);
  std::snprintf(font.fontPath, sizeof font.fontPath, "%s",
                staticFontPath[0] != '\0' ? staticFontPath : inputPath);
  std::snprintf(font.mapLine, sizeof font.mapLine, "%s", mapLine);
  keepLatexFont();
}

// Puts every file of the font into place: the PL file first, then its companion, its TFM file
// and the font's copy. Returns 0, or 1 after the message.
int commitFiles() {
  OutputFile* failed = nullptr;
  const int error =
      commitOutputs(conversionFiles, static_cast<int>(std::size(conversionFiles)), failed);
  if (error == 0) return 0;
  reportSystemError(failed->path, error);
  return failed == &plFile ? reportNotMade(settings.console, outputPath) : 1;
}

// Discards the files of a conversion that were not committed.
void discardFiles() {
  for (OutputFile* file : conversionFiles) discardOutput(*file);
}

// The part of the progress line that names the font of a collection and the instance.
void describeConversion(const FontPlan& plan, const ConversionRequest& request, char* what,
                        std::size_t size) {
  what[0] = '\0';
  if (plan.collection) std::snprintf(what, size, ", font %d", request.face);
  if (plan.names.label[0] == '\0') return;
  const std::size_t length = std::strlen(what);
  std::snprintf(what + length, size - length, ", instance %s", plan.names.label);
}

// Converts the font of the request (a font of a collection, an instance of a variable font, or
// the font alone) from the file open at input and writes its files; returns 0, or 1 after the
// messages, leaving none of them.
int convertOpenFont(int input, const struct stat& inputStatus, const FontPlan& plan,
                    const ConversionRequest& request) {
  // With -m the drivers get a static font of each instance with TrueType outlines.
  const bool instance = request.instance != kFontAsItIs;
  const bool staticFont = settings.mapLines && instance && !plan.cff2;
  if (nameConversion(plan, request, staticFont) != 0) return 1;
  // A path that a map line cannot carry (a folder with a blank) leaves the font's own name.
  driverNamesWanted = settings.mapLines && isCarryable(stem, false) &&
                      (isCarryable(mapFontFile(), !places.texTree) || isCarryable(baseName, false));
  mapLine[0] = '\0';
  if (placeOutputs("") != 0 || refuseInputsAsOutputs(inputStatus) != 0) return 1;
  const int createError = createOutput(plFile, outputPath);
  if (createError != 0) return reportSystemError(inputPath, createError);
  char what[2 * kInstanceNameSize];
  describeConversion(plan, request, what, sizeof what);
  if (convertInto(input, request, what) != 0) return 1;
  if (placeInFamily(inputStatus) != 0) {
    discardOutput(plFile);
    return 1;
  }
  // The TFM file is compiled from the PL file's temporary file, whole by now.
  if (settings.tfmFiles &&
      writeTfmFile(workspace.job, plFile.temporaryPath, outputPath, tfmFile, tfmPath) != 0) {
    discardOutput(plFile);
    return 1;
  }
  // The copy or the static font is made before the map line that names it is printed.
  const bool copied = places.texTree && !staticFont && !isSameFile(fontCopyPath, inputStatus);
  if (settings.mapLines && instance && plan.cff2) {
    warnNoStaticFont(inputPath, plan.names.label, settings.console);
  }
  const int face = plan.collection && !staticFont ? request.face : -1;
  if ((copied && copyFontFile(input, fontCopyFile, fontCopyPath, settings.console) != 0) ||
      (staticFont &&
       writeStaticFontFile(settings, workspace, request, staticFontFile, staticFontPath) != 0) ||
      (settings.mapLines && writeMapLine(face) != 0)) {
    discardFiles();
    return 1;
  }
  if (commitFiles() != 0) return 1;
  progressMessage(settings, "File `%s' was made.\n", outputPath);
  if (settings.tfmFiles) progressMessage(settings, "File `%s' was made.\n", tfmPath);
  if (copied) progressMessage(settings, "File `%s' was made.\n", fontCopyPath);
  if (staticFont) progressMessage(settings, "File `%s' was made.\n", staticFontPath);
  progressMessage(settings, "\n");
  if (options.latexFiles) keepForLatex();
  return 0;
}

// Converts the font file: each font of a collection, each instance of a variable font (every
// named instance, or the location of -x), in turn. Returns 0, or 1 at the first conversion that
// fails.
int convertFile(const char* argument) {
  if (resolvePaths(argument) != 0) return 1;
  struct stat inputStatus;
  const int input =
      openFont(inputPath, inputBytes, sizeof inputBytes, inputStatus, settings.console);
  if (input < 0) return 1;
  mapRegularFont(input, mappedFont);  // once for all its conversions
  ConversionRequest request{inputPath, baseName, &fontInput, nullptr, nullptr};
  FontPlan plan;
  int status = 0;
  for (int face = 0; status == 0; ++face) {
    request.face = face;
    request.instance = kFontAsItIs;
    openInput(input);
    planFont(settings, workspace, request, plan);
    if (face >= plan.faceCount) break;
    for (int i = 0; i < plan.instanceCount && status == 0; ++i) {
      request.instance = !plan.variable ? kFontAsItIs : plan.namedInstances ? i : kSettingsLocation;
      openInput(input);
      planFont(settings, workspace, request, plan);
      status = convertOpenFont(input, inputStatus, plan, request);
    }
  }
  unmapFont(mappedFont);
  close(input);
  return status;
}

}  // namespace

// The directory of -o (with -l, the PL files' folder in the TeX directory structure under it);
// returns 0, or 1 after the message.
int makeOutputFolder() {
  if (options.outputDirectory == nullptr) return 0;
  char folder[kPathBufferSize];
  if (folderOf(places, FileKind::kPl, "", folder, sizeof folder) != 0) {
    return reportTooLong(options.outputDirectory);
  }
  return makeDirectories(folder, settings.console);
}

int runOrvale(int argc, const char* const* argv) {
  holdStandardDescriptors();
  settings = Settings{};
  options = RunOptions{};
  forgetLatexFonts();
  int next = 1;
  for (; next < argc && argv[next][0] == '-'; ++next) {
    const int status = takeOption(argc, argv, next, settings, options);
    if (status >= 0) return status;
  }
  if (checkOptions(argc - next, kLatexFontMax, settings, options) != 0) return 1;
  places = OutputPlaces{options.outputDirectory,
                        options.latexFiles && options.outputDirectory != nullptr};
  if (next == argc) {
    printBanner(settings.console);
    std::fputs("No input.\n", settings.console);
    printHelpHint(settings.console);
    return 1;
  }
  if (options.encodingName != nullptr && loadEncoding(options.encodingName) != 0) return 1;
  if (makeOutputFolder() != 0) return 1;
  if (!settings.quiet) printBanner(settings.console);
  removeOnSignals(outputFiles, static_cast<int>(std::size(outputFiles)));
  for (; next < argc; ++next) {
    if (convertFile(argv[next]) != 0) return 1;
  }
  if (options.latexFiles) {
    const LatexRun run{latexEncoding.name, places, &settings};
    if (writeLatexFiles(run, latexFile) != 0) return 1;
  }
  return flushStandardOutput(settings.console);
}

}  // namespace orvale
