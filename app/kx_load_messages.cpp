#include "app/kx_load_messages.h"

#include <string_view>

#include "kernel/vcd/kx_vcd_parser.h"

namespace Kelvox {

namespace {

// A message line longer than this is cut: a reason fits in it.
constexpr std::size_t kLineLimit = 1024;

struct TKept {
  std::string partial;  // the text after the last line feed
  bool partial_cut = false;
  std::string failure;      // the reader's first line that is no warning
  std::string failure_at;   // the number of the line it is about
  bool in_context = false;  // the lines after the failure quote the file
  std::string last_time;    // "Last dump at T": where the reading stopped
};

TKept& Kept() {
  static TKept kept;
  return kept;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

void TakeLine(TKept& kept, std::string_view line) {
  if (kept.in_context && StartsWith(line, "line ")) {
    // The last of the quoted lines is the one the failure is about.
    kept.failure_at =
        std::string(line.substr(5, line.find(':') == std::string_view::npos ? 0 : line.find(':') - 5));
    return;
  }
  // A reason that ends in a line feed of its own leaves an empty line
  // before the quoted ones.
  if (kept.in_context && line.empty() && kept.failure_at.empty()) return;
  kept.in_context = false;
  if (StartsWith(line, "Last dump at ")) {
    kept.last_time = std::string(line.substr(13));
    return;
  }
  // An FST file goes through both readers: the FST reader's messages begin
  // "FST Reader", the VCD text it makes is read by the VCD reader.
  const bool reader = StartsWith(line, "VCD Parser") || StartsWith(line, "FST Reader");
  if (!kept.failure.empty() || !reader || StartsWith(line, "VCD Parser (warning)") ||
      StartsWith(line, "FST Reader (warning)") || StartsWith(line, "VCD Parser: further errors"))
    return;
  kept.failure = std::string(line);
  kept.in_context = true;
}

// The reason of a failed load: what the reader said, else what the result
// means.
std::string Reason(const TKept& kept, int result) {
  if (result == kLoadOutOfMemory) return "memory ran out; nothing of the dump is loaded";
  if (!kept.failure.empty()) {
    if (kept.failure_at.empty()) return kept.failure;
    return kept.failure + " (line " + kept.failure_at + ")";
  }
  if (result == kLoadBrokenOff) return "the value changes could not be read to the end";
  if (result == kLoadCancelled) return "the load was cancelled";
  return "the file is not a complete VCD dump";
}

}  // namespace

void ClearLoadMessages() { Kept() = TKept{}; }

void KeepLoadMessage(const char* text) {
  if (!text) return;
  TKept& kept = Kept();
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t feed = rest.find('\n');
    const std::string_view piece = rest.substr(0, feed);
    if (kept.partial.size() + piece.size() <= kLineLimit)
      kept.partial.append(piece);
    else
      kept.partial.append(piece.substr(0, kLineLimit - kept.partial.size()));
    if (feed == std::string_view::npos) break;
    TakeLine(kept, kept.partial);
    kept.partial.clear();
    rest.remove_prefix(feed + 1);
  }
}

TKxLoadOutcome DescribeLoad(const std::string& path, int result, int errors) {
  const TKept& kept = Kept();
  TKxLoadOutcome outcome;
  if (result == 0 && errors == 0) return outcome;
  if (result == 0) {
    outcome.use = TKxLoadUse::kWithErrors;
    outcome.line = "loading " + path + " reported " + std::to_string(errors) +
                   (errors == 1 ? " error" : " errors") + ", the first: " + Reason(kept, result);
    return outcome;
  }
  if (result == kLoadBrokenOff) {
    // As the console does: what was read before the break is used.
    outcome.use = TKxLoadUse::kWithErrors;
    outcome.line = path + " broke off";
    if (!kept.failure_at.empty()) outcome.line += " at line " + kept.failure_at;
    outcome.line += " (" + (kept.failure.empty() ? Reason(kept, result) : kept.failure) +
                    "); what was read before the break";
    if (!kept.last_time.empty()) outcome.line += ", up to time " + kept.last_time + ",";
    outcome.line += " is used";
    return outcome;
  }
  outcome.use = TKxLoadUse::kFailed;
  if (result == kLoadNotWrittenYet) {
    outcome.line = path + " is still being written: it opens once its writer has flushed or closed it";
    return outcome;
  }
  outcome.line = "can't load " + path + ": " + Reason(kept, result);
  return outcome;
}

}  // namespace Kelvox
