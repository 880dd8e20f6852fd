// Output files written whole or not at all. Each is written under a hidden temporary name in its
// own directory and renamed onto its name only when every write and the close succeeded, so a
// file that stood under the name stays as it was until then, a link under the name is replaced
// (never written through), and two runs writing one name leave one run's whole file.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>

#include "base/font_job.h"

namespace orvale {

// Room for ".<name>.XXXXXX" beside a path of up to kPathBufferSize - 1 bytes.
constexpr std::size_t kTemporaryPathSize = kPathBufferSize + 16;

struct OutputFile {
  const char* path;  // the name the file gets (not owned)
  char temporaryPath[kTemporaryPathSize];
  int fd;                              // the open temporary file, or -1
  std::FILE* stream;                   // the stream over fd, or nullptr
  volatile std::sig_atomic_t pending;  // 1 while the temporary file exists under its name
};

// Creates the temporary file of path exclusively in path's directory: ".<name>.XXXXXX" (the name
// cut to fit a directory entry), with mode 0666 less the umask, as a new file gets. Returns 0, or
// the error number (EISDIR when a directory stands under the name).
int createOutput(OutputFile& file, const char* path);

// Writes all size bytes to the descriptor, again after a short or interrupted write; returns 0, or
// the error number.
int writeAll(int fd, const unsigned char* bytes, std::size_t size);

// A stream over the temporary file with the buffer given; nullptr (errno set) when none can be
// made.
std::FILE* openOutputStream(OutputFile& file, char* buffer, std::size_t size);

// Flushes and closes the temporary file; returns 0, or the error number of the first write,
// flush or close that failed. The file stays pending until it is committed or discarded.
int closeOutput(OutputFile& file);

// Gives a file being written another name to take when it is committed: a name in a folder
// below the temporary file's own, on the same file system (the temporary file stays where it
// is until the rename moves it).
inline void retargetOutput(OutputFile& file, const char* path) { file.path = path; }

// Renames the closed temporary file onto its name; returns 0, or the error number (the
// temporary file is removed then).
int commitOutput(OutputFile& file);

// Renames the pending files among the count given onto their names, in order; returns 0, or the
// error number of the first that failed (failed points at it), after which the rest are
// discarded.
int commitOutputs(OutputFile* const* files, int count, OutputFile*& failed);

// Closes and removes the temporary file, if there is one; nothing under the name changes.
void discardOutput(OutputFile& file);

// "<path> could not be made because of error(s)." on the console; returns 1.
int reportNotMade(std::FILE* console, const char* path);

// A standard descriptor closed at the start would be taken by the next file opened, and map
// lines written into that file: each closed one is held by /dev/null opened for reading only, on
// which a write fails as on a closed descriptor.
void holdStandardDescriptors();

// On SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGXFSZ the pending temporary files among the files
// given are removed, and the process then ends by the signal as it would have without this. A
// signal that is ignored when this is called stays ignored. The files must live for the run.
void removeOnSignals(OutputFile* const* files, int count);

}  // namespace orvale
