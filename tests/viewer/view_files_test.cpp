// Views through the window: a saved view brings the page back, a view or
// a GTKWave save file opened without a dump opens the dump it names, and
// each dump's last view comes back when it is opened again.
#include <QAction>
#include <QMenu>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Runs the window's save and open calls on files in the temporary folder and compares the waveform
// page before and after. MakePage and ExpectPage are a pair: one sets rows, a format, a range and
// a cursor, the other checks the same values, so a change to one needs the same change in the
// other. Between them a test clears the rows, restarts the viewer or opens another dump. Files a
// test writes itself go into the fixture's paths_, which TearDown deletes.
const char* kDump = "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n"
                    "$var reg 4 \" count [3:0] $end\n$upscope $end\n$enddefinitions $end\n"
                    "#0\n0!\nb0000 \"\n#10\n1!\nb0011 \"\n#20\n0!\n#30\n1!\nb1111 \"\n#40\n0!\n";

class ViewFilesTest : public ViewerFixture {
 protected:
  // Asks window_ on each call instead of keeping a reference, because one test stops the viewer
  // and starts another.
  TKxWaveformModel& Model() { return window_->WaveformPage()->Model(); }
  // Names come from the host without their scope, so Kelvox.top.count reads as "count", and a row
  // for one bit of it reads the same.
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
  // A page with settings a fresh one lacks.
  void MakePage() {
    // The reverse of the order in the dump, so a page rebuilt in declaration order would fail
    // ExpectPage.
    AddRows({"Kelvox.top.count", "Kelvox.top.clk"});
    Model().rows[0].format = kFormatDecimal;
    // The dump runs from 0 to 40; 10 to 30 differs from the full range at both ends.
    Model().view.Set(Model().view.FullStart(), Model().view.FullEnd(), TKxUInt64(10u), TKxUInt64(30u));
    Model().PlaceCursor(2, TKxUInt64(20u), -1);
  }
  void ExpectPage() {
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"count", "clk"}));
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(Model().rows.Count(), 2u);
    EXPECT_EQ(Model().rows[0].format, kFormatDecimal);
    EXPECT_EQ(Model().view.ViewStart(), TKxUInt64(10u));
    EXPECT_EQ(Model().view.ViewEnd(), TKxUInt64(30u));
    EXPECT_TRUE(Model().cursors[2].active);
    EXPECT_EQ(Model().cursors[2].time, TKxUInt64(20u));
  }
  static std::string ReadFile(const std::string& path) {
    // A file that can't be opened gives an empty string, so a search in it finds nothing.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ViewFilesTest, SavedViewOpensAgainAndCtrlSSavesIt) {
  const std::string dump = WriteDump(kDump);
  ASSERT_TRUE(Open(dump));
  MakePage();
  const std::string view = dump + ".kvw";
  // Listed before the save, so the file is removed even if the ASSERT below ends the test.
  paths_.push_back(view);
  ASSERT_TRUE(window_->SaveView(QString::fromStdString(view)));
  // The dump lies beside the view: named by its file name alone.
  EXPECT_NE(ReadFile(view).find("dump \"" + dump.substr(dump.rfind('/') + 1) + "\""), std::string::npos);

  window_->WaveformPage()->ClearRows();
  window_->OpenViewFile(QString::fromStdString(view));
  ExpectPage();
  EXPECT_TRUE(Console().contains(QString::fromStdString("Loaded view from " + view)));

  bool ctrl_s = false;
  for (QAction* action : window_->findChildren<QAction*>())
    ctrl_s |= action->text() == "Save View..." && action->shortcut() == QKeySequence::Save;
  EXPECT_TRUE(ctrl_s);
}

