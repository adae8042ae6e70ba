// The waveform page and views: a page saved as a view and put back on a
// fresh page of the same dump is the same page; a view names what the dump
// cannot show once each and the rest still shows; times follow the dump's
// precision.
#include <fstream>

#include "kernel/text/kx_value_format.h"
#include "tests/viewer/model/temp_folder.h"
#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/model/kx_translate_file.h"
#include "viewer/model/kx_value_names.h"
#include "viewer/model/kx_view_file.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_view_apply.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class ViewApplyTest : public WaveformModelFixture {
 protected:
  // A page with a row of every kind and every setting changed.
  void MakePage() {
    LoadRows(kInteractionDump, {"top.clk", "top.data", "top.temp", "top.wide"});
    ASSERT_TRUE(model_.rows.AddBitRows(host_, "3", Var("top.data"), 2, model_.cursors));
    TKxWaveWire& data = model_.rows[1];
    data.format = kFormatDecimal;
    data.nameMode = kNameFullRange;
    data.typeMode = 1;
    TKxWaveWire& temp = model_.rows[3];
    temp.format = 387;  // drawn in steps
    temp.digits = 3;
    // A vector in fixed point as a line, scaled over the view, in a colour
    // of its own; the other with names from a translate file.
    TKxWaveWire& wide = model_.rows[4];
    wide.format = static_cast<int>(WithNumberKind(0x284, kNumberSignedFixed, 16));
    wide.analog = kAnalogLines;
    wide.analogView = true;
    wide.colour = 0x123456;
    std::ofstream(folder_.Path("names.txt")) << "05 five\n";
    TKxTranslateRead names = ReadTranslateFile(folder_.Path("names.txt"));
    ASSERT_TRUE(names.names);
    data.names = names.names;
    model_.rows[0].nameMode = kNameFull;
    data.colour = 0x00336699;
    model_.view.ZoomTo(Time(12), Time(33));
    model_.cursors.Place(1, Time(15));
    model_.cursors.Place(3, Time(40));
    model_.cursors.SetValueCursor(3);
    model_.plainCursor = 2;
    model_.markers.Add("launch", Time(25));
    model_.markers.Add(Time(5));
    model_.grid.Layout(model_.rows.Count(), 800, 600, 14);
    model_.grid.SetHeight(2, 55);
  }

  // The page's rows as their settings.
  struct Settings {
    std::string name;
    uint32_t flags;
    int format, nameMode, typeMode, digits, bitIndex, colour, analog;
    bool analogView;
    std::string names;  // where the value names came from
    bool operator==(const Settings&) const = default;
  };
  std::vector<Settings> RowSettings() {
    std::vector<Settings> out;
    for (const TKxWaveWire& r : model_.rows.Rows())
      out.push_back({host_.VarName(r.var), r.flags, r.format, r.nameMode, r.typeMode, r.digits, r.bitIndex,
                     r.colour, r.analog, r.analogView, r.names ? r.names->source : ""});
    return out;
  }
  TempFolder folder_;
};

TEST_F(ViewApplyTest, PageComesBackWhole) {
  MakePage();
  const TKxView view = ViewOfPage(model_);
  const std::vector<Settings> rows = RowSettings();
  // Through the file's text too.
  std::istringstream in(ViewText(view));
  const TKxViewRead read = ReadView(in, "v.kvw");
  ASSERT_EQ(read.view, view);

  model_.ResetView();
  model_.RefreshAfterRun();
  EXPECT_TRUE(ApplyView(model_, read.view).empty());
  EXPECT_EQ(RowSettings(), rows);
  EXPECT_EQ(model_.view.ViewStart(), Time(12));
  EXPECT_EQ(model_.view.ViewEnd(), Time(33));
  EXPECT_FALSE(model_.cursors[0].active);
  EXPECT_EQ(model_.cursors[1].time, Time(15));
  EXPECT_EQ(model_.cursors[3].time, Time(40));
  EXPECT_EQ(model_.cursors.ValueCursor(), 3);
  EXPECT_EQ(model_.plainCursor, 2);
  ASSERT_EQ(model_.markers.Count(), 2u);
  EXPECT_EQ(model_.markers[0].name, "A");
  EXPECT_EQ(model_.markers[1].time, Time(25));
  EXPECT_EQ(model_.rows[1].cursorText[3], "'d255");  // the texts follow the cursors
  // The analog vector's range was read for its format.
  EXPECT_EQ(model_.rows[4].numberFormat, model_.rows[4].format);
  model_.grid.Layout(model_.rows.Count(), 800, 600, 14);
  EXPECT_EQ(model_.grid.Height(2), 55);
  EXPECT_EQ(model_.grid.Height(1), model_.grid.DefaultRowHeight());
  // The real row's drawing style is named for the other formats.
  EXPECT_EQ(view.rows[3].analog, TKxAnalogStyle::kStep);
}

