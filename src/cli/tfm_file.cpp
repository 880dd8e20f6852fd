#include "cli/tfm_file.h"

#include <cstdio>
#include <cstring>

#include "base/console.h"
#include "tfm/tfm.h"

namespace orvale {

namespace {

// The compilation's tables, once for the run.
TfmRecord tfmRecord;

// pltotf's notes, each after the font's name, as the conversion's own messages are.
class ConsoleNotes final : public TfmNotes {
 public:
  explicit ConsoleNotes(const FontJob& job) : job_(job) {}
  void note(const char* text) override { reportFault(job_, "%s\n", text); }

 private:
  const FontJob& job_;
};

}  // namespace

int writeTfmFile(const FontJob& job, const char* plPath, const char* plName, OutputFile& tfm,
                 const char* tfmPath) {
  std::FILE* const console = job.settings->console;
  ConsoleNotes notes(job);
  if (compileTfmFile(plPath, tfmRecord, notes) != 0) {
    if (tfmRecord.errorLine > 0) {
      std::fprintf(console, "%s: %s, line %d: %s.\n", tfmPath, plName, tfmRecord.errorLine,
                   tfmRecord.error);
    } else {
      std::fprintf(console, "%s: %s.\n", tfmPath, tfmRecord.error);
    }
    return reportNotMade(console, tfmPath);
  }
  int error = createOutput(tfm, tfmPath);
  if (error == 0) error = writeAll(tfm.fd, tfmRecord.bytes, tfmRecord.size);
  if (error == 0) error = closeOutput(tfm);
  if (error == 0) return 0;
  discardOutput(tfm);
  std::fprintf(console, "%s: %s\n", tfmPath, std::strerror(error));
  return reportNotMade(console, tfmPath);
}

}  // namespace orvale
