// The console and hierarchy pages, driven as a user would.
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include <memory>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/kx_module_tree_model.h"
#include "viewer/kx_signal_grid_model.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_grid_layout.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// The tests drive the window that the base fixture starts: typed lines go through the console's
// input field, clicks go to the tree, the grid and the filter labels. Results are read back from
// the pages' models and line lists. A test that needs signals first opens a dump, then turns to
// the hierarchy page and picks a module, because the signal list checked here is that of the
// clicked module.
class ConsolePageTest : public ViewerFixture {};

TEST_F(ConsolePageTest, CommandsClsAndRecall) {
  ASSERT_TRUE(Open(ExampleDump()));
  const int before = static_cast<int>(Console().size());
  Type("  scope top  ");
  EXPECT_GT(Console().size(), before);
  Type("CLS");  // not the page's own: the interpreter answers it
  EXPECT_FALSE(Console().isEmpty());
  Type(" cls ");
  EXPECT_TRUE(Console().isEmpty());
  // This line leaves no entry in the recall: the first Up below already gives "cls". That entry
  // also comes back without the blanks it was typed with.
  Type("");  // an empty line goes to the interpreter too
  QLineEdit* input = window_->ConsolePage()->EditCin();
  EXPECT_TRUE(input->text().isEmpty());
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "cls");
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "CLS");
  // Recall stands at "CLS" here. The first Down moves to "cls", the second goes past the newest
  // entry and leaves the field blank.
  QTest::keyClick(input, Qt::Key_Down);
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(input->text(), "");
}

TEST_F(ConsolePageTest, KernelTextSplitsIntoLinesAndControlBytesShow) {
  TKxConsolePage* page = window_->ConsolePage();
  // Dropping the lines written at the start lets the whole list be compared below.
  page->Clear();
  page->ConsoleText("one\ntwo\nthree\n");
  // The text has no newline but still becomes a line of its own, and the escape byte shows as the
  // four characters \x1b. The newline that ended the text before adds no blank line between them.
  page->ConsoleText("\x1b[2J");
  EXPECT_EQ(page->Lines(), (QStringList{"one", "two", "three", "\\x1b[2J"}));
}

TEST_F(ConsolePageTest, AHundredThousandLinesStayResponsive) {
  TKxConsolePage* page = window_->ConsolePage();
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + " of a long session\n";
  for (int i = 0; i < 100; ++i) page->ConsoleText(text);
  Settle();
  EXPECT_EQ(page->MemoCout()->document()->blockCount(), 100002);  // with the banner
}

class HierarchyPageTest : public ViewerFixture {
 protected:
  TKxHierarchyPage* Page() { return window_->HierarchyPage(); }
  // The node at a path from the shown tree's top level.
  QModelIndex Node(const QStringList& path) {
    TKxModuleTreeModel* model = Page()->TreeModel();
    QModelIndex index;
    for (const QString& name : path) {
      QModelIndex next;
      for (int r = 0; r < model->rowCount(index); ++r) {
        if (model->index(r, 0, index).data().toString() == name) next = model->index(r, 0, index);
      }
      if (!next.isValid()) return {};
      index = next;
    }
    return index;
  }
  void Click(const QModelIndex& index) {
    QTreeView* tree = Page()->TreeViewHierarchy();
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
  }
};

TEST_F(HierarchyPageTest, TreeTextsAndTheSignalsOfAClickedModule) {
  ASSERT_TRUE(Open(ExampleDump()));
  window_->PageControl()->setCurrentIndex(1);
  TKxModuleTreeModel* model = Page()->TreeModel();
  // The design's top module is the tree's root: no node of the kernel's
  // own above it.
  EXPECT_EQ(model->rowCount(), 1);
  EXPECT_EQ(model->index(0, 0).data().toString(), "top");
  EXPECT_FALSE(model->parent(model->index(0, 0)).isValid());
  ASSERT_TRUE(Node({"top", "io", "send_byte(task)"}).isValid());
  Click(Node({"top", "core"}));
  const TKxSignalList& list = Page()->Signals();
  ASSERT_EQ(list.ShownCount(), 9u);
  EXPECT_EQ(list.Shown(0).name, "acc");
  EXPECT_EQ(Page()->GridModel()->index(0, 0).data().toString(), "acc [31:0] reg");
}

