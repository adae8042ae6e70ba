// TKxVcdMessageLog: the messages and counts of one part of a dump's value
// changes. A part read on a thread of its own may write nothing (the output
// belongs to the thread that loads); its messages wait here and are written
// when the parts are joined, in the order of the file, exactly as one
// reader going through the whole file writes them. Each entry is one write
// of the output, so that the output re-flows the same pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvox {

class TKxVar;

struct TKxVcdLogEntry {
  enum class TKind : uint8_t {
    kText,         // written as it is
    kError,        // a reader error: its text, its line and the context lines
    kMoreErrors,   // one more error past the ones kept, counted only
    kMemberOnce,   // a warning said once for a member of a code, the first time only
    kEventInDump,  // the warning for an event change in a dump section (variable)
    kTimeBack,     // time went back from `number` to `to`: said once a load
    kFraction,     // a time mark with a fraction: said once a load
  };
  TKind kind = TKind::kText;
  // kMemberOnce: the member's index; kError: the line number.
  int64_t number = 0;
  TKxVar* variable = nullptr;
  // kMemberOnce: the message, a literal whose one %s takes the member's
  // name of the selector `name` (names are made for the thread that writes
  // the messages).
  const char* format = nullptr;
  uint32_t name = 0;
  // kTimeBack: the earlier time.
  uint64_t to = 0;
  // The text: [text, text + size) of the log's pool; for kError the three
  // context lines (the current one first) follow it.
  std::size_t text = 0;
  std::size_t size = 0;
  std::size_t context[3] = {};
  std::size_t context_size[3] = {};
};

class TKxVcdMessageLog {
 public:
  // A part shows no more errors than one reader would: past this many only
  // a marker is kept for the notice that no more are shown.
  explicit TKxVcdMessageLog(std::size_t kept_errors) : kept_errors_(kept_errors) {}

  void Text(std::string_view text);
  // The context lines are kept up to max_context characters each.
  void Error(std::string_view text, int64_t line, const std::string context[3], std::size_t max_context);
  void MemberOnce(int32_t member, const char* format, uint32_t name);
  void TimeBack(uint64_t from, uint64_t to);
  void Fraction() { entries_.push_back({TKxVcdLogEntry::TKind::kFraction}); }
  void EventInDump(TKxVar* event);
  void CountError() { Saturate(errors_); }
  void CountWarning() { Saturate(warnings_); }

  const std::vector<TKxVcdLogEntry>& Entries() const { return entries_; }
  std::string_view TextOf(const TKxVcdLogEntry& entry) const { return Span(entry.text, entry.size); }
  std::string_view ContextOf(const TKxVcdLogEntry& entry, int back) const {
    return Span(entry.context[back], entry.context_size[back]);
  }
  int Errors() const { return errors_; }
  int Warnings() const { return warnings_; }
  // Forgets every entry and count.
  void Clear();

 private:
  std::size_t Keep(std::string_view text);
  std::string_view Span(std::size_t at, std::size_t size) const {
    return std::string_view(pool_).substr(at, size);
  }
  static void Saturate(int& count);

  std::size_t kept_errors_;
  std::size_t errors_kept_ = 0;
  int errors_ = 0;
  int warnings_ = 0;
  std::vector<TKxVcdLogEntry> entries_;
  std::string pool_;
};

}  // namespace Kelvox
