// Signal lists through the window, and reloading a rewritten dump without
// losing the page.
#include "tests/viewer/viewer_fixture.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// top with clk, a 4-bit count and x; changes up to `last`.
std::string Dump(bool with_x, int last) {
  // The identifiers ! for clk, " for count and # for x tie these declarations to the value lines
  // below. The declaration of x and its value depend on the same flag, so # gets a value only
  // where it is declared.
  std::string text = "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n"
                     "$var reg 4 \" count [3:0] $end\n";
  if (with_x) text += "$var wire 1 # x $end\n";
  text += "$upscope $end\n$enddefinitions $end\n#0\n0!\nb0000 \"\n";
  if (with_x) text += "1#\n";
  // clk goes to 1 at 10, 30, 50 and to 0 at 20, 40, 60; count and x keep their values from time 0.
  // With `last` at 50 the final change is 1 at time 50, and below 10 there is none after time 0.
  for (int t = 10; t <= last; t += 10) text += "#" + std::to_string(t) + "\n" + (t % 20 ? "1!" : "0!") + "\n";
  return text;
}

class SignalFilesTest : public ViewerFixture {
 protected:
  TKxWaveformModel& Model() { return window_->WaveformPage()->Model(); }
  // Gives the short names in row order, such as "clk", whereas AddRows takes full paths from the
  // root, such as "Kelvox.top.clk".
  std::vector<std::string> RowNames() {
    std::vector<std::string> names;
    for (const TKxWaveWire& row : Model().rows.Rows()) names.push_back(window_->Host().VarName(row.var));
    return names;
  }
  void AddRows(const std::vector<std::string>& full_names) {
    std::vector<TKxVar*> vars;
    for (const std::string& name : full_names) vars.push_back(window_->Host().FindVar(name));
    window_->WaveformPage()->AddSignals(vars);
  }
};

TEST_F(SignalFilesTest, SavedRowsReadBackWithTheirHeights) {
  ASSERT_TRUE(Open(WriteDump(Dump(true, 100))));
  AddRows({"Kelvox.top.x", "Kelvox.top.clk"});
  Model().grid.SetHeight(1, 40);
  // WriteDump serves only to get a unique path here. The list is a second file beside the empty
  // one, so it has to be entered in paths_ itself for TearDown to remove it.
  const std::string list = WriteDump("") + ".sig";
  paths_.push_back(list);
  ASSERT_TRUE(window_->SaveSignalList(QString::fromStdString(list)));
  EXPECT_TRUE(Console().contains(QString::fromStdString("Saved data in " + list)));

  // Without clearing, the rows and the height of 40 could simply be those still on the page.
  window_->WaveformPage()->ClearRows();
  window_->ReadSignalList(QString::fromStdString(list));
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"x", "clk"}));
  EXPECT_EQ(Model().grid.Height(1), 40);
}

TEST_F(SignalFilesTest, AListNamedWithTheDumpIsAppliedAfterTheLoad) {
  const std::string list = WriteDump("") + ".sig";
  paths_.push_back(list);
  ASSERT_TRUE(Open(WriteDump(Dump(true, 100))));
  AddRows({"Kelvox.top.count"});
  ASSERT_TRUE(window_->SaveSignalList(QString::fromStdString(list)));
  // The list is set before the load starts. Open returns only once loading has ended, and by then
  // the row must be there without a further call. The new dump has no x but still declares count.
  window_->SetPendingSignalList(QString::fromStdString(list));
  ASSERT_TRUE(Open(WriteDump(Dump(false, 50))));
  EXPECT_EQ(RowNames(), std::vector<std::string>{"count"});
}

TEST_F(SignalFilesTest, ReloadKeepsThePageAndNamesWhatIsGone) {
  const std::string path = WriteDump(Dump(true, 100));
  ASSERT_TRUE(Open(path));
  AddRows({"Kelvox.top.clk", "Kelvox.top.x", "Kelvox.top.count"});
  // The format belongs to count, which is row 2 now and row 1 once x is gone. The check after the
  // reload thus shows that settings follow the variable, not the position.
  Model().rows[2].format = kFormatDecimal;
  Model().rows[0].nameMode = kNameFull;
  Model().PlaceCursor(0, TKxUInt64(30u), -1);
  Model().view.Set(Model().view.FullStart(), Model().view.FullEnd(), TKxUInt64(20u), TKxUInt64(60u));

  // The simulator ran again: x is gone and the dump is longer.
  std::ofstream(path) << Dump(false, 400);
  // The temporary stream above is closed at the end of its statement, so the whole text is on disk
  // before the reload reads it.
  window_->ReloadVCDClick();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"clk", "count"}));
  EXPECT_EQ(Model().rows[1].format, kFormatDecimal);
  EXPECT_EQ(Model().rows[0].nameMode, kNameFull);
  EXPECT_TRUE(Console().contains("Can't find wire: Kelvox.top.x"));
  EXPECT_TRUE(Model().cursors[0].active);
  EXPECT_EQ(Model().cursors[0].time.Value(), 30u);
  // The view stays at 20 to 60 although the end of the dump moves from 100 to 400: it is kept as
  // times, not as a share of the full range.
  EXPECT_EQ(Model().view.ViewStart().Value(), 20u);
  EXPECT_EQ(Model().view.ViewEnd().Value(), 60u);
  EXPECT_GE(Model().view.FullEnd().Value(), 400u);
}

TEST_F(SignalFilesTest, AFailedReloadKeepsThePageForTheNextGoodOne) {
  const std::string path = WriteDump(Dump(true, 100));
  ASSERT_TRUE(Open(path));
  // The order is the reverse of the declarations in the dump, so the last check can tell
  // remembered rows from rows made anew.
  AddRows({"Kelvox.top.count", "Kelvox.top.clk"});
  std::ofstream(path) << "$scope module top $end\n$var wire";  // half written
  window_->ReloadVCDClick();
  // WaitLoaded only tells that loading has ended, not that it succeeded. The status panel shows
  // the failure.
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(Panel(2), " No Design");
  std::ofstream(path) << Dump(true, 200);
  window_->ReloadVCDClick();
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"count", "clk"}));
}

}  // namespace
}  // namespace KelvoxTest
