/*
 * Reads and writes view files: a first line with a magic word and a version, then one item a line.
 * ReadView takes lines from TKxViewLines and hands them to TKxViewParser, which cuts them into
 * tokens, dispatches on the first word and fills the view. A line it cannot use costs a message
 * and not the file, so reading goes on to the end, where Finish closes open groups. ViewText
 * writes the same items back, and the two path functions at the end keep the dump's path usable
 * from the view's folder.
 */
#include "viewer/model/kx_view_file.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

#include "viewer/model/kx_view_attributes.h"

namespace Kelvox {

namespace {

namespace fs = std::filesystem;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// One line cut into its words: a bare word, a quoted text, or key=value
// with a bare or quoted value.
struct TKxToken {
  // Stays set when the value is quoted, so a key is what tells an attribute from a positional
  // word.
  std::string key;    // empty for a positional word
  std::string value;  // the word, the text, or the value
  bool quoted = false;
};

// Cuts from the front of line until nothing is left. The line: signal "top.data" format=hex gives
// the word signal, the quoted text top.data, and the key format with the value hex. On false,
// problem says why, and the tokens found so far are not to be used.
bool Tokenize(std::string_view line, std::vector<TKxToken>& tokens, std::string& problem) {
  while (true) {
    while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
    if (line.empty()) return true;
    TKxToken token;
    if (line.front() != '"') {
      std::size_t n = 0;
      while (n < line.size() && !IsSpace(line[n]) && line[n] != '=' && line[n] != '"') ++n;
      token.value.assign(line.substr(0, n));
      line.remove_prefix(n);
      if (!line.empty() && line.front() == '=') {
        token.key = std::move(token.value);
        // A moved-from string has no promised content, and the value may turn out empty, as in
        // "format=" before a blank.
        token.value.clear();
        line.remove_prefix(1);
        if (line.empty() || line.front() != '"') {
          // A bare value ends at a blank and nothing else, so it may itself hold "=" or a quote:
          // "a=b=c" is the key a with the value "b=c".
          n = 0;
          while (n < line.size() && !IsSpace(line[n])) ++n;
          token.value.assign(line.substr(0, n));
          line.remove_prefix(n);
          tokens.push_back(std::move(token));
          continue;
        }
      } else if (!line.empty() && line.front() == '"') {
        problem = "a quote inside a word";
        return false;
      } else {
        tokens.push_back(std::move(token));
        continue;
      }
    }
    // Reached with a quote in front, either of a positional text or of the value behind a key that
    // token already holds.
    std::string_view rest;
    if (!UnquoteViewText(line, token.value, rest)) {
      problem = "a text without its closing quote or with a bad escape";
      return false;
    }
    // Text glued to the closing quote is refused, so "a"b does not pass as two words.
    if (!rest.empty() && !IsSpace(rest.front())) {
      problem = "no space after a quoted text";
      return false;
    }
    token.quoted = true;
    line = rest;
    tokens.push_back(std::move(token));
  }
}

template <typename T>
bool Number(std::string_view text, T& value) {
  // For an unsigned T a minus is refused, and a number too large for T is an error, not a wrapped
  // value.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Leaves c alone on false, so the caller's starting value stands.
bool CursorIndex(std::string_view text, int& c) {
  if (text.size() != 2 || (text[0] != 'C' && text[0] != 'c') || text[1] < '0' || text[1] > '3') return false;
  c = text[1] - '0';
  return true;
}

// Reads the file line by line; a line longer than the limit is skipped
// without being held.
class TKxViewLines {
 public:
  explicit TKxViewLines(std::istream& in) : in_(in) {}
  // False at the end; `too_long` for a line that was skipped.
  bool Next(std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    ++number_;
    for (int c = in_.get(); c != std::char_traits<char>::eof(); c = in_.get()) {
      if (c == '\n') break;
      // Tested before a byte is added, so a line of exactly the limit still passes. The rest is
      // dropped up to and including the newline, and the next call starts on a fresh line.
      if (line.size() == kViewLineLimit) {
        too_long = true;
        in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        return true;
      }
      line += static_cast<char>(c);
    }
    // A last line without a newline also ends in a failed stream, but it has text and is returned.
    // An empty line in the middle leaves the stream good and is returned too.
    if (!in_ && line.empty()) return false;
    // Files saved where lines end in CR LF read as they were meant.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  std::size_t Number() const { return number_; }

 private:
  std::istream& in_;
  std::size_t number_ = 0;
};

// Fills read.view and read.messages through references, so the TKxViewRead must outlive the
// parser. Line is called for the items in file order, since group nesting depends on it, then
// Finish once.
class TKxViewParser {
 public:
  explicit TKxViewParser(TKxViewRead& read) : read_(read), view_(read.view) {}

  void Line(std::size_t number, const std::string& line) {
    number_ = number;
    line_ = &line;
    std::vector<TKxToken> tokens;
    std::string problem;
    if (!Tokenize(line, tokens, problem)) return Skip(problem);
    if (tokens.empty()) return;
    // An item name is a bare word; a line that starts with a quoted text or key=value has none.
    if (!tokens[0].key.empty() || tokens[0].quoted) return Skip("no item name first");
    const std::string item = tokens[0].value;
    tokens.erase(tokens.begin());
    Item(item, tokens);
  }

  // Adds the missing end rows directly, past the row limit, so groups stay balanced. Two open
  // groups give two end rows but one message; unclosed_ is needed for it because depth_ is 0 after
  // the loop.
  void Finish() {
    for (; depth_ > 0; --depth_) {
      TKxViewRow end;
      end.kind = TKxViewRowKind::kGroupEnd;
      view_.rows.push_back(end);
    }
    if (unclosed_) read_.messages.push_back("View file: a group without its end-group, closed at the end");
  }

 private:
  void Skip(const std::string& why) {
    read_.messages.push_back("Skipped line " + std::to_string(number_) + " (" + why + "): " + QuotedLine(*line_));
  }
  void SkipAttribute(const TKxToken& token) {
    read_.messages.push_back("Skipped attribute '" + QuotedLine(token.key) + "' on line " + std::to_string(number_));
  }

  // The positional words of an item: exactly `count` of them, the first
  // `quoted_first` of which may be quoted texts.
  bool Positional(const std::vector<TKxToken>& tokens, std::size_t count, std::vector<std::string>& words) {
    // Attributes are passed over here and left to the caller. A wrong number of words is reported
    // at once, so callers just return on false.
    for (const TKxToken& token : tokens) {
      if (!token.key.empty()) continue;
      words.push_back(token.value);
    }
    if (words.size() != count) {
      Skip("expects " + std::to_string(count) + " value" + (count == 1 ? "" : "s"));
      return false;
    }
    return true;
  }
  // An attribute on an item that takes none is reported, but the item itself is still used.
  bool NoAttributes(const std::vector<TKxToken>& tokens) {
    for (const TKxToken& token : tokens) {
      if (!token.key.empty()) SkipAttribute(token);
    }
    return true;
  }

  bool AddRow(TKxViewRow row) {
    // The message comes once, however many rows follow. False tells Named that the group row is
    // not in, so that its depth is not counted.
    if (view_.rows.size() >= kViewRowLimit) {
      if (!rows_full_) read_.messages.push_back("View file: more than " + std::to_string(kViewRowLimit) + " rows, the rest left out");
      rows_full_ = true;
      return false;
    }
    view_.rows.push_back(std::move(row));
    return true;
  }

  // Dispatches on the item name; a name that matches nothing ends at the last line. Items with a
  // single value, such as dump or range, are overwritten when repeated, while markers and open
  // scopes add up. A line with a bad value is skipped and leaves the view's earlier value in
  // place.
  void Item(const std::string& item, const std::vector<TKxToken>& tokens) {
    std::vector<std::string> words;
    if (item == "signal") return Signal(tokens);
    if (item == "comment" || item == "group") return Named(item, tokens);
    if (item == "blank" || item == "end-group") {
      if (!Positional(tokens, 0, words)) return;
      NoAttributes(tokens);
      if (item == "blank") {
        TKxViewRow row;
        row.kind = TKxViewRowKind::kBlank;
        AddRow(std::move(row));
      } else {
        EndGroup();
      }
      return;
    }
    if (item == "dump" || item == "open-scope") {
      if (!Positional(tokens, 1, words)) return;
      NoAttributes(tokens);
      if (item == "dump") {
        view_.dump = words[0];
      } else {
        view_.openScopes.push_back(words[0]);
      }
      return;
    }
    if (item == "time-exponent") {
      int e = 0;
      if (!Positional(tokens, 1, words)) return;
      if (!Number(words[0], e) || e < -18 || e > 18) return Skip("a power of ten from -18 to 18");
      view_.timeExponent = e;
      return;
    }
    if (item == "range") {
      uint64_t s = 0, e = 0;
      if (!Positional(tokens, 2, words)) return;
      // An empty range is refused as well: "range 5 5" is skipped.
      if (!Number(words[0], s) || !Number(words[1], e) || !(s < e)) return Skip("two times, the first earlier");
      view_.range = std::make_pair(s, e);
      return;
    }
    if (item == "cursor") {
      int c = 0;
      uint64_t t = 0;
      if (!Positional(tokens, 2, words)) return;
      if (!CursorIndex(words[0], c) || !Number(words[1], t)) return Skip("a cursor C0 to C3 and a time");
      view_.cursors[static_cast<std::size_t>(c)] = t;
      return;
    }
    if (item == "value-cursor" || item == "legend-cursor") {
      // The starting -1 is what "none" stores. The legend cursor has no such state, so "none" is
      // refused for it.
      int c = -1;
      if (!Positional(tokens, 1, words)) return;
      const bool none = item == "value-cursor" && words[0] == "none";
      if (!none && !CursorIndex(words[0], c)) return Skip("a cursor C0 to C3");
      if (item == "value-cursor") {
        view_.valueCursor = c;
      } else {
        view_.legendCursor = c;
      }
      return;
    }
    if (item == "marker") {
      uint64_t t = 0;
      if (!Positional(tokens, 2, words)) return;
      if (!Number(words[1], t)) return Skip("a name and a time");
      if (view_.markers.size() >= kViewMarkerLimit) return Skip("too many markers");
      view_.markers.push_back({words[0], t});
      return;
    }
    Skip("unknown item '" + QuotedLine(item) + "'");
  }

  void Named(const std::string& item, const std::vector<TKxToken>& tokens) {
    std::vector<std::string> words;
    for (const TKxToken& token : tokens) {
      if (token.key.empty()) words.push_back(token.value);
    }
    TKxViewRow row;
    row.kind = item == "comment" ? TKxViewRowKind::kComment : TKxViewRowKind::kGroupBegin;
    const bool group = row.kind == TKxViewRowKind::kGroupBegin;
    // The second word counts just for a group and just when it is "collapsed"; with another word
    // there, the line has two words where one is allowed and is skipped.
    const bool flagged = group && words.size() == 2 && words[1] == "collapsed";
    if (words.empty() || words.size() > (flagged ? 2u : 1u)) return Skip("expects a text" + std::string(group ? " and 'collapsed'" : ""));
    NoAttributes(tokens);
    row.name = words[0];
    row.collapsed = flagged;
    if (!group) {
      AddRow(std::move(row));
      return;
    }
    if (depth_ >= kViewGroupDepthLimit) {
      // Remembers the refused group so that its end-group is swallowed too. The rows inside it
      // then belong to the deepest group that was accepted.
      ++too_deep_;
      return Skip("groups nested more than " + std::to_string(kViewGroupDepthLimit) + " deep");
    }
    if (AddRow(std::move(row))) {
      ++depth_;
      unclosed_ = true;
    }
  }

  void EndGroup() {
    // Refused groups are the innermost ones, so their ends come first. Taking the next end for an
    // accepted group would close that group too early.
    if (too_deep_ > 0) {
      --too_deep_;
      return;
    }
    if (depth_ == 0) return Skip("end-group without its group");
    TKxViewRow row;
    row.kind = TKxViewRowKind::kGroupEnd;
    // At the row limit the group's begin may be in and its end out: the
    // end is always kept so that groups stay balanced.
    view_.rows.push_back(std::move(row));
    if (--depth_ == 0) unclosed_ = false;
  }

  void Signal(const std::vector<TKxToken>& tokens) {
    std::vector<std::string> words;
    if (!Positional(tokens, 1, words)) return;
    TKxViewRow row;
    row.name = words[0];
    if (row.name.empty()) return Skip("an empty signal name");
    // An attribute that is unknown or has a bad value costs a message, and the row is still added.
    for (const TKxToken& token : tokens) {
      if (token.key.empty()) continue;
      std::string problem;
      const TKxRowAttribute result = ReadRowAttribute(token.key, token.value, row, problem);
      if (result == TKxRowAttribute::kUnknown) {
        SkipAttribute(token);
      } else if (result == TKxRowAttribute::kBad) {
        read_.messages.push_back("Skipped attribute '" + QuotedLine(token.key) + "' on line " +
                                 std::to_string(number_) + " (" + problem + ")");
      }
    }
    AddRow(std::move(row));
  }

  TKxViewRead& read_;
  TKxView& view_;
  std::size_t number_ = 0;
  // Points at the caller's string and is used by Skip while Line runs; the reader overwrites that
  // string for the next line.
  const std::string* line_ = nullptr;
  // Groups whose begin row is in the view and whose end is still to come.
  int depth_ = 0;
  // Refused groups, beyond the depth limit, that still wait for their end-group.
  int too_deep_ = 0;
  bool unclosed_ = false;
  bool rows_full_ = false;
};

void Hex(std::string& out, unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[c >> 4];
  out += digits[c & 15];
}

// Takes capitals too, for files edited by hand, though Hex writes small letters.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string CursorName(int c) { return "C" + std::to_string(c); }

}  // namespace

bool LooksLikeViewFile(const std::string& first_line) {
  // The blank is part of the test, so a longer word that begins with the magic does not match, and
  // ReadView can count on the version starting after it.
  return first_line.rfind(std::string(kViewFileMagic) + " ", 0) == 0;
}

// The result never holds a line break, which the format needs with its one item a line. A carriage
// return becomes "\x0d", while bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string QuotedViewText(const std::string& text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          Hex(out, c);
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Undoes QuotedViewText. rest is set on success and points into in, behind the closing quote; on
// false, text may hold the part read so far.
bool UnquoteViewText(std::string_view in, std::string& text, std::string_view& rest) {
  text.clear();
  if (in.empty() || in.front() != '"') return false;
  for (std::size_t i = 1; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '"') {
      rest = in.substr(i + 1);
      return true;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++i == in.size()) return false;
    switch (in[i]) {
      case '"': text += '"'; break;
      case '\\': text += '\\'; break;
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'x': {
        // Exactly two digits belong to the escape, so "\x0a1" is a newline and the character 1.
        // Both must lie inside the text before they are read.
        if (i + 2 >= in.size()) return false;
        const int hi = HexDigit(in[i + 1]), lo = HexDigit(in[i + 2]);
        if (hi < 0 || lo < 0) return false;
        text += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

TKxViewRead ReadView(std::istream& in, const std::string& path) {
  TKxViewRead read;
  read.opened = true;
  TKxViewLines lines(in);
  std::string line;
  bool too_long = false;
  if (!lines.Next(line, too_long) || too_long || !LooksLikeViewFile(line)) {
    read.messages.push_back("File does not appear to be a Kelvox view file: " + path);
    return read;
  }
  int version = 0;
  // In a character array sizeof counts the closing NUL, which stands for the blank
  // LooksLikeViewFile has asked for. The number must fill the rest of the line.
  if (!Number(std::string_view(line).substr(sizeof(kViewFileMagic)), version) || version < 1) {
    read.messages.push_back("File does not appear to be a Kelvox view file: " + path);
    return read;
  }
  // Set before the items are read: from here on, bad lines add messages but the file counts as a
  // view file, even with a newer version.
  read.ours = true;
  if (version > kViewFileVersion) {
    read.messages.push_back(path + " was written by a newer Kelvox (view file version " + std::to_string(version) +
                            "); what this one does not know is skipped");
  }
  TKxViewParser parser(read);
  while (lines.Next(line, too_long)) {
    if (too_long) {
      read.messages.push_back("Skipped line " + std::to_string(lines.Number()) + ": longer than " +
                              std::to_string(kViewLineLimit) + " bytes");
      continue;
    }
    std::size_t first = 0;
    while (first < line.size() && IsSpace(line[first])) ++first;
    // A "#" opens a comment just as the first character after blanks; later in a line it belongs
    // to a word, as in colour=#ff8000.
    if (first == line.size() || line[first] == '#') continue;
    parser.Line(lines.Number(), line);
  }
  parser.Finish();
  read.messages.push_back("Loaded view from " + path);
  return read;
}

TKxViewRead ReadViewFile(const std::string& path) {
  std::ifstream in;
  // A failed open returns with the messages for its cause, and ReadView does not run.
  if (const TKxReadOpen opened = OpenForRead(path, in); opened != TKxReadOpen::kOpened) {
    TKxViewRead read;
    read.messages = CannotReadMessages(path, opened);
    return read;
  }
  return ReadView(in, path);
}

// Puts out the view so that ReadView gives it back: unset values have no line, and the times are
// written as they stand, next to the exponent they count in. The indent is for human readers, as
// Tokenize drops leading blanks.
std::string ViewText(const TKxView& view) {
  std::string text = std::string(kViewFileMagic) + " " + std::to_string(kViewFileVersion) + "\n";
  text += "# Written by the Kelvox viewer. One item a line; see docs/view-file.md.\n";
  if (!view.dump.empty()) text += "dump " + QuotedViewText(view.dump) + "\n";
  if (view.timeExponent) text += "time-exponent " + std::to_string(*view.timeExponent) + "\n";
  if (view.range) text += "range " + std::to_string(view.range->first) + " " + std::to_string(view.range->second) + "\n";
  for (std::size_t c = 0; c < view.cursors.size(); ++c) {
    // An unset cursor leaves a gap and the others keep their numbers: with the first and third
    // set, C0 and C2 are written.
    if (view.cursors[c]) text += "cursor " + CursorName(static_cast<int>(c)) + " " + std::to_string(*view.cursors[c]) + "\n";
  }
  text += "value-cursor " + (view.valueCursor >= 0 && view.valueCursor < 4 ? CursorName(view.valueCursor) : "none") + "\n";
  // C0 is the default and gets no line, as reading starts from it.
  if (view.legendCursor > 0 && view.legendCursor < 4) text += "legend-cursor " + CursorName(view.legendCursor) + "\n";
  for (const TKxViewMarker& marker : view.markers) {
    text += "marker " + QuotedViewText(marker.name) + " " + std::to_string(marker.time) + "\n";
  }
  for (const std::string& scope : view.openScopes) text += "open-scope " + QuotedViewText(scope) + "\n";
  std::string indent;
  for (const TKxViewRow& row : view.rows) {
    switch (row.kind) {
      case TKxViewRowKind::kSignal:
        text += indent + "signal " + QuotedViewText(row.name) + RowAttributesText(row) + "\n";
        break;
      case TKxViewRowKind::kComment:
        text += indent + "comment " + QuotedViewText(row.name) + "\n";
        break;
      case TKxViewRowKind::kBlank:
        text += indent + "blank\n";
        break;
      case TKxViewRowKind::kGroupBegin:
        text += indent + "group " + QuotedViewText(row.name) + (row.collapsed ? " collapsed" : "") + "\n";
        indent += "  ";
        break;
      case TKxViewRowKind::kGroupEnd:
        // The end goes back to its group's level before it is written. The test keeps an end row
        // without a begin from taking the size below zero.
        if (indent.size() >= 2) indent.resize(indent.size() - 2);
        text += indent + "end-group\n";
        break;
    }
  }
  return text;
}

TKxFileSave SaveViewFile(const std::string& path, const TKxView& view) { return SaveFileReported(path, ViewText(view)); }

std::string DumpPathForView(const std::string& view_path, const std::string& dump_path) {
  if (dump_path.empty()) return {};
  std::error_code error;
  const fs::path dump = fs::weakly_canonical(fs::absolute(dump_path, error), error);
  const fs::path folder = fs::weakly_canonical(fs::absolute(view_path, error).parent_path(), error);
  if (error) return dump_path;
  const fs::path relative = dump.lexically_relative(folder);
  // A relative path is written just for a dump below the view's folder, so the folder can be moved
  // with both in it. For a view in /w/a, the dump /w/a/run/d.vcd becomes "run/d.vcd", while
  // /w/d.vcd would start with ".." and is written in full.
  const bool below = !relative.empty() && relative.begin()->string() != "..";
  // generic_string puts forward slashes between the parts on every platform.
  return below ? relative.generic_string() : dump.string();
}

// Resolves a relative path against the view's folder, not the working directory: "../d.vcd" in a
// view in /w/a gives /w/d.vcd. The ".." is removed from the text alone, and whether the dump
// exists is not checked.
std::string DumpPathFromView(const std::string& view_path, const std::string& written) {
  if (written.empty()) return {};
  const fs::path dump(written);
  if (dump.is_absolute()) return written;
  std::error_code error;
  const fs::path folder = fs::absolute(view_path, error).parent_path();
  return (folder / dump).lexically_normal().string();
}

}  // namespace Kelvox
