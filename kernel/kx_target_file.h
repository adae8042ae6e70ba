// TKxTargetFile: the file that an export or a rendering of the command line
// writes, as a user of a shell expects it to be written.
//
// - "-" is standard output.
// - A target that exists and is not a regular file (a device, a pipe, a
//   socket) is opened and written in place: it is never replaced by a file.
// - A symbolic link is followed (however many links in a chain) and its
//   target written; the link stays a link.
// - A regular file, or a name that does not exist yet, is written beside
//   its final place under a name of its own ("NAME.part-PID-N") and takes
//   the final name only once every write, the flush and the close
//   succeeded, so a full disk or a file-size limit leaves nothing under
//   the target's name and an older file there stays whole. The part file
//   is removed on failure, on SIGINT, SIGTERM and SIGHUP, and, when the
//   process died harder than that, by the next export of the same target
//   (a part file is locked while its writer lives).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace Kelvox {

class TKxTargetFile {
 public:
  explicit TKxTargetFile(std::string path);
  ~TKxTargetFile();
  TKxTargetFile(const TKxTargetFile&) = delete;
  TKxTargetFile& operator=(const TKxTargetFile&) = delete;

  // False with "can't write PATH: reason" in error when the target cannot
  // be opened (a folder, a missing folder, no permission, a link loop).
  bool Open(std::string& error);
  // Writes every byte, retrying short writes; false with the reason.
  bool Write(std::string_view bytes, std::string& error);
  // Closes the file (checked) and gives a part file the target's name.
  bool Commit(std::string& error);

  // For a writer of its own: the open file as a stream, which the writer
  // then writes, flushes and closes, checking each step itself. Null with
  // the reason in error when no stream could be made.
  std::FILE* ReleaseStream(std::string& error);
  // After such a writer closed the stream without a failure: the part file
  // takes the target's name.
  bool CommitReleased(std::string& error);

  // The reason of a failure as the other messages give it.
  std::string Failure(int error_number) const;
  // True when the target is written in place (standard output, a device,
  // a pipe): nothing is left behind to remove.
  bool InPlace() const { return part_.empty(); }

 private:
  bool OpenPart(const std::string& target, std::string& error);
  bool Rename(std::string& error);
  void Discard();

  std::string path_;    // as given, for messages
  std::string target_;  // where the bytes end up (a link followed)
  std::string part_;    // the part file beside the target, while it is one
  int fd_ = -1;
  bool released_ = false;
};

// Removes the part files of earlier exports of `target` whose writers are
// gone (killed, crashed, power lost). Open calls it; public for tests.
void RemoveStalePartFiles(const std::string& target);

}  // namespace Kelvox
