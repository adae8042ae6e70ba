// The Format submenu's model: the choices of each kind of row, the one in
// force, a choice applied to the selected rows, the fixed-point question,
// and the texts the value column and the bus boxes then show.
#include <gtest/gtest.h>

#include "kernel/text/kx_value_format.h"
#include "tests/viewer/model/scripted_asker.h"
#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/waveform/model/kx_grid_clicks.h"
#include "viewer/waveform/model/kx_row_colours.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_wave_prompts.h"
#include "viewer/waveform/model/kx_wave_walk.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class RowFormatsTest : public WaveformModelFixture {
 protected:
  void SetUp() override {
    WaveformModelFixture::SetUp();
    LoadRows(kInteractionDump, {"top.data", "top.wide", "top.temp", "top.clk", "top.bus"});
  }
  std::vector<std::string> Names(const TKxWaveWire& row) {
    std::vector<std::string> names;
    for (const TKxFormatChoice& c : FormatChoices(row)) names.push_back(c.name);
    return names;
  }
  std::string Current(const TKxWaveWire& row) {
    const std::vector<TKxFormatChoice> choices = FormatChoices(row);
    const int i = CurrentFormatChoice(row, choices);
    return i < 0 ? "" : choices[static_cast<std::size_t>(i)].name;
  }
  // The bus box texts of the row across the whole span.
  std::vector<std::string> BoxTexts(const TKxWaveWire& row) {
    model_.SyncRuler(0, 400);
    walk_.SetView(model_.ruler);
    std::vector<std::string> texts;
    for (const TKxTraceStep& step : walk_.Swept(host_, row, 1).steps)
      if (step.has_text) texts.push_back(step.text);
    return texts;
  }
  TKxWaveWalk walk_;
};

TEST_F(RowFormatsTest, ChoicesByKindWithTheOneInForce) {
  TKxWaveRows& rows = model_.rows;
  EXPECT_EQ(Names(rows[0]), (std::vector<std::string>{
                                "Binary", "Octal", "Hexadecimal", "Decimal (as declared, grouped)",
                                "Unsigned decimal", "Signed decimal", "ASCII characters", "Fixed point...",
                                "Float 16 (IEEE half)", "Float 32 (IEEE single)", "Float 64 (IEEE double)"}));
  EXPECT_EQ(Names(rows[2]), (std::vector<std::string>{"Text", "Points", "Line", "Steps"}));
  EXPECT_TRUE(Names(rows[3]).empty());
  EXPECT_EQ(Current(rows[0]), "Hexadecimal");
  EXPECT_EQ(Current(rows[2]), "Text");
  // Every choice, once in force, is the checked one; the cycle's formats too.
  for (const TKxFormatChoice& choice : FormatChoices(rows[0])) {
    rows[0].format = choice.format;
    // The fixed-point entry names the bits in force.
    EXPECT_EQ(Current(rows[0]).substr(0, 11), choice.name.substr(0, 11));
  }
  rows[0].format = FixedPointFormat(3, false);
  EXPECT_EQ(Current(rows[0]), "Fixed point (3 fraction bits, unsigned)...");
  for (int i = 0; i < 4; ++i) {
    CycleFormat(rows[2]);
    EXPECT_EQ(Current(rows[2]), (std::vector<std::string>{"Points", "Line", "Steps", "Text"})[i]);
  }
  // The row menu holds them as a checkable submenu.
  const auto format_menu = [](const TKxWaveWire& row) {
    for (const TKxMenuItem& item : RowMenu(row, false))
      if (item.text == "Format") return item;
    return TKxMenuItem{};
  };
  const TKxMenuItem menu = format_menu(rows[0]);
  ASSERT_EQ(menu.submenu.size(), 11u);
  EXPECT_TRUE(menu.submenu[7].checked);
  EXPECT_EQ(menu.submenu[7].action, TKxGridAction::AskFixedPoint);
  EXPECT_FALSE(format_menu(rows[3]).enabled);
}

