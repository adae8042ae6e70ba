#include "kernel/fst/kx_fst_append.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "kernel/fst/kx_fst_decoding_process.h"
#include "kernel/fst/kx_fst_reader.h"
#include "kernel/fst/kx_fst_vcd_text.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace Kelvox {

namespace {

// The decoding process as a load's (kx_fst_reader): a crash of the
// library on the file ends it alone, quietly, and it ends with the
// loading process.
[[noreturn]] void DecodeAfter(const char* path, uint64_t after, int out) {
  BecomeDecodingProcess();
  int code = kFstDecodeUnreadable;
  try {
    // What the loading process is told in shared memory is of no use
    // here: the text alone.
    TKxFstShared unused;
    TKxFstVcdText text(out, unused, kFstDefaultStallSeconds);
    code = text.WriteAfter(path, after);
  } catch (...) {
  }
  ::close(out);
  _exit(code);
}

// The exit code of the process, -1 when a signal ended it.
int Wait(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int AppendFst(TKxVcdParser& parser, const char* path, uint64_t after) {
  if (!parser.CanAppend()) return kAppendReload;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return kAppendReload;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return kAppendReload;
  }
  if (pid == 0) {
    ::close(fds[0]);
    DecodeAfter(path, after, fds[1]);
  }
  ::close(fds[1]);
  std::FILE* stream = ::fdopen(fds[0], "rb");
  if (!stream) {
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    Wait(pid);
    return kAppendReload;
  }
  // The text is read as it comes; a process that wrote none (the dump must
  // be read whole) gives an empty one.
  const int read = parser.AppendStream(stream);
  const int code = Wait(pid);
  // What was read of a decoding that failed is replaced by a whole load.
  if (code != kFstDecodeOk) return kAppendReload;
  return read;
}

}  // namespace Kelvox
