// Sending signals from the hierarchy page to the waveform page: which of
// them become rows, and what the status bar says about it. A signal that
// is already on the page is left out the first time, and added again when
// the user sends the same signals again right away.
#pragma once

#include <string>
#include <vector>

namespace Kelvox {

class TKxVar;

struct TKxSendPlan {
  std::vector<TKxVar*> add;    // the rows to make, in the order chosen
  std::size_t already = 0;     // chosen signals left out as already shown
  std::string text;            // for the status bar
  // What to pass as `left_out_before` next time: the request, when it
  // left signals out, else nothing.
  std::vector<TKxVar*> remember;
};

// `on_page`: the signals the page's rows show; `left_out_before`: the
// previous request if it left signals out.
TKxSendPlan PlanSendToWaveform(const std::vector<TKxVar*>& chosen, const std::vector<TKxVar*>& on_page,
                               const std::vector<TKxVar*>& left_out_before);

// "3 signals added to the waveform", "1 signal added to the waveform".
std::string AddedText(std::size_t n);

// Signals dragged from the hierarchy page travel as their full names, one
// a line (a name holds no white space), under this type.
inline constexpr char kSignalNamesMime[] = "application/x-kelvox-signal-names";
std::string JoinSignalNames(const std::vector<std::string>& names);
std::vector<std::string> SplitSignalNames(const std::string& text);

}  // namespace Kelvox
