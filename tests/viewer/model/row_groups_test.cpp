// Groups and comment rows on the page: made from the selected rows, closed
// to one row and opened again, nested, kept whole by the clipboard and by
// moves, and kept by views and reloads.
#include <sstream>

#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/model/kx_view_file.h"
#include "viewer/waveform/model/kx_page_keep.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_row_groups.h"
#include "viewer/waveform/model/kx_view_apply.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class RowGroupsTest : public WaveformModelFixture {
 protected:
  // The page as "name/depth", groups as "<name" ("<name+" closed), comments
  // as "-text", blank rows as "_".
  std::vector<std::string> Page() {
    std::vector<std::string> out;
    for (const TKxWaveWire& r : model_.rows.Rows()) {
      const std::string depth = "/" + std::to_string(r.depth);
      if (r.IsGroup()) {
        out.push_back("<" + r.nameText + (r.collapsed ? "+" : "") + depth);
      } else if (r.IsComment()) {
        out.push_back((r.nameText.empty() ? "_" : "-" + r.nameText) + depth);
      } else {
        out.push_back(host_.VarName(r.var) + depth);
      }
    }
    return out;
  }
  void SelectOnly(std::initializer_list<std::size_t> positions) {
    SelectAllRows(model_.rows, false);
    Select(positions);
  }
  std::vector<std::string> messages_;
};

TEST_F(RowGroupsTest, GroupsNestCloseAndOpen) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.bus", "top.temp"});
  SelectOnly({1, 2});
  EXPECT_EQ(NextGroupName(model_.rows), "Group 1");
  ASSERT_EQ(GroupSelectedRows(model_.rows, "bus side"), 1u);
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "<bus side/0", "data/1", "bus/1", "temp/0"}));
  // A group inside it, and a comment in that.
  SelectOnly({3});
  GroupSelectedRows(model_.rows, "inner");
  InsertComment(model_.rows, 4, "note");
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "<bus side/0", "data/1", "<inner/1", "-note/2", "bus/2", "temp/0"}));
  // Closed, the outer group is one row; opened, all comes back as it was.
  model_.rows[5].format = kFormatDecimal;
  ASSERT_TRUE(CloseGroup(model_, 1));
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "<bus side+/0", "temp/0"}));
  ASSERT_TRUE(OpenGroup(model_, 1, messages_));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "<bus side/0", "data/1", "<inner/1", "-note/2", "bus/2", "temp/0"}));
  EXPECT_EQ(model_.rows[5].format, kFormatDecimal);
  // Closing the inner group, then the outer: opening the outer shows the
  // inner one still closed.
  CloseGroup(model_, 3);
  CloseGroup(model_, 1);
  OpenGroup(model_, 1, messages_);
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "<bus side/0", "data/1", "<inner+/1", "temp/0"}));
  // Ungrouped, the members move up a level.
  ASSERT_TRUE(Ungroup(model_, 1, messages_));
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "data/0", "<inner+/0", "temp/0"}));
  EXPECT_FALSE(CloseGroup(model_, 0));  // not a group
}

TEST_F(RowGroupsTest, ClipboardAndMovesKeepGroupsWhole) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.bus", "top.temp"});
  SelectOnly({1, 2});
  GroupSelectedRows(model_.rows, "g");
  // The header alone selected: cut takes the members along.
  SelectOnly({1});
  EXPECT_EQ(CutSelectedRows(model_.rows), 3u);
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "temp/0"}));
  PasteRows(host_, model_.rows, 2, model_.cursors);
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "temp/0", "<g/0", "data/1", "bus/1"}));
  // A row dropped among the members joins the group; dropped outside, it
  // leaves it.
  SelectOnly({0});
  ASSERT_TRUE(MoveSelectedRows(model_.rows, 4));
  EXPECT_EQ(Page(), (std::vector<std::string>{"temp/0", "<g/0", "data/1", "clk/1", "bus/1"}));
  SelectOnly({3});
  ASSERT_TRUE(MoveSelectedRows(model_.rows, 0));
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "temp/0", "<g/0", "data/1", "bus/1"}));
  // The group moved by its header moves whole; delete takes it whole.
  SelectOnly({2});
  ASSERT_TRUE(MoveSelectedRows(model_.rows, 0));
  EXPECT_EQ(Page(), (std::vector<std::string>{"<g/0", "data/1", "bus/1", "clk/0", "temp/0"}));
  SelectOnly({0});
  EXPECT_EQ(DeleteSelectedRows(host_, model_.rows), 3u);
  EXPECT_EQ(Page(), (std::vector<std::string>{"clk/0", "temp/0"}));
}

