// The plain-text files the viewer saves and opens (signal lists and
// configurations): lines read whole however long they are, files saved so
// that a failed save leaves the earlier file as it was, and file lines
// quoted in console messages at a readable length.
#pragma once

#include <fstream>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvox {

// Lines of a text file, each read whole (no piece size, so a long line is
// never split in two). The line feed is removed, and a carriage return
// before it too: files saved on a system that ends lines with CR LF read as
// they were meant.
class TKxLineReader {
 public:
  explicit TKxLineReader(std::istream& in) : in_(in) {}
  // False at the end of the input. `line_fed` tells whether the line
  // ended with a line feed (the last line of a file may not).
  bool Next(std::string& line, bool& line_fed);
  bool Next(std::string& line);
  // A line that is known to be short: false as well when it holds more
  // than `limit` bytes, of which no more than that are read, so that a
  // file of gigabytes without a line feed is judged at its first bytes.
  bool NextAtMost(std::string& line, bool& line_fed, std::size_t limit);

 private:
  std::istream& in_;
};

enum class TKxReadOpen {
  kOpened,
  kCannotOpen,  // missing, no permission
  // A folder, a pipe, a device, a socket: never read. A pipe or a device
  // might never end (or block the window's thread before the first byte).
  kNotAFile,
};
// Opens an existing regular file (a link to one too) for reading.
TKxReadOpen OpenForRead(const std::string& path, std::ifstream& in);
// The console lines of a file that could not be opened for reading:
// "Can't open PATH for read", and why when it is not a regular file.
std::vector<std::string> CannotReadMessages(const std::string& path, TKxReadOpen result);

enum class TKxSaveResult { kSaved, kCannotOpen, kCannotWrite };

// Saves `text` as `path`: written to a new file beside it, which replaces
// the old one only once every byte is on disk, so a full disk or a lost
// device leaves the earlier file whole. A link is followed and its target
// replaced; the old file's permissions are kept.
TKxSaveResult SaveTextFile(const std::string& path, std::string_view text);

// A save as the window reports it: "Saved data in " + path, or
// "Can't open " + path + " for write" when no file could be made, or
// "Can't write " + path when the bytes did not all reach it.
struct TKxFileSave {
  bool saved = false;
  std::vector<std::string> messages;
};
TKxFileSave SaveFileReported(const std::string& path, std::string_view text);

// A line of a file as console messages quote it: at most this many bytes,
// cut at a character boundary and marked with its full length, so that a
// megabyte of one line does not flood the console.
inline constexpr std::size_t kQuotedLineLimit = 200;
std::string QuotedLine(std::string_view line);

}  // namespace Kelvox
