// libFuzzer target for the configuration reader: every input is a
// configuration file, read on top of a configuration unlike the defaults.
//
// Each input is read three ways: as it is; behind a good header; and
// behind the header and good lines 5 to 9, so that mutations reach the
// colour lines. After each read:
// - the parts the read reports taken are the only ones that changed, and
//   the status, the relayout and the messages agree with them;
// - no message quotes more than a readable piece of a line;
// - what was read is saved and read again, which must give it back whole
//   (font names as a line can hold them) and the same text once more.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "viewer/model/kx_config_file.h"
#include "viewer/model/kx_file_header.h"

namespace {

using Kelvox::TKxConfigRead;
using Kelvox::TKxConfigStatus;
using Kelvox::TKxConfiguration;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

const TKxConfiguration& Current() {
  static const TKxConfiguration current = [] {
    TKxConfiguration c;
    c.window = {1, 2, 3, 4, 5};
    c.window_font = {2, 3, 4, 1, 5, "Current Window Font"};
    c.waveform_font = {6, 7, 8, 2, 9, "Current Waveform Font"};
    c.colours.unknown = 0x123456;
    c.colours.console_background = -1;
    c.colours.lock_row_sizes = true;
    return c;
  }();
  return current;
}

const char* const kGoodWindowAndFonts =
    "640 480 100 90 80\n"
    "0 0 -12 2 9\n"
    "DejaVu Sans Mono\n"
    "1 255 13 1 0\n"
    "DejaVu Sans\n";

TKxConfigRead Read(const std::string& text, const TKxConfiguration& current) {
  std::istringstream in(text);
  return Kelvox::ReadConfiguration(in, "c.cfg", current);
}

bool Colours(const TKxConfiguration& a, const TKxConfiguration& b) {
  TKxConfiguration x = a;
  x.window = b.window;
  x.window_font = b.window_font;
  x.waveform_font = b.waveform_font;
  return Kelvox::SameInFile(x, b);
}

void CheckParts(const TKxConfigRead& read) {
  const TKxConfiguration& c = read.configuration;
  const TKxConfiguration& was = Current();
  Check(read.window_size || c.window == was.window);
  Check(read.window_font || c.window_font == was.window_font);
  Check(read.waveform_font || c.waveform_font == was.waveform_font);
  Check(read.relayout || Colours(c, was));
  Check(!read.window_font || read.window_size);
  Check(!read.waveform_font || read.window_font);
  Check(read.relayout == read.waveform_font);
  const bool complete = read.status == TKxConfigStatus::kLoaded;
  Check(read.relayout == (complete || read.status == TKxConfigStatus::kBadColours));
  Check(read.window_size == (read.relayout || read.status == TKxConfigStatus::kBadFont));
  Check(read.status != TKxConfigStatus::kCannotOpen);
  Check(read.messages.size() == (complete ? 1u : 2u));
  Check(read.messages[0] == "Configuration loaded from c.cfg");
  for (const std::string& m : read.messages) Check(m.size() <= 40 + Kelvox::kQuotedLineLimit + 32);
}

// Saved and read again: the same configuration, and the same text.
void CheckRoundTrip(const TKxConfigRead& read) {
  TKxConfiguration storable = read.configuration;
  storable.window_font.name = Kelvox::StorableFontName(storable.window_font.name);
  storable.waveform_font.name = Kelvox::StorableFontName(storable.waveform_font.name);
  const std::string text = Kelvox::ConfigurationText(read.configuration);
  const TKxConfigRead again = Read(text, TKxConfiguration{});
  Check(again.status == TKxConfigStatus::kLoaded);
  Check(Kelvox::SameInFile(again.configuration, storable));
  Check(Kelvox::ConfigurationText(again.configuration) == text);
}

void ReadAndCheck(const std::string& text) {
  const TKxConfigRead read = Read(text, Current());
  CheckParts(read);
  CheckRoundTrip(read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  ReadAndCheck(input);
  ReadAndCheck(Kelvox::FileHeader() + input);
  ReadAndCheck(Kelvox::FileHeader() + kGoodWindowAndFonts + input);
  return 0;
}