TEST_F(HierarchyPageTest, ToWaveformSendsTheSelectionInColumnOrder) {
  ASSERT_TRUE(Open(ExampleDump()));
  window_->PageControl()->setCurrentIndex(1);
  Click(Node({"top", "core"}));
  QTableView* grid = Page()->StringGridHierarchy();
  const int rows = Page()->GridModel()->VisibleRows();
  ASSERT_GE(rows, 2);
  QItemSelectionModel* selection = grid->selectionModel();
  selection->select(QItemSelection(Page()->GridModel()->index(0, 0), Page()->GridModel()->index(1, 0)),
                    QItemSelectionModel::ClearAndSelect);
  QTest::mouseClick(Page()->SpeedButtonToWaveform(), Qt::LeftButton);
  const std::vector<TKxVar*>& rows_sent = window_->WaveformPage()->RowSignals();
  ASSERT_EQ(rows_sent.size(), 2u);
  EXPECT_EQ(window_->Host().VarName(rows_sent[0]), "acc");
  EXPECT_EQ(window_->Host().VarName(rows_sent[1]), "addr");
  EXPECT_EQ(window_->statusBar()->currentMessage(), "2 signals added to the waveform");
  // A double click on a signal already there: left out, and said so; a
  // second one adds it again.
  const QRect cell = grid->visualRect(Page()->GridModel()->index(1, 0));
  // An item view sees a double click only after the press of a first click.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(window_->WaveformPage()->RowSignals().size(), 2u);
  EXPECT_EQ(window_->statusBar()->currentMessage(),
            "The signal is already on the waveform; send it again to add it twice");
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(window_->WaveformPage()->RowSignals().size(), 3u);
  EXPECT_EQ(window_->statusBar()->currentMessage(), "1 signal added to the waveform");
  // Enter sends the selection too.
  selection->select(Page()->GridModel()->index(2, 0), QItemSelectionModel::ClearAndSelect);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(window_->WaveformPage()->RowSignals().size(), 4u);
}

TEST_F(HierarchyPageTest, NameFilterAndDirectionLabels) {
  ASSERT_TRUE(Open(ExampleDump()));
  window_->PageControl()->setCurrentIndex(1);
  Click(Node({"top", "core"}));
  Page()->NameFilterEdit()->setText("a*");
  EXPECT_EQ(Page()->Signals().ShownCount(), 2u);  // acc, addr
  Page()->NameFilterEdit()->setText("D");
  EXPECT_EQ(Page()->Signals().ShownCount(), 4u);  // addr, data, ready, wide
  Page()->NameFilterEdit()->clear();
  // The filters are toggle buttons: every one pressed while all show.
  for (unsigned bit : {kFilterAll, kFilterInternal, kFilterInputs, kFilterOutputs, kFilterInouts}) {
    EXPECT_TRUE(Page()->FilterLabel(bit)->isCheckable()) << bit;
    EXPECT_TRUE(Page()->FilterLabel(bit)->isChecked()) << bit;
  }
  QTest::mouseClick(Page()->FilterLabel(kFilterInternal), Qt::LeftButton);
  EXPECT_EQ(Page()->Signals().ShownCount(), 0u);
  EXPECT_FALSE(Page()->FilterLabel(kFilterAll)->isChecked());
  EXPECT_FALSE(Page()->FilterLabel(kFilterInternal)->isChecked());
  EXPECT_TRUE(Page()->FilterLabel(kFilterInputs)->isChecked());
  QTest::mouseClick(Page()->FilterLabel(kFilterAll), Qt::LeftButton);
  EXPECT_EQ(Page()->Signals().ShownCount(), 9u);
  EXPECT_TRUE(Page()->FilterLabel(kFilterInternal)->isChecked());
  // A click on "All Signals" while all show keeps it pressed.
  QTest::mouseClick(Page()->FilterLabel(kFilterAll), Qt::LeftButton);
  EXPECT_TRUE(Page()->FilterLabel(kFilterAll)->isChecked());
}

