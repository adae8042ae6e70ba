// Following a dump that is still being written: what the window saw of the
// file last, when it last grew (the status bar says "Live" while it keeps
// growing), and what to do with the kernel's answer to a read of what was
// appended.
#pragma once

#include <cstdint>
#include <string>

namespace Kelvox {

// A file's size and modification time as a stat gives them.
struct TKxDumpStamp {
  bool exists = false;
  int64_t size = 0;
  int64_t modified_ms = 0;

  bool operator==(const TKxDumpStamp&) const = default;
};

enum class TKxFollowStep {
  kNothing,  // nothing to show (no new complete line yet)
  kRefresh,  // the new changes are in the histories: redraw what shows them
  kReload,   // the dump was rewritten: load it whole, keeping the view
  kTell,     // it was rewritten and reloading by itself is off: say so once
};

// The file counts as growing this long after it last grew.
inline constexpr int64_t kLiveMs = 3000;

class TKxDumpFollow {
 public:
  // A dump was (re)loaded; `stamp` is the file as it was before the load,
  // so that bytes written during the load are read next. Another dump than
  // the last forgets when that one grew.
  void Loaded(const TKxDumpStamp& stamp, bool same_dump);
  // Whether the file looks different from when it was last seen, and so
  // is worth a read; remembers it as seen, and when it grew.
  bool Look(const TKxDumpStamp& stamp, int64_t now_ms);
  // The kernel's answer to a read of what was appended (kAppendNothingNew,
  // kAppendRead, kAppendReload), with the window's "reload when the dump
  // changes" option.
  TKxFollowStep AfterAppend(int result, bool reload_by_itself, bool exists);
  // The file grew within the last kLiveMs.
  bool Live(int64_t now_ms) const;

 private:
  TKxDumpStamp seen_;
  int64_t grew_ms_ = -1;
  // A rewrite was told and not yet acted on: not told again.
  bool told_ = false;
};

// The console text of a read on without the "Last dump at" line each read
// ends with: followed for hours, a simulation would fill the console with
// them, and the time axis shows the end already.
std::string WithoutLastDumpLine(const std::string& text);

}  // namespace Kelvox
