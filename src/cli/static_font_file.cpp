#include "cli/static_font_file.h"

#include <cerrno>
#include <cstring>

namespace orvale {

namespace {

// The writer's sink and the stream's buffer, once for the run.
ByteSink sink;
char streamBuffer[65536];

}  // namespace

int writeStaticFontFile(const Settings& settings, Workspace& work, const ConversionRequest& request,
                        OutputFile& file, const char* path) {
  std::FILE* const console = settings.console;
  // The writer reads the whole font back and forth, best from the mapped font.
  seekTo(request.font, 0);
  int error = createOutput(file, path);
  std::FILE* stream =
      error == 0 ? openOutputStream(file, streamBuffer, sizeof streamBuffer) : nullptr;
  if (error == 0 && stream == nullptr) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    discardOutput(file);
    std::fprintf(console, "%s: %s\n", path, std::strerror(error));
    return reportNotMade(console, path);
  }
  sink = streamSink(stream);
  errno = 0;
  const bool written = writeInstanceFont(settings, work, request, sink) == 0;
  error = closeOutput(file);
  if (written && error == 0) return 0;
  discardOutput(file);
  if (written || sink.failed) {
    std::fprintf(console, "%s: %s\n", path, std::strerror(error != 0 ? error : EIO));
  }
  return reportNotMade(console, path);
}

}  // namespace orvale
