/*
 * Reads a text table that gives names to values, one pair per line. ReadTranslateFile loads the
 * whole file within a size limit and passes it to ParseTranslateText, which splits each line at
 * its first blank, checks the value and adds the pair to a shared table. A bad line is skipped and
 * reported without ending the parse, whereas a file that can't be read yields only an error and no
 * table.
 */
#include "viewer/model/kx_translate_file.h"

#include <cctype>
#include <fstream>

#include "viewer/model/kx_text_file.h"

namespace Kelvox {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Digits, letters, signs, points, quotes and "_": what a value text holds.
bool IsValueText(std::string_view value) {
  for (const char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '_' || c == '\'' || c == '-' || c == '+' || c == '.' || c == '?'))
      return false;
  }
  return true;
}

// The name as a row shows it: without a leading colour tag, control bytes
// as "?", at most kValueNameLimit bytes, cut at a character boundary.
std::string NameOf(std::string_view name) {
  // "?red?IDLE" becomes "IDLE", but "?red?" stays whole because nothing follows its closing mark.
  if (name.size() > 2 && name[0] == '?') {
    const std::size_t close = name.find('?', 1);
    if (close != std::string_view::npos && close + 1 < name.size()) name = Trimmed(name.substr(close + 1));
  }
  if (name.size() > kValueNameLimit) {
    // name[cut] is the first byte dropped; while it is a UTF-8 continuation byte, the cut would
    // split a character.
    std::size_t cut = kValueNameLimit;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name = name.substr(0, cut);
  }
  std::string shown(name);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return shown;
}

void Skip(TKxTranslateRead& read, std::size_t line_number, const std::string& why, std::string_view line) {
  // The list of problems is capped, but `skipped` still counts every bad line.
  if (read.problems.size() < kTranslateProblemsListed)
    read.problems.push_back("line " + std::to_string(line_number) + ": " + why + ": " + QuotedLine(line));
  ++read.skipped;
}

}  // namespace

TKxTranslateRead ParseTranslateText(std::string_view text, const std::string& source) {
  TKxTranslateRead read;
  read.names = std::make_shared<TKxValueNames>();
  read.names->source = source;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank and comment lines count too, so reported numbers match the lines of the file.
    ++number;
    const std::string_view line = Trimmed(raw);
    // A "#" starts a comment only as the first non-blank character; later in the line it belongs
    // to the value or the name.
    if (line.empty() || line[0] == '#') continue;
    std::size_t split = 0;
    while (split < line.size() && !IsBlank(line[split])) ++split;
    const std::string_view value = line.substr(0, split);
    const std::string_view name = Trimmed(line.substr(split));
    if (name.empty()) {
      Skip(read, number, "no name after the value", raw);
    } else if (!IsValueText(value) || TKxValueNames::Key(value).empty()) {
      Skip(read, number, "no value", raw);
    } else if (!read.names->Add(value, NameOf(name))) {
      Skip(read, number, "a value named before", raw);
    }
  }
  return read;
}

TKxTranslateRead ReadTranslateFile(const std::string& path) {
  TKxTranslateRead read;
  std::ifstream in;
  if (const TKxReadOpen opened = OpenForRead(path, in); opened != TKxReadOpen::kOpened) {
    for (const std::string& line : CannotReadMessages(path, opened)) read.error += (read.error.empty() ? "" : " ") + line;
    return read;
  }
  std::string text;
  char piece[65536];
  // The last, partial read sets the fail bit, so the loop goes by gcount and keeps those bytes. It
  // ends at most one piece past the limit, however large the file.
  while (text.size() <= kTranslateFileLimit && in.read(piece, sizeof piece).gcount() > 0)
    text.append(piece, static_cast<std::size_t>(in.gcount()));
  if (text.size() > kTranslateFileLimit) {
    read.error = path + " is larger than a translate file can be (16 MB)";
    return read;
  }
  // Reaching the end sets eof and fail as well; only bad tells of a real read error.
  if (in.bad()) {
    read.error = "Can't read " + path;
    return read;
  }
  return ParseTranslateText(text, path);
}

}  // namespace Kelvox
