/*
 * Records messages as entries in call order, with their characters appended to one shared pool
 * that the entries point into by offset and size. The error and warning totals are counted apart
 * from the entries, so adding an entry doesn't change them.
 */
#include "kernel/vcd/kx_vcd_message_log.h"

#include <algorithm>
#include <climits>

namespace Kelvox {

void TKxVcdMessageLog::Saturate(int& count) {
  // Stops at INT_MAX, since signed overflow is undefined.
  if (count < INT_MAX) ++count;
}

std::size_t TKxVcdMessageLog::Keep(std::string_view text) {
  // An offset stays right when the pool grows and moves, as a pointer would not.
  const std::size_t at = pool_.size();
  pool_.append(text);
  return at;
}

void TKxVcdMessageLog::Text(std::string_view text) {
  TKxVcdLogEntry entry;
  entry.text = Keep(text);
  entry.size = text.size();
  entries_.push_back(entry);
}

void TKxVcdMessageLog::Error(std::string_view text, int64_t line, const std::string context[3],
                             std::size_t max_context) {
  TKxVcdLogEntry entry;
  // With a limit of 2, errors 1 and 2 are kept whole, the third leaves the marker and raises
  // errors_kept_ to 3, and later ones add nothing.
  if (errors_kept_ >= kept_errors_) {
    // Only the first error past the ones kept matters: it brings the
    // notice, if no other one has brought it before.
    if (errors_kept_ > kept_errors_) return;
    ++errors_kept_;
    entry.kind = TKxVcdLogEntry::TKind::kMoreErrors;
    entries_.push_back(entry);
    return;
  }
  ++errors_kept_;
  entry.kind = TKxVcdLogEntry::TKind::kError;
  entry.number = line;
  entry.text = Keep(text);
  entry.size = text.size();
  for (int back = 0; back < 3; ++back) {
    // One character more than is shown, so that the writer knows to mark
    // a line as cut.
    const std::string_view shown = std::string_view(context[back]).substr(0, max_context + 1);
    entry.context[back] = Keep(shown);
    entry.context_size[back] = shown.size();
  }
  entries_.push_back(entry);
}

void TKxVcdMessageLog::MemberOnce(int32_t member, const char* format, uint32_t name) {
  TKxVcdLogEntry entry;
  entry.kind = TKxVcdLogEntry::TKind::kMemberOnce;
  entry.number = member;
  entry.format = format;
  entry.name = name;
  entries_.push_back(entry);
}

void TKxVcdMessageLog::TimeBack(uint64_t from, uint64_t to) {
  TKxVcdLogEntry entry;
  entry.kind = TKxVcdLogEntry::TKind::kTimeBack;
  // Times above INT64_MAX turn negative here; casting back to uint64_t restores them.
  entry.number = static_cast<int64_t>(from);
  entry.to = to;
  entries_.push_back(entry);
}

void TKxVcdMessageLog::EventInDump(TKxVar* event) {
  TKxVcdLogEntry entry;
  entry.kind = TKxVcdLogEntry::TKind::kEventInDump;
  entry.variable = event;
  entries_.push_back(entry);
}

// Entries and pool must go together, as the offsets mean nothing without the text; the limit
// kept_errors_ stays.
void TKxVcdMessageLog::Clear() {
  entries_.clear();
  pool_.clear();
  errors_kept_ = 0;
  errors_ = 0;
  warnings_ = 0;
}

}  // namespace Kelvox