TEST_F(HierarchyPageTest, DraggedSignalsDropAtTheRowUnderThePointer) {
  ASSERT_TRUE(Open(ExampleDump()));
  window_->PageControl()->setCurrentIndex(1);
  Click(Node({"top", "core"}));
  TKxSignalGridModel* grid = Page()->GridModel();
  std::unique_ptr<QMimeData> data(grid->mimeData({grid->index(0, 0), grid->index(1, 0)}));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), "Kelvox.top.core.acc\nKelvox.top.core.addr\n");
  EXPECT_TRUE(grid->flags(grid->index(0, 0)) & Qt::ItemIsDragEnabled);

  TKxWaveformPage* wave = window_->WaveformPage();
  wave->AddSignals({window_->Host().FindVar("top.clk"), window_->Host().FindVar("top.rst_n")});
  window_->resize(900, 600);
  window_->show();
  window_->PageControl()->setCurrentIndex(2);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  Settle();
  // Onto the upper half of the second row: in between the two.
  const QRect second = wave->Grid()->CellRect(kColSignal, 2);
  // (A drop event reaches a widget only inside a real drag: the grid's
  // handler is called as its dropEvent calls it.)
  ASSERT_TRUE(wave->Grid()->DropSignals(data.get(), second.top() + 2));
  std::vector<std::string> names;
  for (TKxVar* v : wave->RowSignals()) names.push_back(window_->Host().VarName(v));
  EXPECT_EQ(names, (std::vector<std::string>{"clk", "acc", "addr", "rst_n"}));
  EXPECT_EQ(window_->statusBar()->currentMessage(), "2 signals added to the waveform");
}

TEST_F(HierarchyPageTest, AHundredThousandModulesOpenFast) {
  std::string dump = "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! w $end\n";
  for (int i = 0; i < 100000; ++i) dump += "$scope module m" + std::to_string(i) + " $end\n$upscope $end\n";
  dump += "$upscope $end\n$enddefinitions $end\n#0\n0!\n";
  ASSERT_TRUE(Open(WriteDump(dump)));
  window_->PageControl()->setCurrentIndex(1);
  QTreeView* tree = Page()->TreeViewHierarchy();
  const QModelIndex top = Node({"top"});
  ASSERT_TRUE(top.isValid());
  tree->expand(top);
  Settle();
  EXPECT_EQ(Page()->TreeModel()->rowCount(top), 100000);
}

// "*" on a chain of 60000 nested scopes crashed the window in Qt's own
// recursion: it opens 1000 levels, laid out once; the rest opens by hand.
TEST_F(HierarchyPageTest, ExpandAllStopsAtAThousandLevels) {
  constexpr int kDepth = 60000;
  std::string dump = "$timescale 1ns $end\n";
  for (int i = 0; i < kDepth; ++i) dump += "$scope module m" + std::to_string(i) + " $end\n";
  dump += "$var wire 1 ! w $end\n";
  for (int i = 0; i < kDepth; ++i) dump += "$upscope $end\n";
  dump += "$enddefinitions $end\n#0\n0!\n";
  ASSERT_TRUE(Open(WriteDump(dump)));
  window_->PageControl()->setCurrentIndex(1);
  QTreeView* tree = Page()->TreeViewHierarchy();
  TKxModuleTreeModel* model = Page()->TreeModel();
  tree->setFocus();
  tree->setCurrentIndex(model->index(0, 0));
  QTest::keyClick(tree, Qt::Key_Asterisk);
  QModelIndex index = model->index(0, 0);
  int opened = 0;
  while (index.isValid() && tree->isExpanded(index)) {
    ++opened;
    index = model->index(0, 0, index);
  }
  EXPECT_EQ(opened, kExpandAllDepth + 1);  // the top module and 1000 levels below it
  tree->expand(index);  // by hand, one more
  EXPECT_TRUE(tree->isExpanded(index));
  QCoreApplication::processEvents();
  EXPECT_EQ(model->index(0, 0, index).data().toString(), "m" + QString::number(kExpandAllDepth + 2));
}

}  // namespace
}  // namespace KelvoxTest
