/*
 * Cuts kernel text into console lines, turns a typed line into an action, and steps through
 * earlier input. Splitting and parsing hold no state, while the history's calls share one position
 * and one saved text. Up begins or continues a recall, Down leads back to the saved text, and Add
 * ends the recall.
 */
#include "viewer/model/kx_console_lines.h"

#include "kernel/text/kx_visible_text.h"

namespace Kelvox {

std::vector<std::string> SplitConsoleText(std::string_view text) {
  if (text.size() > kConsoleTextLimit) text = text.substr(0, kConsoleTextLimit);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) break;
    if (lf == start) {
      lines.emplace_back(" ");
    } else {
      lines.emplace_back(text.substr(start, lf - start));
    }
    start = lf + 1;
  }
  // For "a\n" start equals the size here, so a closing line feed adds no extra line.
  if (start < text.size() || lines.empty()) lines.emplace_back(text.substr(start));
  return lines;
}

std::string VisibleControls(std::string_view line) { return VisibleControlBytes(line); }

namespace {

// Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are not trimmed as negative values.
bool Blank(unsigned char c) { return c <= ' ' || c == 0x7F; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && Blank(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && Blank(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ConsoleCommandOf(const std::string& line) { return line == "help" ? "?" : line; }

TKxConsoleInput ParseConsoleInput(std::string_view typed) {
  TKxConsoleInput input;
  input.line = ConsoleCommandOf(std::string(Trimmed(typed)));
  if (input.line == "cls") input.action = TKxConsoleAction::kClear;
  if (input.line == "quit") input.action = TKxConsoleAction::kQuit;
  return input;
}

void TKxInputHistory::Add(const std::string& line) {
  if (!Trimmed(line).empty() && (lines_.empty() || lines_.back() != line)) {
    lines_.push_back(line);
    if (lines_.size() > kMaxLines) lines_.pop_front();
  }
  // Set after the pop, and for lines not kept too, so that recall restarts from the newest.
  position_ = lines_.size();
  typed_.clear();
}

std::string TKxInputHistory::Up(const std::string& current) {
  if (lines_.empty()) return current;
  // Only the Up that begins a recall saves `current`; later ones would overwrite the typed text.
  if (position_ >= lines_.size()) {
    typed_ = current;
    position_ = lines_.size();
  }
  if (position_ > 0) --position_;
  return lines_[position_];
}

std::string TKxInputHistory::Down() {
  if (position_ >= lines_.size()) return typed_;
  ++position_;
  return position_ < lines_.size() ? lines_[position_] : typed_;
}

}  // namespace Kelvox
