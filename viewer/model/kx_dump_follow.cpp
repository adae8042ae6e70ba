#include "viewer/model/kx_dump_follow.h"

#include "kernel/vcd/kx_vcd_load_result.h"

namespace Kelvox {

void TKxDumpFollow::Loaded(const TKxDumpStamp& stamp, bool same_dump) {
  seen_ = stamp;
  told_ = false;
  if (!same_dump) grew_ms_ = -1;
}

bool TKxDumpFollow::Look(const TKxDumpStamp& stamp, int64_t now_ms) {
  if (stamp == seen_) return false;
  // A rewrite (shorter, or new bytes under the same size) is a change too,
  // but only a longer file is one that keeps growing.
  if (stamp.exists && stamp.size > seen_.size) grew_ms_ = now_ms;
  seen_ = stamp;
  return stamp.exists;
}

TKxFollowStep TKxDumpFollow::AfterAppend(int result, bool reload_by_itself, bool exists) {
  switch (result) {
    case kAppendRead: return TKxFollowStep::kRefresh;
    case kAppendReload:
      // A dump being removed and written anew is read once it is back.
      if (!exists) return TKxFollowStep::kNothing;
      if (reload_by_itself) return TKxFollowStep::kReload;
      if (told_) return TKxFollowStep::kNothing;
      told_ = true;
      return TKxFollowStep::kTell;
    default: return TKxFollowStep::kNothing;
  }
}

std::string WithoutLastDumpLine(const std::string& text) {
  static const std::string kLine = "\nLast dump at ";
  std::string kept;
  std::size_t from = 0;
  for (std::size_t at = text.find(kLine); at != std::string::npos; at = text.find(kLine, from)) {
    const std::size_t end = text.find('\n', at + kLine.size());
    if (end == std::string::npos) break;  // not a whole line: kept as it is
    kept.append(text, from, at - from);
    from = end + 1;
  }
  kept.append(text, from, std::string::npos);
  return kept;
}

bool TKxDumpFollow::Live(int64_t now_ms) const { return grew_ms_ >= 0 && now_ms - grew_ms_ < kLiveMs; }

}  // namespace Kelvox
