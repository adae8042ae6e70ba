// Signal list files (".sig"): the named rows of the waveform page, top to
// bottom, each as its signal's full hierarchical name and its row height,
// after the common header. Signals are found again by name, so a list
// stays usable across loads of the same or a similar dump.
//
// Reading and writing work on plain entries; the window turns its rows
// into entries (leaving out bit and element rows, which are rebuilt from
// their signal) and applies what a read gives back. Every message is a
// console line, in order.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "viewer/model/kx_text_file.h"

namespace Kelvox {

class TKxVar;

// The file dialogs' settings.
inline constexpr char kSignalFileDefaultName[] = "kelvox.sig";
inline constexpr char kSignalFileSaveFilter[] = "Signal Files (*.sig)";
inline constexpr char kSignalFileOpenFilter[] = "Signal files (*.sig)";
inline constexpr char kSignalFileSuffix[] = "sig";

struct TKxSignalListEntry {
  std::string name;            // full hierarchical name, "Kelvox.top.clk"
  int height = 0;              // row height in pixels, as the grid has it
  TKxVar* variable = nullptr;  // set by a read: the signal found by name
  bool operator==(const TKxSignalListEntry&) const = default;
};

// Finds a signal by full name (the window passes the host's FindVar);
// null when the design has none of that name.
using TKxFindSignal = std::function<TKxVar*(const std::string& full_name)>;

enum class TKxSignalFileStatus {
  kCannotOpen,   // the page stays as it was
  kForeign,      // not one of our signal files: the page is left empty
  kCannotParse,  // a malformed line: the page is left empty
  kLoaded,       // `found` are the new rows (none found: an empty page)
};

struct TKxSignalFileRead {
  TKxSignalFileStatus status = TKxSignalFileStatus::kCannotOpen;
  // The signals found, in file order, with their heights; empty unless
  // loaded. Names the design lacks are left out and counted.
  std::vector<TKxSignalListEntry> found;
  int warnings = 0;
  std::vector<std::string> messages;

  // Every file that opens replaces the page: its rows are destroyed before
  // the file is judged, as a new list is about to be shown.
  bool EmptiesPage() const { return status != TKxSignalFileStatus::kCannotOpen; }
};

// Reads a signal list from `in`; `path` names it in the messages.
TKxSignalFileRead ReadSignalList(std::istream& in, const std::string& path, const TKxFindSignal& find);
// Opens `path` and reads it ("Open Signal File...").
TKxSignalFileRead ReadSignalListFile(const std::string& path, const TKxFindSignal& find);

// The file's text for these rows. A name is a path as the program writes
// them (an escaped name inside it may hold its closing blank). A name that
// the format cannot hold (an empty one, one with other white space or a
// zero byte, which would read back as something else) is left out with a
// "Can't save wire: " message.
std::string SignalListText(const std::vector<TKxSignalListEntry>& rows, std::vector<std::string>& messages);
// Saves the rows as `path` ("Save Signals...").
TKxFileSave SaveSignalListFile(const std::string& path, const std::vector<TKxSignalListEntry>& rows);

}  // namespace Kelvox
