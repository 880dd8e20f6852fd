#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace orvale {

namespace {

// The signals whose default action ends the process and that may come while a file is pending:
// from the user (INT, TERM, HUP), from our own writes (PIPE for standard output, XFSZ for the
// file size limit), or from a read of the mapped font after another program cut it short (BUS).
constexpr int kRemovingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGBUS};

// The files whose pending temporary files a signal removes.
OutputFile* const* watchedFiles = nullptr;
int watchedCount = 0;

void removePendingFiles(int signal) {
  for (int i = 0; i < watchedCount; ++i) {
    if (watchedFiles[i]->pending) unlink(watchedFiles[i]->temporaryPath);
  }
  // The handler was reset to the default action on entry: the signal, raised again, is delivered
  // when the handler returns and ends the process as it would have.
  raise(signal);
}

// Holds back the removing signals while a temporary file comes or goes, so that a handler sees
// every temporary file that exists as pending and none that does not.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kRemovingSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// A directory entry holds at most 255 bytes: the hidden name keeps room for "." and ".XXXXXX".
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kSuffixLength = 6;
constexpr std::size_t kKeptNameMax = kNameMax - 2 - kSuffixLength;
constexpr int kCreateTries = 100;

// A value for the name's suffix that another run at the same moment does not share.
std::uint64_t suffixValue(int attempt) {
  std::uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) {
    return value;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return (static_cast<std::uint64_t>(getpid()) << 32) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
         (static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15u);
}

// Fills temporaryPath with the directory part of path, ".", the name cut to kKeptNameMax bytes,
// "." and six letters or digits.
void makeTemporaryPath(OutputFile& file, int attempt) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const char* const slash = std::strrchr(file.path, '/');
  const char* const name = slash != nullptr ? slash + 1 : file.path;
  const std::size_t directoryLength = static_cast<std::size_t>(name - file.path);
  std::size_t nameLength = std::strlen(name);
  if (nameLength > kKeptNameMax) nameLength = kKeptNameMax;
  char* at = file.temporaryPath;
  std::memcpy(at, file.path, directoryLength);
  at += directoryLength;
  *at++ = '.';
  std::memcpy(at, name, nameLength);
  at += nameLength;
  *at++ = '.';
  std::uint64_t value = suffixValue(attempt);
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    *at++ = kLetters[value % (sizeof kLetters - 1)];
    value /= sizeof kLetters - 1;
  }
  *at = '\0';
}

}  // namespace

int createOutput(OutputFile& file, const char* path) {
  file.path = path;
  file.fd = -1;
  file.stream = nullptr;
  file.pending = 0;
  if (std::strlen(path) + 1 > kPathBufferSize) return ENAMETOOLONG;
  // A rename onto a directory fails only after the conversion: refuse it before.
  struct stat status;
  if (lstat(path, &status) == 0 && S_ISDIR(status.st_mode)) return EISDIR;
  for (int attempt = 0; attempt < kCreateTries; ++attempt) {
    makeTemporaryPath(file, attempt);
    const SignalsHeld held;
    file.fd = open(file.temporaryPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.fd >= 0) {
      file.pending = 1;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int writeAll(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

std::FILE* openOutputStream(OutputFile& file, char* buffer, std::size_t size) {
  file.stream = fdopen(file.fd, "wb");
  if (file.stream != nullptr) std::setvbuf(file.stream, buffer, _IOFBF, size);
  return file.stream;
}

int closeOutput(OutputFile& file) {
  int error = 0;
  if (file.stream != nullptr) {
    // A write that failed earlier left its error number; EIO when something else replaced it.
    if (std::fflush(file.stream) != 0 || std::ferror(file.stream)) error = errno != 0 ? errno : EIO;
    if (std::fclose(file.stream) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  } else if (file.fd >= 0 && close(file.fd) != 0) {
    error = errno;
  }
  file.stream = nullptr;
  file.fd = -1;
  return error;
}

int commitOutput(OutputFile& file) {
  const SignalsHeld held;
  if (rename(file.temporaryPath, file.path) != 0) {
    const int error = errno;
    unlink(file.temporaryPath);
    file.pending = 0;
    return error;
  }
  file.pending = 0;
  return 0;
}

int commitOutputs(OutputFile* const* files, int count, OutputFile*& failed) {
  failed = nullptr;
  for (int i = 0; i < count; ++i) {
    if (!files[i]->pending) continue;
    const int error = commitOutput(*files[i]);
    if (error == 0) continue;
    failed = files[i];
    for (int rest = i + 1; rest < count; ++rest) discardOutput(*files[rest]);
    return error;
  }
  return 0;
}

void discardOutput(OutputFile& file) {
  if (file.stream != nullptr || file.fd >= 0) closeOutput(file);
  if (!file.pending) return;
  const SignalsHeld held;
  unlink(file.temporaryPath);
  file.pending = 0;
}

int reportNotMade(std::FILE* console, const char* path) {
  std::fprintf(console, "%s could not be made because of error(s).\n", path);
  return 1;
}

void holdStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

void removeOnSignals(OutputFile* const* files, int count) {
  watchedFiles = files;
  watchedCount = count;
  struct sigaction action {};
  action.sa_handler = removePendingFiles;
  sigemptyset(&action.sa_mask);
  for (const int signal : kRemovingSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (const int signal : kRemovingSignals) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace orvale
