#include "support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "convert/conversion.h"

namespace support {

std::string readAll(std::FILE* stream) {
  std::string text;
  std::fflush(stream);
  std::rewind(stream);
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
  return text;
}

InputFile::InputFile(const fixture::Bytes& bytes, std::size_t bufferSize)
    : file_(std::tmpfile()), buffer_(bufferSize) {
  if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file_);
  std::fflush(file_);
  orvale::openFileInput(input_, fileno(file_), buffer_.data(), buffer_.size());
}

InputFile::~InputFile() { std::fclose(file_); }

Conversion convert(const fixture::Bytes& font, const Settings& settings) {
  static orvale::Workspace work;
  InputFile input(font);
  std::FILE* output = std::tmpfile();
  std::FILE* console = std::tmpfile();
  if (output == nullptr || console == nullptr) throw std::runtime_error("tmpfile failed");

  orvale::Settings run = settings;
  run.console = console;
  orvale::ConversionRequest request{settings.fontName, settings.fontName, input.input(), output,
                                    nullptr};
  request.face = settings.face;
  request.instance = settings.instance;
  const orvale::ConversionResult outcome = orvale::convertFont(run, work, request);

  Conversion conversion{outcome.status, readAll(output), readAll(console), outcome};
  std::fclose(output);
  std::fclose(console);
  return conversion;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::vector<std::string> characterLines(const std::string& pl) {
  std::vector<std::string> result;
  for (const std::string& line : lines(pl)) {
    if (line.rfind("(CHARACTER ", 0) == 0) result.push_back(line);
  }
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orvale-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  // Give back permissions a test may have taken away, so everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
  }
  std::filesystem::remove_all(path, error);
}

void TempDir::write(const std::string& name, const fixture::Bytes& bytes) const {
  std::ofstream file(path / name, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

void TempDir::write(const std::string& name, const std::string& text) const {
  std::ofstream file(path / name, std::ios::binary);
  file << text;
}

std::string TempDir::read(const std::string& name) const { return readFile(path / name); }

std::vector<std::string> TempDir::listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    names.push_back(std::filesystem::relative(entry.path(), path).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> hiddenFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& directory, const Launch& launch) {
  const std::string outPath =
      launch.standardOutput.empty() ? (capture_.path / "out").string() : launch.standardOutput;
  const std::string errPath = (capture_.path / "err").string();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int in = open(launch.standardInput.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const int fd : {in, out, err}) {
      if (fd > 2) close(fd);
    }
    if (launch.standardOutputFd >= 0) dup2(launch.standardOutputFd, 1);
    if (launch.closeStandardOutput) close(1);
    signal(SIGPIPE, SIG_DFL);
    if (launch.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(launch.fileSizeLimit),
                         static_cast<rlim_t>(launch.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
      signal(SIGXFSZ, launch.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    _exit(127);
  }
}

Process::~Process() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

Run Process::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
  Run run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFile(capture_.path / "out");
  run.err = readFile(capture_.path / "err");
  return run;
}

Run runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& directory, const Launch& launch) {
  Process process(program, args, directory, launch);
  return process.wait();
}

std::string orvaleBinary() { return ORVALE_BINARY; }

Run runOrvale(const std::vector<std::string>& args, const std::filesystem::path& directory,
              const Launch& launch) {
  return runProgram(orvaleBinary(), args, directory, launch);
}

std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

std::vector<std::filesystem::path> veraFonts() {
  const std::filesystem::path dir = "/usr/share/fonts/truetype/ttf-bitstream-vera";
  std::vector<std::filesystem::path> fonts;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (entry.path().extension() == ".ttf") fonts.push_back(entry.path());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

bool inCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0' && std::string(ci) != "false";
}

std::string currentPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "";
}

PathSetting::PathSetting(const std::string& path) : saved_(currentPath()) {
  setenv("PATH", path.c_str(), 1);
}
PathSetting::~PathSetting() { setenv("PATH", saved_.c_str(), 1); }

}  // namespace support
