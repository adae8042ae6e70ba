// The console and hierarchy pages, driven as a user would.
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/kx_module_tree_model.h"
#include "viewer/kx_signal_grid_model.h"
#include "viewer/waveform/kx_waveform_page.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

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
  Type("");  // an empty line goes to the interpreter too
  QLineEdit* input = window_->ConsolePage()->EditCin();
  EXPECT_TRUE(input->text().isEmpty());
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "cls");
  QTest::keyClick(input, Qt::Key_Up);
  EXPECT_EQ(input->text(), "CLS");
  QTest::keyClick(input, Qt::Key_Down);
  QTest::keyClick(input, Qt::Key_Down);
  EXPECT_EQ(input->text(), "");
}

TEST_F(ConsolePageTest, KernelTextSplitsIntoLinesAndControlBytesShow) {
  TKxConsolePage* page = window_->ConsolePage();
  page->Clear();
  page->ConsoleText("one\ntwo\nthree\n");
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
  QModelIndex Node(const QStringList& path) {
    TKxModuleTreeModel* model = Page()->TreeModel();
    QModelIndex index = model->index(0, 0);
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
  EXPECT_EQ(model->index(0, 0).data().toString(), "Kelvox");
  ASSERT_TRUE(Node({"top", "io", "send_byte(task)"}).isValid());
  Click(Node({"top", "core"}));
  const TKxSignalList& list = Page()->Signals();
  ASSERT_EQ(list.ShownCount(), 9u);
  EXPECT_EQ(list.Shown(0).name, "acc");
  EXPECT_EQ(Page()->GridModel()->index(0, 0).data().toString(), "acc");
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
  // A double click sends one more.
  const QRect cell = grid->visualRect(Page()->GridModel()->index(1, 0));
  // An item view sees a double click only after the press of a first click.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(window_->WaveformPage()->RowSignals().size(), 3u);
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
  QTest::mouseClick(Page()->FilterLabel(kFilterInternal), Qt::LeftButton);
  EXPECT_EQ(Page()->Signals().ShownCount(), 0u);
  EXPECT_EQ(Page()->FilterLabel(kFilterAll)->palette().color(QPalette::WindowText), Page()->palette().color(QPalette::WindowText));
  EXPECT_EQ(Page()->FilterLabel(kFilterInputs)->palette().color(QPalette::WindowText), QColor(Qt::red));
  QTest::mouseClick(Page()->FilterLabel(kFilterAll), Qt::LeftButton);
  EXPECT_EQ(Page()->Signals().ShownCount(), 9u);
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

}  // namespace
}  // namespace KelvoxTest
