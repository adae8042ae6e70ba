#include "viewer/model/kx_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace Kelvox {

bool TKxLineReader::Next(std::string& line, bool& line_fed) {
  if (!std::getline(in_, line)) return false;
  line_fed = !in_.eof();
  if (line_fed && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool TKxLineReader::Next(std::string& line) {
  bool line_fed = false;
  return Next(line, line_fed);
}

bool TKxLineReader::NextAtMost(std::string& line, bool& line_fed, std::size_t limit) {
  line.clear();
  line_fed = false;
  const std::size_t room = limit + 1;  // for the carriage return of a CR LF end
  for (int c = in_.get(); c != std::char_traits<char>::eof(); c = in_.get()) {
    if (c == '\n') {
      line_fed = true;
      break;
    }
    if (line.size() == room) return false;
    line += static_cast<char>(c);
  }
  if (!line_fed && line.empty()) return false;  // the end of the input
  if (line_fed && !line.empty() && line.back() == '\r') line.pop_back();
  return line.size() <= limit;
}

TKxReadOpen OpenForRead(const std::string& path, std::ifstream& in) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return TKxReadOpen::kCannotOpen;
  // Judged before opening: opening a pipe waits for its writer.
  if (!S_ISREG(status.st_mode)) return TKxReadOpen::kNotAFile;
  in.open(path, std::ios::binary);
  return in.is_open() ? TKxReadOpen::kOpened : TKxReadOpen::kCannotOpen;
}

std::vector<std::string> CannotReadMessages(const std::string& path, TKxReadOpen result) {
  std::vector<std::string> messages{"Can't open " + path + " for read"};
  if (result == TKxReadOpen::kNotAFile)
    messages.push_back(path + " is not a regular file (a folder, a pipe or a device is not read)");
  return messages;
}

namespace {

// Where a save lands: the target of a link, so that the link stays.
std::string SaveTarget(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target.string();
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes, flushes to the device and closes; false when any step failed.
bool FinishFile(int fd, std::string_view text) {
  bool ok = WriteAll(fd, text);
  // A pipe or a terminal cannot be synced, and need not be.
  ok = (::fsync(fd) == 0 || errno == EINVAL) && ok;
  return ::close(fd) == 0 && ok;
}

// The permissions a new file would get: those of the file it replaces, or
// the usual ones under the process's mask.
mode_t NewFileMode(const std::string& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) return old.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// In a folder where no new file may be made, an existing file that may be
// written is written in place: the save still works, without the guard.
// Devices and pipes are always written in place.
TKxSaveResult SaveInPlace(const std::string& target, std::string_view text) {
  // Not blocking while opening: a pipe without a reader fails instead of
  // hanging the window.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return TKxSaveResult::kCannotOpen;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return FinishFile(fd, text) ? TKxSaveResult::kSaved : TKxSaveResult::kCannotWrite;
}

// A new file beside `target`, under a hidden name of its own; -1 when the
// folder takes no new file.
int CreateBeside(const std::string& target, std::string& temp) {
  std::filesystem::path folder = std::filesystem::path(target).parent_path();
  if (folder.empty()) folder = ".";
  const std::string pattern =
      (folder / ("." + std::filesystem::path(target).filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  temp = name.data();
  return fd;
}

}  // namespace

TKxSaveResult SaveTextFile(const std::string& path, std::string_view text) {
  std::error_code error;
  if (path.empty() || std::filesystem::is_directory(path, error)) return TKxSaveResult::kCannotOpen;
  const std::string target = SaveTarget(path);
  // A device or a pipe is written to, never replaced by a file.
  const std::filesystem::file_status status = std::filesystem::status(target, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return SaveInPlace(target, text);
  std::string temp;
  const int fd = CreateBeside(target, temp);
  if (fd < 0) return SaveInPlace(target, text);
  ::fchmod(fd, NewFileMode(target));
  if (!FinishFile(fd, text) || std::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return TKxSaveResult::kCannotWrite;
  }
  return TKxSaveResult::kSaved;
}

TKxFileSave SaveFileReported(const std::string& path, std::string_view text) {
  TKxFileSave save;
  switch (SaveTextFile(path, text)) {
    case TKxSaveResult::kSaved:
      save.saved = true;
      save.messages.push_back("Saved data in " + path);
      break;
    case TKxSaveResult::kCannotOpen:
      save.messages.push_back("Can't open " + path + " for write");
      break;
    case TKxSaveResult::kCannotWrite:
      save.messages.push_back("Can't write " + path);
      break;
  }
  return save;
}

std::string QuotedLine(std::string_view line) {
  if (line.size() <= kQuotedLineLimit) return std::string(line);
  std::size_t cut = kQuotedLineLimit;
  // Back off to the start of a UTF-8 character, so no half character shows.
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(line.substr(0, cut)) + "... (" + std::to_string(line.size()) + " bytes)";
}

}  // namespace Kelvox
