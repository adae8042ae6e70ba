#include "kernel/kx_target_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace Kelvox {

namespace {

// More links than this in a chain is a loop, as the system counts them.
constexpr int kMostLinks = 40;

// ---- The part file's removal on a signal ------------------------------------
// One export or rendering runs at a time, so one name is kept, in storage
// that a signal handler may read.

constexpr int kCleanSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t kSignalCount = sizeof kCleanSignals / sizeof kCleanSignals[0];
char armed_part[4096];
volatile std::sig_atomic_t armed = 0;
struct sigaction earlier[kSignalCount];
bool replaced[kSignalCount];

void RemovePartAndPassOn(int signal_number) {
  if (armed) ::unlink(armed_part);
  armed = 0;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    if (kCleanSignals[i] != signal_number) continue;
    // The signal then does what it did before: end the program, as a rule.
    ::sigaction(signal_number, &earlier[i], nullptr);
    ::raise(signal_number);
  }
}

void Arm(const std::string& part) {
  if (armed || part.size() >= sizeof armed_part) return;  // the next export cleans it up then
  std::memcpy(armed_part, part.c_str(), part.size() + 1);
  armed = 1;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = RemovePartAndPassOn;
    sigemptyset(&action.sa_mask);
    replaced[i] = ::sigaction(kCleanSignals[i], nullptr, &earlier[i]) == 0 &&
                  earlier[i].sa_handler != SIG_IGN && ::sigaction(kCleanSignals[i], &action, nullptr) == 0;
  }
}

void Disarm(const std::string& part) {
  if (!armed || part != armed_part) return;
  armed = 0;
  for (std::size_t i = 0; i < kSignalCount; ++i)
    if (replaced[i]) ::sigaction(kCleanSignals[i], &earlier[i], nullptr);
}

// ---- Names ------------------------------------------------------------------

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a path finally stands for: each link of a chain followed.
bool FollowLinks(std::string path, std::string& target) {
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      target = std::move(path);
      return true;
    }
    std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) >= link.size()) continue;  // it changed under us: read it again
    link.resize(static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

// "NAME.part-PID-N": the part files of a target's exports.
constexpr const char* kPartTag = ".part-";

bool IsPartName(const char* entry, const std::string& prefix) {
  if (std::strncmp(entry, prefix.c_str(), prefix.size()) != 0) return false;
  const char* rest = entry + prefix.size();
  int dashes = 0;
  bool digit_before = false;
  for (; *rest; ++rest) {
    if (*rest == '-' && digit_before && dashes == 0) {
      ++dashes;
      digit_before = false;
    } else if (*rest >= '0' && *rest <= '9') {
      digit_before = true;
    } else {
      return false;
    }
  }
  return dashes == 1 && digit_before;
}

bool SameFile(int fd, const std::string& name) {
  struct stat opened {
  }, named{};
  return ::fstat(fd, &opened) == 0 && ::lstat(name.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

void RemoveStalePartFiles(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = NameOf(target) + kPartTag;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsPartName(entry->d_name, prefix)) continue;
    const std::string part = folder + "/" + entry->d_name;
    const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat status {};
    // A writer that lives holds its part file locked.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        SameFile(fd, part))
      ::unlink(part.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

TKxTargetFile::TKxTargetFile(std::string path) : path_(std::move(path)) {}

TKxTargetFile::~TKxTargetFile() { Discard(); }

std::string TKxTargetFile::Failure(int error_number) const {
  return "can't write " + (path_ == "-" ? std::string("standard output") : path_) + ": " +
         std::strerror(error_number);
}

bool TKxTargetFile::Open(std::string& error) {
  if (path_ == "-") {
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) error = Failure(errno);
    return fd_ >= 0;
  }
  if (path_.empty()) {
    error = Failure(ENOENT);
    return false;
  }
  if (!FollowLinks(path_, target_)) {
    error = Failure(errno);
    return false;
  }
  struct stat status {};
  if (::stat(target_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) {
      error = Failure(EISDIR);
      return false;
    }
    // A device, a pipe or a socket: written as it is. A pipe without a
    // reader waits for one, as any program writing it would.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) error = Failure(errno);
    return fd_ >= 0;
  }
  // A file its owner made read-only is not replaced, as a shell's ">"
  // would not write it.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0) {
    error = Failure(errno);
    return false;
  }
  RemoveStalePartFiles(target_);
  return OpenPart(target_, error);
}

bool TKxTargetFile::OpenPart(const std::string& target, std::string& error) {
  struct stat old {};
  const bool replaces = ::stat(target.c_str(), &old) == 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string part = target + kPartTag + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    const int fd = ::open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = Failure(errno);
      return false;
    }
    // Locked, and still under its name (a cleanup of another export may
    // have taken it in the moment between): else the next name.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !SameFile(fd, part)) {
      ::close(fd);
      continue;
    }
    if (replaces) ::fchmod(fd, old.st_mode & 07777);
    fd_ = fd;
    part_ = part;
    Arm(part_);
    return true;
  }
  error = Failure(EEXIST);
  return false;
}

bool TKxTargetFile::Write(std::string_view bytes, std::string& error) {
  if (fd_ < 0) {
    error = Failure(EBADF);
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = Failure(n < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TKxTargetFile::Commit(std::string& error) {
  if (released_ || fd_ < 0) {
    error = Failure(EBADF);
    return false;
  }
  const int closed = ::close(std::exchange(fd_, -1));
  if (closed != 0) {
    error = Failure(errno);
    Discard();
    return false;
  }
  return Rename(error);
}

std::FILE* TKxTargetFile::ReleaseStream(std::string& error) {
  std::FILE* stream = fd_ >= 0 ? ::fdopen(fd_, "wb") : nullptr;
  if (!stream) {
    error = Failure(fd_ >= 0 ? errno : EBADF);
    return nullptr;
  }
  fd_ = -1;
  released_ = true;
  return stream;
}

bool TKxTargetFile::CommitReleased(std::string& error) {
  if (!released_) {
    error = Failure(EBADF);
    return false;
  }
  return Rename(error);
}

bool TKxTargetFile::Rename(std::string& error) {
  if (part_.empty()) return true;
  if (::rename(part_.c_str(), target_.c_str()) != 0) {
    error = Failure(errno);
    Discard();
    return false;
  }
  Disarm(part_);
  part_.clear();
  return true;
}

void TKxTargetFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (part_.empty()) return;
  ::unlink(part_.c_str());
  Disarm(part_);
  part_.clear();
}

}  // namespace Kelvox