TEST_F(ViewFilesTest, ViewWithoutADumpOpensTheDumpItNames) {
  const std::string dump = WriteDump(kDump);
  ASSERT_TRUE(Open(dump));
  MakePage();
  const std::string view = dump + ".kvw";
  paths_.push_back(view);
  ASSERT_TRUE(window_->SaveView(QString::fromStdString(view)));
  StopViewer();
  window_ = StartViewer();
  // SetUp did this for the first window only; the new one needs it again.
  window_->SaveViewOnExitAction()->setChecked(false);

  window_->OpenViewFile(QString::fromStdString(view));
  // The view needs its dump loaded first, so the page is checked only once loading has ended.
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(window_->CurrentDump().toStdString(), dump);
  ExpectPage();
}

TEST_F(ViewFilesTest, GtkwaveSaveFileAloneOpensItsDump) {
  const std::string dump = WriteDump(kDump);
  const std::string save = dump + ".gtkw";
  paths_.push_back(save);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // window reads it. In count[3:0] the (3) counts from the left: 3, 2, 1, 0, hence bitIndex 0
  // below.
  std::ofstream(save) << "[*]\n[dumpfile] \"" << dump << "\"\n[timestart] 10\n*-1.0 15 -1\n@22\ntop.count[3:0]\n"
                      << "@28\n(3)top.count[3:0]\ntop.gone\n";
  window_->OpenViewFile(QString::fromStdString(save));
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"count", "count"}));
  EXPECT_TRUE(Model().rows[1].IsBit());
  EXPECT_EQ(Model().rows[1].bitIndex, 0);
  EXPECT_EQ(Model().rows[0].format, kFormatHex);
  EXPECT_EQ(Model().cursors[0].time, TKxUInt64(15u));
  EXPECT_EQ(Model().view.ViewStart(), TKxUInt64(10u));
  EXPECT_TRUE(Console().contains("Can't find wire: top.gone"));

  // Saved as GTKWave's and read back, the same rows.
  const std::string again = dump + "2.gtkw";
  paths_.push_back(again);
  ASSERT_TRUE(window_->SaveView(QString::fromStdString(again)));
  window_->WaveformPage()->ClearRows();
  window_->OpenViewFile(QString::fromStdString(again));
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"count", "count"}));
}

TEST_F(ViewFilesTest, EachDumpsLastViewComesBack) {
  window_->SaveViewOnExitAction()->setChecked(true);
  // Same text under two paths, so a view kept by content would wrongly show up in b.
  const std::string a = WriteDump(kDump), b = WriteDump(kDump);
  ASSERT_TRUE(Open(a));
  MakePage();
  ASSERT_TRUE(Open(b));  // leaving a keeps its view
  EXPECT_TRUE(Model().rows.Empty());
  ASSERT_TRUE(Open(a));
  ExpectPage();
  // Turned off, a dump opens on an empty page.
  window_->SaveViewOnExitAction()->setChecked(false);
  ASSERT_TRUE(Open(b));
  // A view of a was brought back above; the empty page shows that it is no longer applied.
  ASSERT_TRUE(Open(a));
  EXPECT_TRUE(Model().rows.Empty());
}

TEST_F(ViewFilesTest, OpenSignalFileTellsTheKindByContent) {
  const std::string dump = WriteDump(kDump);
  ASSERT_TRUE(Open(dump));
  AddRows({"Kelvox.top.clk"});
  // A signal list under another name is still read as one.
  const std::string list = dump + ".txt";
  paths_.push_back(list);
  ASSERT_TRUE(window_->SaveSignalList(QString::fromStdString(list)));
  window_->WaveformPage()->ClearRows();
  window_->OpenViewFile(QString::fromStdString(list));
  EXPECT_EQ(RowNames(), std::vector<std::string>{"clk"});
  EXPECT_TRUE(Console().contains(QString::fromStdString("Loaded signals from " + list)));
  // The dump itself serves as a file of none of the known kinds.
  window_->OpenViewFile(QString::fromStdString(dump));
  EXPECT_TRUE(Console().contains(QString::fromStdString(
      "File does not appear to be a signal list, a Kelvox view or a GTKWave save file: " + dump)));
}

}  // namespace
}  // namespace KelvoxTest