TEST_F(ViewApplyTest, WhatTheDumpCannotShowIsNamedOnce) {
  LoadRows(kInteractionDump, {});
  TKxView view;
  auto signal = [](const char* name, std::optional<int> bit = std::nullopt) {
    TKxViewRow row;
    row.name = name;
    row.bit = bit;
    return row;
  };
  TKxViewRow comment;
  comment.kind = TKxViewRowKind::kComment;
  comment.name = "note";
  view.rows = {signal("Kelvox.top.gone"), signal("Kelvox.top.clk"), signal("Kelvox.top.gone"),
               signal("Kelvox.top.data", 8), signal("Kelvox.top.clk", 0), comment, signal("Kelvox.top.bus")};
  view.rows[1].format = kFormatHex;   // a scalar has binary only
  view.rows[1].nameMode = kNameShortRange;  // and no range to show
  view.rows[6].format = 7777;
  view.markers = {{"A", 3}};
  const std::vector<std::string> messages = ApplyView(model_, view);
  EXPECT_EQ(messages, (std::vector<std::string>{"Can't find wire: Kelvox.top.gone",
                                                "Can't show bit 8 of Kelvox.top.data",
                                                "Can't show bit 0 of Kelvox.top.clk",
                                                "Unknown format 7777 of Kelvox.top.bus"}));
  ASSERT_EQ(model_.rows.Count(), 3u);
  EXPECT_TRUE(model_.rows[1].IsComment());
  EXPECT_EQ(model_.rows[1].nameText, "note");
  EXPECT_EQ(host_.VarName(model_.rows[0].var), "clk");
  EXPECT_EQ(host_.VarName(model_.rows[2].var), "bus");
  EXPECT_EQ(model_.rows[0].format, kFormatBinary);
  EXPECT_EQ(model_.rows[0].nameMode, kNameShort);
  EXPECT_EQ(model_.rows[2].format, kFormatHex);
  ASSERT_EQ(model_.markers.Count(), 1u);
  EXPECT_EQ(model_.markers[0].name, "A");
}

TEST_F(ViewApplyTest, TimesFollowThePrecisionAndTheSpan) {
  LoadRows(kInteractionDump, {"top.clk"});  // 1 ns steps, recorded 0..41
  TKxView view;
  view.rows = {TKxViewRow{}};
  view.rows[0].name = "Kelvox.top.clk";
  view.timeExponent = -12;  // picoseconds
  view.range = std::make_pair(uint64_t{10500}, uint64_t{900000});
  view.cursors[0] = 20999;
  view.cursors[2] = 18446744073709551615u;
  EXPECT_TRUE(ApplyView(model_, view).empty());
  EXPECT_EQ(model_.view.ViewStart(), Time(10));
  EXPECT_EQ(model_.view.ViewEnd(), model_.view.FullEnd());
  EXPECT_EQ(model_.cursors[0].time, Time(20));
  EXPECT_EQ(model_.cursors[2].time, model_.view.FullEnd());
  EXPECT_EQ(model_.cursors.ValueCursor(), -1);

  struct Case {
    uint64_t t;
    int from, to;
    uint64_t steps;
  } cases[] = {{1500, -12, -9, 1}, {3, -6, -9, 3000}, {7, -9, -9, 7}, {18446744073709551615u, -9, -15, 18446744073709551615u},
               {1844674407370955162u, -8, -9, 18446744073709551615u}, {5, -18, 18, 0}};
  for (const Case& c : cases) EXPECT_EQ(ScaleTime(c.t, c.from, c.to), c.steps) << c.t << " " << c.from << " " << c.to;
}

}  // namespace
}  // namespace KelvoxTest