TEST_F(RowGroupsTest, ViewsAndReloadsKeepGroupsAndComments) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.bus", "top.temp"});
  SelectOnly({1, 2});
  GroupSelectedRows(model_.rows, "g");
  SelectOnly({3});
  GroupSelectedRows(model_.rows, "inner");
  InsertComment(model_.rows, 0, "top note");
  InsertComment(model_.rows, 7, "");
  CloseGroup(model_, 4);
  const std::vector<std::string> page = Page();
  EXPECT_EQ(page, (std::vector<std::string>{"-top note/0", "clk/0", "<g/0", "data/1", "<inner+/1", "temp/0", "_/0"}));

  // Through a view file's text.
  std::istringstream in(ViewText(ViewOfPage(model_)));
  const TKxViewRead read = ReadView(in, "v.kvw");
  ASSERT_TRUE(read.ours);
  model_.ResetView();
  model_.RefreshAfterRun();
  EXPECT_TRUE(ApplyView(model_, read.view).empty());
  EXPECT_EQ(Page(), page);
  OpenGroup(model_, 4, messages_);
  EXPECT_EQ(Page()[5], "bus/2");

  // Through a reload.
  CloseGroup(model_, 4);
  const TKxKeptPage kept = KeepPage(model_);
  model_.ResetView();
  model_.RefreshAfterRun();
  EXPECT_TRUE(RestorePage(model_, kept).empty());
  EXPECT_EQ(Page(), page);
  // A refresh keeps them too.
  model_.RefreshAfterRun();
  EXPECT_EQ(Page(), page);
}

TEST_F(RowGroupsTest, AClosedGroupNamesWhatTheDumpLostWhenOpened) {
  LoadRows(kInteractionDump, {"top.clk", "top.data"});
  SelectOnly({0, 1});
  GroupSelectedRows(model_.rows, "g");
  CloseGroup(model_, 0);
  const TKxKeptPage kept = KeepPage(model_);
  ASSERT_EQ(Load("$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n$upscope $end\n"
                 "$enddefinitions $end\n#0\n0!\n#5\n1!\n"),
            0);
  model_.ResetView();
  model_.RefreshAfterRun();
  RestorePage(model_, kept);
  ASSERT_TRUE(OpenGroup(model_, 0, messages_));
  EXPECT_EQ(messages_, std::vector<std::string>{"Can't find wire: Kelvox.top.data"});
  EXPECT_EQ(Page(), (std::vector<std::string>{"<g/0", "clk/1"}));
}

TEST(RowGroupsGeometryTest, TriangleAndIndent) {
  TKxWaveWire group = GroupRow("g", 1), member;
  member.depth = 2;
  EXPECT_EQ(NameIndent(member), 2 * kGroupIndent);
  EXPECT_EQ(NameIndent(group), 2 * kGroupIndent);
  EXPECT_FALSE(OnGroupTriangle(group, kGroupIndent - 1));
  EXPECT_TRUE(OnGroupTriangle(group, kGroupIndent + 3));
  EXPECT_FALSE(OnGroupTriangle(group, 2 * kGroupIndent + 5));
  EXPECT_FALSE(OnGroupTriangle(member, 2 * kGroupIndent));
}

}  // namespace
}  // namespace KelvoxTest
