// The questions the waveform page asks: array display ranges, the bits to
// split off a vector, the significant digits of a real, the time "Go"
// moves a cursor to, and the value to find. Each asks through a TKxAsker,
// which the page fills with the platform's input and message boxes (and a
// test with its answers), and asks again after a text it cannot use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Kelvox {

class TKxCursors;
class TKxValueNames;
class TKxViewerHost;
class TKxWaveRows;
class TKxWaveView;
struct TKxTimeSettings;
struct TKxValueQuery;
struct TKxWaveWire;

// The caption of the page's own boxes.
inline constexpr const char* kWaveformCaption = "Kelvox Waveform Viewer";

// A fixed-point format as its dialog shows it.
struct TKxFixedPoint {
  int fraction_bits = 8;
  bool is_signed = true;
};

struct TKxPrompt {
  std::string caption;
  std::string prompt;
  std::string text;  // what the box starts with
};

class TKxAsker {
 public:
  virtual ~TKxAsker() = default;
  // A single-line input box; false when it was cancelled, else the text.
  virtual bool Ask(const TKxPrompt& prompt, std::string& answer) = 0;
  // A message with OK.
  virtual void Tell(const std::string& message) = 0;
  // A question with OK and Cancel; true for OK.
  virtual bool Confirm(const std::string& question) = 0;
  // The fixed-point dialog (fraction bits 0 to 127, signed or not),
  // starting from `choice`; false when it was cancelled.
  virtual bool AskFixedPoint(TKxFixedPoint& choice) = 0;
  // A file to open, starting at `path`; false when it was cancelled.
  virtual bool AskOpenFile(const std::string& caption, const std::string& filter, std::string& path) = 0;
  // A colour (0x00BBGGRR), starting from `colour`; false when cancelled.
  virtual bool AskColour(uint32_t& colour) = 0;
};

// "Array Display Ranges": true once the kernel took a text.
bool AskArrayRanges(TKxAsker& asker, TKxViewerHost& host, const TKxWaveWire& row);
// The bits of the vector at list position `index` as bit rows under it;
// true once they were added.
bool AskBitRows(TKxAsker& asker, TKxViewerHost& host, TKxWaveRows& rows, std::size_t index,
                const TKxCursors& cursors);
// The real row's significant digits; true when they changed.
bool AskDigits(TKxAsker& asker, TKxWaveWire& row);
// The fixed-point format for the row: its own fraction bits and sign when
// it is shown in fixed point; true with the format chosen.
bool AskFixedPointFormat(TKxAsker& asker, const TKxWaveWire& row, int& format);
// A translate file for the rows, starting in the folder of `path` (the
// last one chosen, which becomes the one chosen now); a file that cannot be
// read is said and asked again, lines it skipped are told. True with its
// names.
bool AskTranslateFile(TKxAsker& asker, std::string& path, std::shared_ptr<const TKxValueNames>& names);
// The time for cursor c, within the recorded span; true with it in steps.
bool AskGoTime(TKxAsker& asker, int c, const TKxTimeSettings& time, const TKxWaveView& view, uint64_t& steps);
// The value to find in the row, starting with `last_text`; true with the
// query made of it.
bool AskFindValue(TKxAsker& asker, TKxViewerHost& host, const TKxWaveWire& row, const std::string& last_text,
                  TKxValueQuery& query);

}  // namespace Kelvox
