// The console page's text rules: how kernel text is cut into console
// lines, what a typed line asks for, and the recall of earlier lines.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvox {

// At most this many characters of one kernel text are shown.
inline constexpr std::size_t kConsoleTextLimit = 65535;

// Kernel text into console lines: one line per line feed, an empty piece
// as one blank, a rest after the last line feed as one more line; a text
// without a line feed is one line even when empty.
std::vector<std::string> SplitConsoleText(std::string_view text);

// One console line as shown: control bytes become visible escapes.
std::string VisibleControls(std::string_view line);

enum class TKxConsoleAction { kClear, kQuit, kCommand };

struct TKxConsoleInput {
  TKxConsoleAction action = TKxConsoleAction::kCommand;
  std::string line;  // trimmed; the command for kCommand
};

// A line typed and ended with Enter: blanks and control characters trimmed
// at both ends; "cls" clears, "quit" ends the program, the rest (an empty
// line too) goes to the console interpreter, "help" as "?".
TKxConsoleInput ParseConsoleInput(std::string_view typed);
// The interpreter's command for a trimmed line: "?" for "help", which every
// newcomer types first; any other line as it is.
std::string ConsoleCommandOf(const std::string& line);

// Earlier input lines, recalled with Up and Down as in a terminal.
class TKxInputHistory {
 public:
  static constexpr std::size_t kMaxLines = 500;

  // A line sent; blank lines and repeats of the last line are not kept.
  void Add(const std::string& line);
  // The line before the one shown (the typed text is kept to come back to).
  std::string Up(const std::string& current);
  // The line after the one shown; past the newest, the text typed before
  // recall began.
  std::string Down();
  std::size_t Size() const { return lines_.size(); }

 private:
  std::deque<std::string> lines_;
  std::size_t position_ = 0;  // == size: not recalling
  std::string typed_;
};

}  // namespace Kelvox
