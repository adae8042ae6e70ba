/*
 * Builds each question from the row, cursor or file at hand, puts it through the asker and has the
 * answer checked by the host, the row list or a parser. Where an answer can be refused, the
 * function usually loops until one is accepted or the box is cancelled; AskDigits gives up after
 * one unreadable text. Results such as the format, the path and the time are worked out in locals
 * and handed over on success, so a cancelled box leaves the caller's values as they were.
 */
#include "viewer/waveform/model/kx_wave_prompts.h"

#include <algorithm>
#include <charconv>

#include "kernel/text/kx_value_format.h"
#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_translate_file.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_go_time.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_value_query.h"
#include "viewer/waveform/model/kx_wave_rows.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

namespace {

constexpr int kMsbCode = 0x202;
constexpr int kLsbCode = 0x204;
// The kernel reads a range text of at most this many characters.
constexpr std::size_t kRangeTextMax = 511;
constexpr int kDigitsMax = 15;

// Makes the "(7,0)" form that the range and bit boxes start with.
std::string Pair(int a, int b) { return "(" + std::to_string(a) + "," + std::to_string(b) + ")"; }

// The text as a whole int, blanks around it allowed.
bool ReadInt(const std::string& text, int& value) {
  // std::from_chars takes neither leading blanks nor a plus sign, so both are stepped over here.
  // The stop == last test refuses leftovers: "12 3" stops after 12 and fails.
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return false;
  const std::size_t end = text.find_last_not_of(" \t") + 1;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  if (*first == '+') ++first;
  const auto [stop, error] = std::from_chars(first, last, value);
  return error == std::errc() && stop == last;
}

}  // namespace

bool AskArrayRanges(TKxAsker& asker, TKxViewerHost& host, const TKxWaveWire& row) {
  TKxPrompt prompt{"Array Display Ranges", "Define ranges, e.g. (5,2); (0x10,0xff)", ""};
  // The pairs are joined without a separator: ranges 7..0 and 3..0 start the box with
  // "(7,0)(3,0)".
  for (const auto& [left, right] : row.ranges) prompt.text += Pair(left, right);
  std::string answer;
  while (asker.Ask(prompt, answer)) {
    if (answer.size() > kRangeTextMax) answer.resize(kRangeTextMax);
    // SetArrayRanges answers true for a text it refuses, so false is what ends the loop. The next
    // round starts again from the row's ranges, not from the refused text.
    if (!host.SetArrayRanges(row.var, answer)) return true;
    prompt.prompt = "Define ranges (e.g. (5,2); (0x10,0xff)";
  }
  return false;
}

bool AskFixedPointFormat(TKxAsker& asker, const TKxWaveWire& row, int& format) {
  TKxFixedPoint choice;
  FixedPointOf(row.format, choice.fraction_bits, choice.is_signed);
  if (!asker.AskFixedPoint(choice)) return false;
  // The dialog's count is forced into range before the format is built from it: -3 becomes 0.
  format = FixedPointFormat(std::clamp(choice.fraction_bits, 0, static_cast<int>(kMaxFractionBits)),
                            choice.is_signed);
  return true;
}

bool AskTranslateFile(TKxAsker& asker, std::string& path, std::shared_ptr<const TKxValueNames>& names) {
  // Works on a copy, so cancelling keeps the caller's path, while the next dialog after an
  // unreadable file starts at that file.
  std::string chosen = path;
  while (asker.AskOpenFile("Translate File", "Translate files (*.txt *.trn *.map);;All Files (*)", chosen)) {
    TKxTranslateRead read = ReadTranslateFile(chosen);
    if (!read.names) {
      asker.Tell(read.error);
      continue;
    }
    // Skipped lines do not refuse the file; they are told and the names are still used. When fewer
    // problems are listed than lines were skipped, "..." ends the message.
    if (read.skipped > 0) {
      std::string told = "Skipped " + std::to_string(read.skipped) + " line(s) of " + chosen + ":";
      for (const std::string& problem : read.problems) told += "\n" + problem;
      if (read.skipped > read.problems.size()) told += "\n...";
      asker.Tell(told);
    }
    path = chosen;
    names = std::move(read.names);
    return true;
  }
  return false;
}

bool AskBitRows(TKxAsker& asker, TKxViewerHost& host, TKxWaveRows& rows, std::size_t index,
                const TKxCursors& cursors) {
  // Checked first because operator[] of the rows does no bounds check.
  if (index >= rows.Count()) return false;
  TKxVar* variable = rows[index].var;
  const TKxPrompt prompt{kWaveformCaption, "Enter bits and/or bit ranges, e.g. '(2,0),31' for bits 0,1,2,31",
                         Pair(host.VarValue(variable, kMsbCode), host.VarValue(variable, kLsbCode))};
  std::string answer;
  while (asker.Ask(prompt, answer)) {
    // AddBitRows inserts nothing when it answers false, so each retry meets an unchanged list.
    // Position index + 1 puts the bits directly under their vector.
    if (rows.AddBitRows(host, answer, variable, index + 1, cursors)) return true;
    asker.Tell("Can't parse bits:" + answer);
  }
  return false;
}

bool AskDigits(TKxAsker& asker, TKxWaveWire& row) {
  const TKxPrompt prompt{kWaveformCaption, "Specify number of significant digits [-1,15]); -1 for all",
                         std::to_string(row.digits)};
  std::string answer;
  if (!asker.Ask(prompt, answer)) return false;
  int digits = 0;
  if (!ReadInt(answer, digits)) {
    asker.Tell("'" + answer + "' is not a valid integer value");
    return false;
  }
  const int before = row.digits;
  // Whatever lies outside 0 to 15 becomes -1, so 20 and -7 both ask for all digits. The comparison
  // below uses this stored value: 20 typed on a row already at -1 counts as no change.
  row.digits = digits >= 0 && digits <= kDigitsMax ? digits : -1;
  return row.digits != before;
}

bool AskGoTime(TKxAsker& asker, int c, const TKxTimeSettings& time, const TKxWaveView& view,
               uint64_t& steps) {
  const TKxPrompt prompt{"Move Cursor (C" + std::to_string(c) + ")", "Simulation time", GoStartText(time)};
  std::string answer;
  while (asker.Ask(prompt, answer)) {
    uint64_t t = 0;
    // Both ends of the recorded span are accepted. The time stays in t until it passes, so a
    // refused one never reaches steps.
    if (ParseGoTime(answer, time, t) && view.FullStart() <= t && t <= view.FullEnd()) {
      steps = t;
      return true;
    }
    asker.Tell("Value out of range: " + answer + " (the dump runs from " +
               TimeReadout(view.FullStart(), time) + " to " + TimeReadout(view.FullEnd(), time) + ")");
  }
  return false;
}

bool AskFindValue(TKxAsker& asker, TKxViewerHost& host, const TKxWaveWire& row, const std::string& last_text,
                  TKxValueQuery& query) {
  TKxPrompt prompt{"Find Value",
                   "Value of " + row.nameText + " (" + QueryRadixName(row) + "; x and z digits allowed)",
                   last_text};
  std::string answer;
  while (asker.Ask(prompt, answer)) {
    if (MakeValueQuery(host, row, answer, query)) return true;
    asker.Tell("Can't parse value:" + answer);
    // The box shows what was typed, to be corrected.
    prompt.text = answer;
  }
  return false;
}

}  // namespace Kelvox
