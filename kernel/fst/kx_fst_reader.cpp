#include "kernel/fst/kx_fst_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/fst/kx_fst_decoding_process.h"
#include "kernel/fst/kx_fst_file.h"
#include "kernel/fst/kx_fst_vcd_text.h"
#include "kernel/fst/kx_fst_writing.h"
#include "kernel/kx_output.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_progress.h"

namespace Kelvox {

namespace {

// The processor seconds a decoding may stall (SetFstStallSeconds).
int stall_seconds = kFstDefaultStallSeconds;
constexpr int kPipeBytes = 1 << 20;

// Every byte to fd; false when it cannot take them.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The decoding process: the text into out; once it is closed, the
// variables' directions into side (a count, then a byte each), which the
// loading process reads when the text is read.
[[noreturn]] void Decode(const char* path, int out, int side, TKxFstShared& shared) {
  BecomeDecodingProcess();
  int code = kFstDecodeUnreadable;
  try {
    TKxFstVcdText text(out, shared, stall_seconds);
    code = text.Write(path);
    ::close(out);
    const std::vector<uint8_t>& directions = text.Directions();
    const uint64_t count = directions.size();
    if (code == kFstDecodeOk &&
        !(WriteAll(side, &count, sizeof count) && WriteAll(side, directions.data(), directions.size())))
      code = kFstDecodeWriteFailed;
  } catch (...) {
  }
  _exit(code);
}

// The memory both processes see.
class TSharedPage {
 public:
  TSharedPage() {
    void* p =
        ::mmap(nullptr, sizeof(TKxFstShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) shared_ = new (p) TKxFstShared;
  }
  ~TSharedPage() {
    if (!shared_) return;
    shared_->~TKxFstShared();
    ::munmap(shared_, sizeof(TKxFstShared));
  }
  TSharedPage(const TSharedPage&) = delete;
  TSharedPage& operator=(const TSharedPage&) = delete;
  TKxFstShared* get() const { return shared_; }

 private:
  TKxFstShared* shared_ = nullptr;
};

// The decoding process, ended and waited for whatever happens.
class TDecoder {
 public:
  ~TDecoder() { Stop(); }
  bool Start(const char* path, TKxFstShared& shared) {
    int fds[2], side[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // Room for a few of the writer's writes, so that the decoding and the
    // reading overlap rather than take turns at the pipe's 64 kB. Where
    // the system allows less, less it is.
    ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
    if (::pipe2(side, O_CLOEXEC) != 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      return false;
    }
    pid_ = ::fork();
    if (pid_ < 0) {
      for (const int fd : {fds[0], fds[1], side[0], side[1]}) ::close(fd);
      return false;
    }
    if (pid_ == 0) {
      ::close(fds[0]);
      ::close(side[0]);
      Decode(path, fds[1], side[1], shared);
    }
    ::close(fds[1]);
    ::close(side[1]);
    read_fd_ = fds[0];
    side_fd_ = side[0];
    return true;
  }
  // The directions the process sent once the text was read; empty when
  // it sent none.
  std::vector<uint8_t> ReadDirections() {
    std::vector<uint8_t> directions;
    uint64_t count = 0;
    if (!ReadAll(&count, sizeof count) || count > (uint64_t{1} << 32)) return directions;
    directions.resize(count);
    if (!ReadAll(directions.data(), directions.size())) directions.clear();
    return directions;
  }
  // The read end, handed over to the caller.
  int TakeReadEnd() {
    const int fd = read_fd_;
    read_fd_ = -1;
    return fd;
  }
  int ReadEnd() const { return read_fd_; }
  // Waits for the text's first bytes: false when the process ended without
  // writing any, or when the load is cancelled meanwhile.
  bool AwaitText() {
    pollfd p{read_fd_, POLLIN, 0};
    for (;;) {
      const int n = ::poll(&p, 1, 100);
      if (n > 0) return (p.revents & POLLIN) != 0;
      if (n < 0 && errno != EINTR) return false;
      if (VcdLoadProgress().cancel.load(std::memory_order_relaxed)) return false;
    }
  }
  // How the process ended: its exit code, or -1 when a signal ended it
  // (the library crashed on the file). kill: end it first.
  int Finish(bool kill) {
    if (pid_ <= 0) return status_;
    if (kill) ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  bool ReadAll(void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size) {
      const ssize_t n = ::read(side_fd_, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  void Stop() {
    if (read_fd_ >= 0) ::close(read_fd_);
    if (side_fd_ >= 0) ::close(side_fd_);
    read_fd_ = side_fd_ = -1;
    Finish(true);
  }
  pid_t pid_ = -1;
  int read_fd_ = -1;
  int side_fd_ = -1;
  int status_ = -1;
};

// The FST directions onto the variables, in the order the reader declared
// them (that of the $var lines); a buffer drives like an output, a linkage
// goes both ways.
void SetDirections(const TKxVcdParser& parser, const std::vector<uint8_t>& directions) {
  static constexpr uint32_t kFlags[] = {0, kVarInput, kVarOutput, kVarInout, kVarOutput, kVarInout};
  const TKxVcdDeclared& declared = parser.Declared();
  if (declared.VariableCount() != directions.size()) return;
  for (std::size_t i = 0; i < directions.size(); ++i) {
    if (directions[i] == 0 || directions[i] >= std::size(kFlags)) continue;
    TKxVar* v = declared.Variable(i);
    v->flags = (v->flags & ~kVarDirectionMask) | kFlags[directions[i]];
  }
}

uint64_t FileBytes(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// A load that found nothing to read: the kernel as after start-up, the
// failure counted as the load's error.
int FailUnread(TKxVcdParser& parser, const char* what, const char* path) {
  parser.ResetReader();
  print_message("FST Reader (error): %s %s\n", what, path);
  parser.CountError();
  return -1;
}

// A dump its writer has not flushed yet: said as such, as it will load
// once the writer has written it.
int FailNotWrittenYet(TKxVcdParser& parser, const char* path) {
  parser.ResetReader();
  print_message("FST Reader: %s is still being written: it opens once its writer has flushed or closed it\n", path);
  return kLoadNotWrittenYet;
}

}  // namespace

void SetFstStallSeconds(int seconds) { stall_seconds = seconds > 0 ? seconds : kFstDefaultStallSeconds; }

int LoadFst(TKxVcdParser& parser, const char* path) {
  const TKxFstWriteState writing = FstWriteState(path);
  if (writing.writing == TKxFstWriting::kNothingYet) return FailNotWrittenYet(parser, path);
  TSharedPage page;
  TKxFstShared* shared = page.get();
  TDecoder decoder;
  if (!shared || !decoder.Start(path, *shared)) return FailUnread(parser, "can't start decoding", path);
  if (!decoder.AwaitText()) {
    const bool cancelled = VcdLoadProgress().cancel.load(std::memory_order_relaxed);
    const int code = decoder.Finish(true);
    if (cancelled) {
      parser.ResetReader();
      print_message("VCD Parser: loading cancelled\n");
      parser.CountError();
      return kLoadCancelled;
    }
    return FailUnread(parser,
                      code == kFstDecodeNoHierarchy ? "no signals can be read from"
                                                    : "not an FST file, or its header is damaged:",
                      path);
  }
  std::FILE* stream = ::fdopen(decoder.ReadEnd(), "rb");
  if (!stream) return FailUnread(parser, "can't read", path);
  decoder.TakeReadEnd();
  uint64_t bad_block = 0;
  const bool blocks_fit = FstBlocksFit(path, bad_block);
  int result = parser.OpenStream(path, stream, FileBytes(path), &shared->progress);
  // The reader read the text to its end only when it succeeded; otherwise
  // the decoding is of no more use.
  const bool loaded = result == 0 || result == kLoadBrokenOff;
  if (loaded) SetDirections(parser, decoder.ReadDirections());
  const int code = decoder.Finish(!loaded);
  if (loaded && code != kFstDecodeOk && code != kFstDecodeWriteFailed) {
    print_message("FST Reader (error): %s is damaged: its value changes could not be read after time %llu\n",
                  path, static_cast<unsigned long long>(shared->last_time.load()));
    parser.CountError();
    result = kLoadBrokenOff;
  }
  const bool being_written = writing.writing == TKxFstWriting::kFlushed;
  if (loaded && being_written)
    print_message("FST Reader: %s is still being written: what its writer has flushed is shown, up to time %llu\n",
                  path, static_cast<unsigned long long>(shared->last_time.load()));
  // The block a writer is filling runs past the end of the file until it
  // is complete.
  if (loaded && blocks_fit == false && result == 0 && !being_written) {
    // The library read what it could; the file says there was more.
    print_message(
        "FST Reader (error): %s is damaged or cut short: its block at byte %llu runs past its end\n", path,
        static_cast<unsigned long long>(bad_block));
    parser.CountError();
    result = kLoadBrokenOff;
  }
  const int64_t zero = shared->time_zero.load();
  if (loaded && zero != 0) {
    if (shared->time_zero_applied.load())
      print_message("FST Reader: time zero is %lld; the times are shown from it\n",
                    static_cast<long long>(zero));
    else
      print_message(
          "FST Reader (warning): time zero is %lld, which would take times below 0; the times are shown as "
          "the file counts them\n",
          static_cast<long long>(zero));
  }
  return result;
}

}  // namespace Kelvox