TEST_F(RowFormatsTest, AChoiceGoesToTheSelectedRowsOfItsKind) {
  TKxWaveRows& rows = model_.rows;
  Select({1, 2, 3});
  const int is_signed = FormatChoices(rows[0])[5].format;
  // Opened on data (not selected itself): data and wide; not the real, the
  // bit or the unselected bus.
  EXPECT_EQ(ApplyFormat(rows, rows[0], is_signed), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(rows[4].format, kFormatHex);
  EXPECT_EQ(rows[2].format, kFormatReal);
  model_.PlaceCursor(0, Time(40), -1);
  model_.PlaceCursor(1, Time(25), -1);
  EXPECT_EQ(rows[0].cursorText[0], "'d-1");
  EXPECT_EQ(rows[1].cursorText[1], "'d-2147483643");
  EXPECT_EQ(BoxTexts(rows[0]), (std::vector<std::string>{"5", "-96", "5", "-1"}));
  // Q4.4: 0xa0 is 10 unsigned, -6 signed; the value column without prefix.
  ApplyFormat(rows, rows[0], FixedPointFormat(4, false));
  EXPECT_EQ(BoxTexts(rows[0]), (std::vector<std::string>{"0.3125", "10", "0.3125", "15.9375"}));
  ApplyFormat(rows, rows[0], FixedPointFormat(4, true));
  EXPECT_EQ(BoxTexts(rows[0]), (std::vector<std::string>{"0.3125", "-6", "0.3125", "-0.0625"}));
  model_.rows.UpdateCursorTexts(host_, rows[0], model_.cursors);
  EXPECT_EQ(rows[0].cursorText[0], "-0.0625");
  EXPECT_EQ(rows[1].format, FixedPointFormat(4, true));
  // The nibble with x and z digits.
  rows[4].selected = true;
  ApplyFormat(rows, rows[4], FormatChoices(rows[4])[4].format);
  EXPECT_EQ(BoxTexts(rows[4]), (std::vector<std::string>{"0", "X", "4"}));
  // A real row takes a style, and only real rows do.
  EXPECT_EQ(ApplyFormat(rows, rows[2], kFormatBinary), (std::vector<std::size_t>{2}));
}

TEST_F(RowFormatsTest, TheFixedPointQuestion) {
  TScriptedAsker asker;
  TKxWaveWire& row = model_.rows[0];
  int format = 0;
  EXPECT_FALSE(AskFixedPointFormat(asker, row, format));
  ASSERT_EQ(asker.fixed_asked.size(), 1u);
  EXPECT_EQ(asker.fixed_asked[0].fraction_bits, 8);
  EXPECT_TRUE(asker.fixed_asked[0].is_signed);
  asker.fixed_points = {{12, false}, {500, true}};
  ASSERT_TRUE(AskFixedPointFormat(asker, row, format));
  EXPECT_EQ(format, FixedPointFormat(12, false));
  // The dialog starts from the row's own; too many bits are the most there are.
  row.format = format;
  ASSERT_TRUE(AskFixedPointFormat(asker, row, format));
  EXPECT_EQ(asker.fixed_asked[2].fraction_bits, 12);
  EXPECT_FALSE(asker.fixed_asked[2].is_signed);
  EXPECT_EQ(format, FixedPointFormat(static_cast<int>(kMaxFractionBits), true));
}

TEST_F(RowFormatsTest, ColoursForTheSelectedRows) {
  TKxWaveRows& rows = model_.rows;
  const std::vector<TKxNamedColour>& colours = RowColours();
  ASSERT_EQ(colours[0].name, "Default");
  EXPECT_EQ(CurrentRowColour(rows[0]), 0);
  Select({2, 3});
  EXPECT_EQ(ApplyColour(rows, rows[0], colours[1].colour), (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_EQ(CurrentRowColour(rows[3]), 1);
  EXPECT_EQ(rows[1].colour, -1);
  rows[0].colour = 0x123456;  // from the dialog
  EXPECT_EQ(CurrentRowColour(rows[0]), -1);
  // The menu checks the named colour in force, or "Other...".
  const auto colour_menu = [](const TKxWaveWire& row) {
    for (const TKxMenuItem& item : RowMenu(row, false))
      if (item.text == "Colour") return item.submenu;
    return std::vector<TKxMenuItem>{};
  };
  const std::vector<TKxMenuItem> red = colour_menu(rows[3]);
  ASSERT_EQ(red.size(), colours.size() + 1);
  EXPECT_TRUE(red[1].checked);
  EXPECT_EQ(red[1].value, colours[1].colour);
  EXPECT_TRUE(colour_menu(rows[0]).back().checked);
  EXPECT_EQ(colour_menu(rows[0]).back().action, TKxGridAction::AskColour);
}

TEST_F(RowFormatsTest, AnalogVectorsAndTheirRanges) {
  TKxWaveRows& rows = model_.rows;
  Select({1, 2});
  // Vectors only; the whole dump's range read once the style is set.
  EXPECT_EQ(ApplyAnalog(rows, rows[0], kAnalogLines), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(rows[2].analog, kAnalogOff);
  EXPECT_EQ(DrawingOf(rows[0]), TKxRowDrawing::kAnalog);
  EXPECT_EQ(DrawingOf(rows[4]), TKxRowDrawing::kBus);
  model_.UpdateNumberRanges();
  EXPECT_EQ(rows[0].numberFormat, rows[0].format);
  EXPECT_EQ(rows[0].numberMin, 5);
  EXPECT_EQ(rows[0].numberMax, 255);
  EXPECT_EQ(rows[1].numberMax, 2147483653.0);  // 0x80000005
  // In signed decimal the range is read anew: 0xff is -1, 0xa0 -96.
  ApplyFormat(rows, rows[0], FormatChoices(rows[0])[5].format);
  model_.UpdateNumberRanges();
  EXPECT_EQ(rows[0].numberMin, -96);
  EXPECT_EQ(rows[0].numberMax, 5);
  // The swept trace: numbers, x as no value, and the view's range.
  rows[4].selected = true;
  ApplyAnalog(rows, rows[4], kAnalogSteps);
  model_.SyncRuler(0, 400);
  walk_.SetView(model_.ruler);
  const TKxRowTrace& trace = walk_.Swept(host_, rows[4], 1);
  std::vector<double> numbers;  // -1: no number (x)
  for (const TKxTraceStep& step : trace.steps) numbers.push_back(step.no_value ? -1 : step.real);
  EXPECT_EQ(numbers, (std::vector<double>{0, -1, 4}));
  double low = 0, high = 0;
  ASSERT_TRUE(TraceRange(trace, low, high));
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 4);
  // The menu: the style and the scaling checked, for vectors only.
  const auto analog_menu = [](const TKxWaveWire& row) {
    for (const TKxMenuItem& item : RowMenu(row, false))
      if (item.text == "Analog") return item;
    return TKxMenuItem{};
  };
  const TKxMenuItem menu = analog_menu(rows[4]);
  ASSERT_EQ(menu.submenu.size(), 6u);
  EXPECT_TRUE(menu.submenu[1].checked);
  EXPECT_TRUE(menu.submenu[4].checked);
  EXPECT_EQ(ApplyAnalogScale(rows, rows[4], true), (std::vector<std::size_t>{1, 4}));
  EXPECT_TRUE(analog_menu(rows[4]).submenu[5].checked);
  EXPECT_FALSE(analog_menu(rows[2]).enabled);
}

TEST_F(RowFormatsTest, FormatsByShortName) {
  const TKxWaveWire& data = model_.rows[0];
  const TKxWaveWire& temp = model_.rows[2];
  const struct {
    const TKxWaveWire* row;
    const char* name;
    int format;  // -1: refused
  } cases[] = {
      {&data, "hex", kFormatHex},
      {&data, "signed", FormatChoices(data)[5].format},
      {&data, "float64", FormatChoices(data)[10].format},
      {&data, "fixed0", FixedPointFormat(0, false)},
      {&data, "sfixed127", FixedPointFormat(127, true)},
      {&data, "sfixed128", -1},
      {&data, "fixed", -1},
      {&data, "fixed-1", -1},
      {&data, "steps", -1},
      {&temp, "steps", kFormatOctal},
      {&temp, "hex", -1},
      {&model_.rows[3], "binary", -1},
  };
  for (const auto& c : cases) {
    int format = -1;
    const bool known = FormatNamed(*c.row, c.name, format);
    EXPECT_EQ(known, c.format != -1) << c.name;
    if (known) {
      EXPECT_EQ(format, c.format) << c.name;
    }
  }
}

}  // namespace
}  // namespace KelvoxTest
