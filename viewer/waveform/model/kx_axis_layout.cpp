#include "viewer/waveform/model/kx_axis_layout.h"

#include <algorithm>

#include "kernel/text/kx_time_units.h"
#include "kernel/text/kx_uint64.h"
#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

namespace {

constexpr int kTickLength = 4;
constexpr int kEdgeLeft = 2;   // left of the first text
constexpr int kEdgeRight = 3;  // right of the last text
constexpr int kMaxLabelDecimals = 3;
// Rounds of widening the tick spacing to the labels' width.
constexpr int kSpacingRounds = 4;

// The pixel gap that keeps two texts apart: two blanks of the font, at
// least four pixels.
int TextGap(const TKxTextWidth& width) { return std::max(4, width("  ")); }

int Decimals(const std::string& text) {
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The texts of a line, placed from the left: each starts at least `gap`
// after the one before it and lies inside the cell, or is left out.
void KeepApart(std::vector<TKxAxisText>& line, int gap, const TKxGridRect& cell) {
  std::vector<TKxAxisText> kept;
  for (TKxAxisText& text : line) {
    // A text wider than the cell shows nowhere whole.
    if (text.x < cell.left + kEdgeLeft || text.x + text.width > cell.right - kEdgeRight) continue;
    if (!kept.empty() && text.x < kept.back().x + kept.back().width + gap) continue;
    kept.push_back(std::move(text));
  }
  line = std::move(kept);
}

struct TTickLabels {
  std::vector<TKxAxisText> texts;
  int widest = 0;
  int group = 0;
};

// The labels of the ruler's ticks, centred under them and kept inside the
// cell; a tick on the view's first or last time has its label on the
// upper line already.
TTickLabels TickLabels(const TKxTimeRuler& ruler, const TKxWaveView& view, const TKxTimeSettings& time,
                       const TKxGridRect& cell, int y, const TKxTextWidth& width) {
  TTickLabels labels;
  const std::vector<TKxUInt64>& times = ruler.TickTimes();
  labels.group = LabelGroup(times, view.ViewEnd(), time.precision);
  const std::string unit = " " + GroupUnitText(labels.group);
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (times[i] == view.ViewStart() || times[i] == view.ViewEnd()) continue;
    TKxAxisText text;
    text.text = GroupDigits(TimeInGroup(times[i], time.precision, labels.group)) + unit;
    text.width = width(text.text);
    text.y = y;
    const int x = ruler.TickX()[i];
    text.x = std::clamp(x - text.width / 2, cell.left + kEdgeLeft, cell.right - kEdgeRight - text.width);
    labels.widest = std::max(labels.widest, text.width);
    labels.texts.push_back(std::move(text));
  }
  return labels;
}

// The least pixel distance between two neighbouring ticks; the cell's
// width for fewer than two.
// The cursors' names over their lines, in the order of their places; one
// that would touch the one before it moves right of it.
std::vector<TKxAxisText> CursorNames(const std::vector<TKxAxisCursor>& cursors, const TKxWaveView& view,
                                     const TKxGridRect& cell, int y, int gap, const TKxTextWidth& width) {
  std::vector<TKxAxisText> names;
  for (const TKxAxisCursor& cursor : cursors) {
    if (cursor.time < view.ViewStart() || view.ViewEnd() < cursor.time) continue;
    TKxAxisText name;
    name.text = "C" + std::to_string(cursor.number);
    name.width = width(name.text);
    name.y = y;
    name.cursor = cursor.number;
    const int x = cell.left + std::min(view.CellX(cursor.time, cell.Width()), cell.Width() - 1);
    name.x = std::clamp(x - name.width / 2, cell.left + kEdgeLeft, cell.right - kEdgeRight - name.width);
    names.push_back(std::move(name));
  }
  std::stable_sort(names.begin(), names.end(), [](const TKxAxisText& a, const TKxAxisText& b) { return a.x < b.x; });
  for (std::size_t i = 1; i < names.size(); ++i)
    names[i].x = std::max(names[i].x, names[i - 1].x + names[i - 1].width + gap / 2);
  return names;
}

bool Touches(const TKxAxisText& text, const std::vector<TKxAxisText>& others, int gap) {
  for (const TKxAxisText& other : others) {
    if (text.x < other.x + other.width + gap && other.x < text.x + text.width + gap) return true;
  }
  return false;
}

int TickDistance(const TKxTimeRuler& ruler, const TKxGridRect& cell) {
  const std::vector<int>& xs = ruler.TickX();
  int least = cell.Width();
  for (std::size_t i = 1; i < xs.size(); ++i) least = std::min(least, xs[i] - xs[i - 1]);
  return least;
}

}  // namespace

