/*
 * Decides which of the requested signals become new waveform rows and words the status text to
 * match. PlanSendToWaveform keeps no state: the caller must hand the returned `remember` back as
 * `left_out_before`, or a repeated request is not recognised.
 */
#include "viewer/model/kx_send_signals.h"

#include <algorithm>
#include <unordered_set>

namespace Kelvox {

std::string AddedText(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " signal" : " signals") + " added to the waveform";
}

std::string JoinSignalNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

std::vector<std::string> SplitSignalNames(const std::string& text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) names.push_back(text.substr(start, end - start));
    // Either byte ends a name and empty pieces are dropped, so "a\r\nb" gives a and b.
    start = end + 1;
  }
  return names;
}

TKxSendPlan PlanSendToWaveform(const std::vector<TKxVar*>& chosen, const std::vector<TKxVar*>& on_page,
                               const std::vector<TKxVar*>& left_out_before) {
  TKxSendPlan plan;
  if (chosen.empty()) return plan;
  // Asked again: the user wants them twice.
  if (chosen == left_out_before) {
    // The lists must match in order as well. `remember` stays empty here, so sending the same
    // signals a third time leaves them out again.
    plan.add = chosen;
    plan.text = AddedText(plan.add.size());
    return plan;
  }
  const std::unordered_set<TKxVar*> shown(on_page.begin(), on_page.end());
  for (TKxVar* v : chosen) {
    if (shown.count(v)) {
      ++plan.already;
    } else {
      plan.add.push_back(v);
    }
  }
  if (plan.already == 0) {
    plan.text = AddedText(plan.add.size());
    return plan;
  }
  // The whole request is kept, not just the signals left out, because the next call compares it
  // with all of `chosen`.
  plan.remember = chosen;
  const std::string again = plan.already == 1 ? "send it again to add it twice" : "send them again to add them twice";
  const std::string there = std::to_string(plan.already) + (plan.already == 1 ? " is" : " are") + " already there";
  // With three chosen and one on the page: "2 signals added to the waveform; 1 is already there
  // (send it again to add it twice)".
  plan.text = plan.add.empty() ? std::string(plan.already == 1 ? "The signal is" : "The signals are") +
                                     " already on the waveform; " + again
                               : AddedText(plan.add.size()) + "; " + there + " (" + again + ")";
  return plan;
}

}  // namespace Kelvox
