#include "viewer/model/kx_signal_list_file.h"

#include <fstream>
#include <string_view>

#include "kernel/text/kx_path_text.h"
#include "viewer/model/kx_file_header.h"
#include "viewer/model/kx_line_fields.h"
#include "viewer/waveform/model/kx_grid_layout.h"

namespace Kelvox {

namespace {

// A name that reads back as itself: a path whose only white space is the
// closing blank of an escaped name inside it ("Kelvox.top.\a.b .x").
bool Writable(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos && !IsFieldSpace(name.front()) &&
         PathTextLength(name) == name.size();
}

// The name field of a body line: a path as the program writes them, which
// is a word as "%s" reads it unless an escaped name inside it holds its
// closing blank.
bool ReadName(std::string_view& line, std::string& name) {
  while (!line.empty() && IsFieldSpace(line.front())) line.remove_prefix(1);
  const std::size_t n = PathTextLength(line);
  if (n == 0) return false;
  name.assign(line.substr(0, n));
  line.remove_prefix(n);
  return true;
}

// The host takes names as C strings: a zero byte would cut the name and
// find some other signal, so such a name is one the design lacks.
TKxVar* Find(const TKxFindSignal& find, const std::string& name) {
  if (!find || name.find('\0') != std::string::npos) return nullptr;
  return find(name);
}

}  // namespace

TKxSignalFileRead ReadSignalList(std::istream& in, const std::string& path, const TKxFindSignal& find) {
  TKxSignalFileRead read;
  TKxLineReader reader(in);
  if (!CheckFileHeader(reader)) {
    read.status = TKxSignalFileStatus::kForeign;
    read.messages.push_back("File does not appear to be a Kelvox signal file");
    return read;
  }
  std::string line;
  int clamped = 0;  // heights above what a grid row takes
  while (reader.Next(line)) {
    TKxSignalListEntry entry;
    std::string_view rest = line;
    const bool named = ReadName(rest, entry.name);
    TKxLineFields fields(rest);
    if (!named || !fields.Int(entry.height)) {
      read.status = TKxSignalFileStatus::kCannotParse;
      read.found.clear();
      read.messages.push_back("Can't parse: " + QuotedLine(line));
      return read;
    }
    entry.variable = Find(find, entry.name);
    if (!entry.variable) {
      read.messages.push_back("Can't find wire: " + QuotedLine(line));
      ++read.warnings;
      continue;
    }
    // A low height is the grid's to raise to its least; a huge one would
    // be a picture of gigabytes.
    if (entry.height > kRowHeightMax) {
      entry.height = kRowHeightMax;
      ++clamped;
    }
    read.found.push_back(std::move(entry));
  }
  read.status = TKxSignalFileStatus::kLoaded;
  if (clamped > 0)
    read.messages.push_back(std::to_string(clamped) + " row height(s) above " +
                            std::to_string(kRowHeightMax) + " pixels taken as " +
                            std::to_string(kRowHeightMax));
  read.messages.push_back("Loaded signals from " + path);
  read.messages.push_back(std::to_string(read.warnings) + " warning(s) ");
  return read;
}

TKxSignalFileRead ReadSignalListFile(const std::string& path, const TKxFindSignal& find) {
  std::ifstream in;
  if (const TKxReadOpen opened = OpenForRead(path, in); opened != TKxReadOpen::kOpened) {
    TKxSignalFileRead read;
    read.messages = CannotReadMessages(path, opened);
    return read;
  }
  return ReadSignalList(in, path, find);
}

std::string SignalListText(const std::vector<TKxSignalListEntry>& rows, std::vector<std::string>& messages) {
  std::string text = FileHeader();
  for (const TKxSignalListEntry& row : rows) {
    if (!Writable(row.name)) {
      messages.push_back("Can't save wire: " + QuotedLine(row.name));
      continue;
    }
    text += row.name + " " + std::to_string(row.height) + "\n";
  }
  return text;
}

TKxFileSave SaveSignalListFile(const std::string& path, const std::vector<TKxSignalListEntry>& rows) {
  std::vector<std::string> messages;
  const std::string text = SignalListText(rows, messages);
  TKxFileSave save = SaveFileReported(path, text);
  if (save.saved) save.messages.insert(save.messages.begin(), messages.begin(), messages.end());
  return save;
}

}  // namespace Kelvox