int LabelGroup(const std::vector<TKxUInt64>& ticks, const TKxUInt64& largest, int precision) {
  const int lowest = UnitGroup(precision);
  // The largest group in which `largest` counts at least one whole unit.
  int group = lowest;
  const uint64_t value = largest.Value();
  for (int e = lowest + 3; e <= UnitGroup(kKxMaxUnitExponent); e += 3) {
    const int shift = e - precision;
    if (shift > 19) break;
    uint64_t unit = 1;
    for (int i = 0; i < shift; ++i) unit *= 10;
    if (value < unit) break;
    group = e;
  }
  // Where the labels would need more decimals than a few, a smaller unit
  // reads better ("1000.005 us", not "1.000005 ms").
  for (; group > lowest; group -= 3) {
    int decimals = 0;
    for (const TKxUInt64& t : ticks)
      decimals = std::max(decimals, Decimals(TimeInGroup(t, precision, group)));
    if (decimals <= kMaxLabelDecimals) break;
  }
  return group;
}

TKxAxisLayout LayoutAxis(const TKxGridRect& cell, const TKxWaveView& view, const TKxTimeSettings& time,
                         TKxTimeRuler& ruler, int text_height, const TKxTextWidth& width,
                         const std::vector<TKxAxisCursor>& cursors) {
  TKxAxisLayout axis;
  ruler.SetRange(view.ViewStart(), view.ViewEnd(), cell.left, cell.right);
  if (!view.HasSpan()) return axis;
  const int h = text_height;
  const int gap = TextGap(width);
  const int upper = cell.bottom - 2 * h - 4;
  std::vector<TKxAxisText> ends;
  TKxAxisText start{TimeReadout(view.ViewStart(), time), cell.left + kEdgeLeft, upper, 0};
  start.width = width(start.text);
  ends.push_back(start);
  if (!(view.ViewStart() < view.ViewEnd())) {
    KeepApart(ends, gap, cell);
    axis.texts = ends;
    return axis;
  }
  // From here on the texts are the ends that stay, then the cursors' names.
  TKxAxisText end{TimeReadout(view.ViewEnd(), time), 0, upper, 0};
  end.width = width(end.text);
  end.x = cell.right - end.width - kEdgeRight;
  ends.push_back(end);
  KeepApart(ends, gap, cell);
  const std::vector<TKxAxisText> names = CursorNames(cursors, view, cell, upper, gap, width);
  for (const TKxAxisText& text : ends) {
    if (!Touches(text, names, gap)) axis.texts.push_back(text);
  }
  axis.texts.insert(axis.texts.end(), names.begin(), names.end());

  // The spacing grows to the widest label until the labels fit between
  // their ticks (the labels' unit and digits follow the step).
  const int lower = cell.bottom - h - 4;
  int spacing = end.width + gap;
  TTickLabels labels;
  for (int round = 0; round < kSpacingRounds; ++round) {
    ruler.MakeTicks(view.ViewStart(), view.ViewEnd(), cell.left, cell.right, spacing);
    labels = TickLabels(ruler, view, time, cell, lower, width);
    const int needed = labels.widest + gap;
    if (TickDistance(ruler, cell) >= needed) break;
    spacing = std::max(spacing + 1, needed + 1);
  }
  axis.tickTop = cell.bottom - kTickLength;
  axis.tickBottom = cell.bottom;
  axis.tickX = ruler.TickX();
  axis.labelGroup = labels.group;
  KeepApart(labels.texts, gap, cell);
  axis.texts.insert(axis.texts.end(), labels.texts.begin(), labels.texts.end());
  return axis;
}

}  // namespace Kelvox
