/*
 * Checks a requested range and cursors against the recorded span, then puts them on the page. The
 * check only reads the model and returns the first fault as text, and nothing is changed until it
 * has passed. Cursor texts and buttons are brought up to date last, from the new state.
 */
#include "viewer/waveform/model/kx_view_choice.h"

#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// Every wish is checked before anything changes, so a bad one leaves the
// view whole. The messages give the times with their unit.
std::string Check(const TKxWaveformModel& model, const TKxViewChoice& choice) {
  const TKxWaveView& view = model.view;
  const auto Number = [&model](uint64_t t) { return model.TimeText(Time(t)); };
  const uint64_t first = view.FullStart().Value(), end = view.FullEnd().Value();
  const std::string span = Number(first) + " to " + Number(end);
  if (choice.from || choice.to) {
    if (!view.HasSpan()) return "the dump records no span to show a range of";
    // A missing end comes from the span: with 0 to 1000 recorded, a --to of 300 alone means 0 to
    // 300. A --from of 1000 alone is refused, as it leaves an empty range.
    const uint64_t from = choice.from.value_or(first), to = choice.to.value_or(end);
    if (from >= to) return "--from " + Number(from) + " does not lie before --to " + Number(to);
    if (from < first || to > end)
      return "the range " + Number(from) + " to " + Number(to) + " lies outside the dump's span " + span;
  }
  if (choice.cursors.size() > static_cast<std::size_t>(kCursorCount)) return "at most 4 cursors (C0 to C3)";
  for (std::size_t c = 0; c < choice.cursors.size(); ++c) {
    const uint64_t t = choice.cursors[c];
    // Both ends of the span are allowed.
    if (t < first || t > end)
      return "cursor C" + std::to_string(c) + " at " + Number(t) + " lies outside the dump's span " + span;
  }
  return {};
}

}  // namespace

std::string PlaceView(TKxWaveformModel& model, const TKxViewChoice& choice) {
  if (std::string error = Check(model, choice); !error.empty()) return error;
  const TKxWaveView& view = model.view;
  if (choice.from || choice.to) {
    const uint64_t from = choice.from.value_or(view.FullStart().Value());
    const uint64_t to = choice.to.value_or(view.FullEnd().Value());
    model.view.Set(view.FullStart(), view.FullEnd(), Time(from), Time(to));
  }
  // Cursors beyond the list keep their state: two times place C0 and C1 only.
  for (std::size_t c = 0; c < choice.cursors.size(); ++c) model.cursors.Place(static_cast<int>(c), Time(choice.cursors[c]));
  model.rows.UpdateAllCursorTexts(model.Host(), model.cursors);
  model.UpdateButtons();
  return {};
}

}  // namespace Kelvox
