// The module tree and the signal grid of the hierarchy page, against the
// real kernel through the host.
#include <string>
#include <vector>

#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_module_tree.h"
#include "viewer/model/kx_name_order.h"
#include "viewer/model/kx_signal_list.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Shared by several tests. The signals of top are out of order (b, A, a) for the sorting test, blk
// is a scope that is not a module, u1 is empty, and "other" is a second top module.
constexpr const char* kTreeDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! b $end
$var wire 1 " A $end
$var wire 1 # a $end
$scope begin blk $end
$var reg 1 $ r $end
$upscope $end
$scope module u1 $end
$upscope $end
$upscope $end
$scope module other $end
$upscope $end
$enddefinitions $end
#0
0!
)";

class HierarchyModelTest : public ViewerHostFixture {};

TEST_F(HierarchyModelTest, TreeTextsCountsAndTopNames) {
  ASSERT_EQ(Load(kTreeDump), 0);
  TKxModuleTree tree(host_);
  // The count includes the root node "Kelvox", which is not a scope of the dump.
  EXPECT_EQ(tree.Build(), 5);  // Kelvox, top, blk, u1, other
  const int root = tree.Root();
  EXPECT_EQ(tree.Text(root), "Kelvox");
  ASSERT_EQ(tree.ChildCount(root), 2);
  const int top = tree.Child(root, 0);
  EXPECT_EQ(tree.Text(top), "top");
  EXPECT_EQ(tree.Text(tree.Child(root, 1)), "other");
  ASSERT_EQ(tree.ChildCount(top), 2);
  // A scope other than a module carries its kind in parentheses; a module shows its bare name.
  EXPECT_EQ(tree.Text(tree.Child(top, 0)), "blk(begin)");
  EXPECT_EQ(tree.Parent(tree.Child(top, 1)), top);
  EXPECT_EQ(tree.Row(tree.Child(top, 1)), 1);
  EXPECT_FALSE(tree.HasChildren(tree.Child(top, 1)));
  EXPECT_TRUE(tree.HasChildren(top));
  // The text begins with a blank, and ", " stands between the names.
  EXPECT_EQ(tree.TopModuleNames(), " top, other");
}

TEST_F(HierarchyModelTest, ExpandAllOpensParentsFirstUpToTheDepthLimit) {
  ASSERT_EQ(Load(kTreeDump), 0);
  TKxModuleTree tree(host_);
  tree.Build();
  // Starts as true so that the check for false below proves that the call sets it.
  bool cut = true;
  // blk holds the reg r, but signals are not nodes of the tree, so blk has nothing to open.
  const int root = tree.Root(), top = tree.Child(root, 0);
  // Only nodes with children open: blk, u1 and other have none.
  EXPECT_EQ(tree.ExpandAllNodes(root, kExpandAllDepth, cut), (std::vector<int>{root, top}));
  EXPECT_FALSE(cut);
  // With a limit of 0 the root itself still opens; top has children one level down, so the walk is
  // reported as cut.
  EXPECT_EQ(tree.ExpandAllNodes(root, 0, cut), std::vector<int>{root});
  EXPECT_TRUE(cut);

  // A chain far deeper than the limit, walked without recursion.
  std::string deep = "$timescale 1ns $end\n";
  for (int i = 0; i < 20000; ++i) deep += "$scope module m" + std::to_string(i) + " $end\n";
  deep += "$var wire 1 ! w $end\n";
  // Every scope opened above needs its own $upscope, so both loops run 20000 times.
  for (int i = 0; i < 20000; ++i) deep += "$upscope $end\n";
  ASSERT_EQ(Load(deep + "$enddefinitions $end\n#0\n0!\n"), 0);
  TKxModuleTree chain(host_);
  chain.Build();
  const std::vector<int> opened = chain.ExpandAllNodes(chain.Root(), kExpandAllDepth, cut);
  // The limit counts levels below the root: the root at level 0 and one node at each level up to
  // the limit make kExpandAllDepth + 1. m0 is at level 1, so the last one opened is m(limit - 1).
  ASSERT_EQ(opened.size(), static_cast<std::size_t>(kExpandAllDepth + 1));
  EXPECT_TRUE(cut);
  EXPECT_EQ(chain.Text(opened.back()), "m" + std::to_string(kExpandAllDepth - 1));
  // In a chain each opened node must be the child of the one before it, which proves that parents
  // come first.
  for (std::size_t i = 1; i < opened.size(); ++i) EXPECT_EQ(chain.Parent(opened[i]), opened[i - 1]);
}

TEST_F(HierarchyModelTest, TheShownTreeStartsAtTheDesignsTopModules) {
  ASSERT_EQ(Load(kTreeDump), 0);
  TKxModuleTree tree(host_);
  tree.Build();
  ASSERT_EQ(tree.TopCount(), 2);
  EXPECT_EQ(tree.Text(tree.Top(0)), "top");
  EXPECT_EQ(tree.Text(tree.Top(1)), "other");
  // An index past the last top module gives -1, the same value that stands for no node elsewhere
  // in this test.
  EXPECT_EQ(tree.Top(2), -1);
  // A top module has no parent in the shown tree, although Parent would give the root node.
  EXPECT_EQ(tree.ShownParent(tree.Top(0)), -1);
  const int blk = tree.Child(tree.Top(0), 0);
  EXPECT_EQ(tree.ShownParent(blk), tree.Top(0));
  EXPECT_EQ(tree.DesignTopNode(), tree.Top(0));
  // Clear leaves a tree that can still be asked: no top modules, and -1 for the design's top node.
  tree.Clear();
  EXPECT_EQ(tree.TopCount(), 0);
  EXPECT_EQ(tree.DesignTopNode(), -1);
}

TEST(SignalDetailsTest, RangeAndKindBesideTheName) {
  struct Case {
    const char* name;
    const char* with_range;
    const char* kind;
    const char* want;
  };
  const Case cases[] = {
      {"data", "data (7,0)", "reg", "[7:0] reg"},
      {"data", "data(7,0)", "reg", "[7:0] reg"},
      {"rev", "rev (0,15)", "wire", "[0:15] wire"},
      {"clk", "clk", "wire", "wire"},
      {"t", "t", "", ""},
      {"odd", "other (1,0)", "wire", "wire"},  // a text that does not start with the name
      {"m", "m (-1,-4)", "wire", "[-1:-4] wire"},
  };
  // The range is what follows the name in the second text, with or without a blank between them.
  // Its bounds keep their order, so (0,15) becomes [0:15].
  for (const Case& c : cases) EXPECT_EQ(SignalDetails(c.name, c.with_range, c.kind), c.want) << c.with_range;
  // The cell text needs only the name and the details, so the variable pointer can be null here.
  EXPECT_EQ(SignalCellText({nullptr, "data", kFilterInternal, "[7:0] reg"}), "data [7:0] reg");
  // Empty details leave no blank after the name.
  EXPECT_EQ(SignalCellText({nullptr, "x", kFilterInternal, ""}), "x");
}

TEST(SignalDetailsTest, ColumnsFillThePage) {
  struct Case {
    const char* name;
    std::vector<int> widths;
    int available;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"one column, room for two empty ones", {100}, 300, {100, 100, 100}},
      {"the rest spread, the first take the odd pixel", {120}, 305, {163, 142}},
      {"as wide as the page", {150, 150}, 300, {150, 150}},
      {"wider than the page: scrolls", {200, 200}, 300, {200, 200}},
      {"no signals: empty columns", {}, 250, {125, 125}},
  };
  for (const Case& c : cases) {
    // The 100 is the width of an empty column. For {120} in 305, one empty column fits (220) and
    // 85 pixels are left: 42 for each column and the odd one for the first, giving 163 and 142.
    EXPECT_EQ(FillPageColumns(c.widths, 100, c.available), c.want) << c.name;
  }
  // An empty column width of 0 must not lead to endless columns or a division by zero; a single
  // column takes the whole page.
  EXPECT_EQ(FillPageColumns({}, 0, 50), (std::vector<int>{50}));
}

TEST_F(HierarchyModelTest, SignalsSortedAsRead) {
  ASSERT_EQ(Load(kTreeDump), 0);
  TKxSignalList list;
  // TopModule is the root above the design, so its first child is the dump's module top.
  list.SetModule(host_, host_.Navigate(host_.TopModule(), kNavigateFirstChild));
  ASSERT_EQ(list.ShownCount(), 3u);
  // Capitals sort before small letters, as in byte order; the dump declares b, A, a.
  EXPECT_EQ(list.Shown(0).name, "A");
  EXPECT_EQ(list.Shown(1).name, "a");
  EXPECT_EQ(list.Shown(2).name, "b");
  // A $var line gives no port direction, so the wire counts as internal.
  EXPECT_EQ(list.Shown(0).port_class, kFilterInternal);
  EXPECT_EQ(SignalCellText(list.Shown(0)), "A wire");
}

TEST_F(HierarchyModelTest, SignalsWithNumbersListedByValue) {
  std::string dump = "$timescale 1ns $end\n$scope module top $end\n";
  const char* names[] = {"n10", "n2", "n100", "n1", "n0"};
  // The identifier codes run from '!' to '%', one for each signal, so no two names share a
  // variable.
  for (int i = 0; i < 5; ++i) dump += "$var wire 1 " + std::string(1, static_cast<char>('!' + i)) + " " + names[i] + " $end\n";
  dump += "$upscope $end\n$enddefinitions $end\n#0\n";
  ASSERT_EQ(Load(dump), 0);
  TKxSignalList list;
  list.SetModule(host_, host_.Navigate(host_.TopModule(), kNavigateFirstChild));
  std::vector<std::string> shown;
  for (std::size_t i = 0; i < list.ShownCount(); ++i) shown.push_back(list.Shown(i).name);
  // In plain byte order n10 and n100 would come before n2.
  EXPECT_EQ(shown, (std::vector<std::string>{"n0", "n1", "n2", "n10", "n100"}));
}

TEST_F(HierarchyModelTest, ModuleOfAHundredThousandChildren) {
  std::string dump = "$timescale 1ns $end\n$scope module top $end\n";
  for (int i = 0; i < 100000; ++i) dump += "$scope module m" + std::to_string(i) + " $end\n$upscope $end\n";
  dump += "$upscope $end\n$enddefinitions $end\n#0\n";
  ASSERT_EQ(Load(dump), 0);
  TKxModuleTree tree(host_);
  // 100000 children, top and the root. A build that searched all earlier siblings for each new
  // child would need about 5 billion steps here.
  EXPECT_EQ(tree.Build(), 100002);
  const int top = tree.Child(tree.Root(), 0);
  EXPECT_EQ(tree.ChildCount(top), 100000);
  EXPECT_EQ(tree.Text(tree.Child(top, 99999)), "m99999");
}

// Numbers inside names by value, the rest byte by byte as before.
TEST(NameOrderTest, NumbersByValue) {
  struct Case {
    const char* a;
    const char* b;
  };
  const Case before[] = {
      {"n0", "n1"},         {"n2", "n10"},          {"n9", "n10"},       {"n10", "n100"},
      {"bus[2]", "bus[10]"}, {"m2.x", "m10.a"},     {"A", "a"},          {"B1", "a1"},
      {"n", "n0"},          {"a1", "a_b"},          {"x1y2", "x1y10"},   {"a01", "a1"},
      {"a1", "a02"},        {"v18446744073709551616", "v99999999999999999999"},
      {"v9", "v00000000000000000000010"},
  };
  // Each pair is checked both ways, since a sort needs a strict order. 18446744073709551616 is
  // 2^64, so the numbers cannot be compared as 64-bit integers. Leading zeros do not add to the
  // value (9 comes before 00...010); where the values are equal, the longer spelling comes first,
  // as with a01 and a1.
  for (const Case& c : before) {
    EXPECT_TRUE(NameLess(c.a, c.b)) << c.a << " before " << c.b;
    EXPECT_FALSE(NameLess(c.b, c.a)) << c.b << " after " << c.a;
  }
  // A name is not less than itself, which std::sort requires of its comparison.
  EXPECT_FALSE(NameLess("n10", "n10"));
}

TEST(PortClassTest, ClassBitsToFilterClass) {
  struct Case {
    unsigned bits;
    unsigned port_class;
  };
  const Case cases[] = {{5, kFilterInputs},  {6, kFilterOutputs},  {7, kFilterInouts},   {9, kFilterInputs},
                        {10, kFilterOutputs}, {11, kFilterInouts}, {1, kFilterInternal}, {0, kFilterInternal},
                        {8, kFilterInternal}, {15, kFilterInternal}};
  // The class sits from bit 20 up. The low two bits give the direction: 1 in, 2 out, 3 both. It
  // counts only when exactly one of the bits 4 and 8 is set: 5 is 4 + 1, an input, while 1 has
  // neither and 15 has both, so they are internal.
  for (const Case& c : cases) EXPECT_EQ(PortClassOf(static_cast<int>(c.bits << 20)), c.port_class) << c.bits;
}

TEST(NameFilterTest, ContainsOrWildcard) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"", "anything", true},      {"clk", "sys_CLK_in", true}, {"CLK", "clk", true},   {"clk", "ck", false},
      {"d*", "data", true},        {"d*", "addr", false},       {"*dr", "addr", true},  {"a?dr", "addr", true},
      {"a?dr", "adr", false},      {"*", "", true},             {"*a*b*", "xaxxbx", true}, {"*a*b*", "xbxa", false},
  };
  // Without "*" or "?" the pattern may stand anywhere in the name; with one it must cover the
  // whole name, so "d*" does not match "addr". Case is ignored, and an empty pattern matches every
  // name.
  for (const Case& c : cases) EXPECT_EQ(NameFilterMatches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

class SignalListGridTest : public ViewerHostFixture {
 protected:
  // 25 one-bit wires s00..s24 in module top.
  void LoadTwentyFive() {
    std::string dump = "$timescale 1ns $end\n$scope module top $end\n";
    for (int i = 0; i < 25; ++i) {
      char name[8];
      // Two digits give every name the same length, so a cell's name tells its index directly.
      std::snprintf(name, sizeof name, "s%02d", i);
      dump += "$var wire 1 c" + std::to_string(i) + " " + name + " $end\n";
    }
    dump += "$upscope $end\n$enddefinitions $end\n#0\n";
    ASSERT_EQ(Load(dump), 0);
    list_.SetModule(host_, host_.Navigate(host_.TopModule(), kNavigateFirstChild));
  }
  // CellIndex answers a negative number for a cell without a signal; it must be caught before the
  // cast to an unsigned index.
  std::string Cell(int row, int column, int rows) {
    const int i = list_.CellIndex(row, column, rows);
    return i < 0 ? " " : list_.Shown(static_cast<std::size_t>(i)).name;
  }
  TKxSignalList list_;
};

TEST_F(SignalListGridTest, FillsColumnByColumn) {
  LoadTwentyFive();
  // 25 / 10 + 1 gives 3 columns. The second argument is a minimum, so asking for 5 gives 5.
  EXPECT_EQ(list_.Columns(10, 1), 3);
  EXPECT_EQ(list_.Columns(10, 5), 5);
  EXPECT_EQ(Cell(0, 0, 10), "s00");
  // Index = column * rows + row: 1 * 10 + 9 is 19.
  EXPECT_EQ(Cell(9, 1, 10), "s19");
  EXPECT_EQ(Cell(4, 2, 10), "s24");
  EXPECT_EQ(Cell(5, 2, 10), " ");
  // Row 10 is refused instead of running on to index 10, which is s10 at the head of the next
  // column.
  EXPECT_EQ(Cell(10, 0, 10), " ");  // the partly visible row below R
  EXPECT_EQ(list_.Columns(0, 1), 26);  // no full row: treated as one
}

TEST_F(SignalListGridTest, SelectionInColumnOrderStopsAtTheLastFullRow) {
  LoadTwentyFive();
  // Rows 8..11 of columns 1 and 2: rows 10 and 11 lie below R; column 2
  // has no signal at row 8, which ends the selection.
  std::vector<TKxVar*> chosen = list_.Selection(1, 2, 8, 11, 10);
  // Column 1 gives rows 8 and 9, s18 and s19; row 8 of column 2 would be index 28, past the last
  // signal, 24.
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(host_.VarName(chosen[0]), "s18");
  EXPECT_EQ(host_.VarName(chosen[1]), "s19");
  // The arguments are the first and last column, the first and last row, then the full rows:
  // columns 0 to 1 and rows 3 to 4 give s03, s04, s13, s14.
  chosen = list_.Selection(0, 1, 3, 4, 10);
  ASSERT_EQ(chosen.size(), 4u);
  EXPECT_EQ(host_.VarName(chosen[0]), "s03");
  EXPECT_EQ(host_.VarName(chosen[2]), "s13");
}

TEST_F(SignalListGridTest, FiltersAndLabelColours) {
  LoadTwentyFive();
  EXPECT_TRUE(list_.LabelHighlighted(kFilterAll));
  list_.Toggle(kFilterInputs);  // from all: inputs off, the rest stay
  // Four class bits make 15; without the inputs bit, 1, that leaves 14.
  EXPECT_EQ(list_.Filter(), 14u);
  EXPECT_FALSE(list_.LabelHighlighted(kFilterAll));
  EXPECT_FALSE(list_.LabelHighlighted(kFilterInputs));
  EXPECT_TRUE(list_.LabelHighlighted(kFilterOutputs));
  EXPECT_EQ(list_.ShownCount(), 25u);  // all internal
  list_.Toggle(kFilterInternal);
  EXPECT_EQ(list_.ShownCount(), 0u);
  // Brings the internal class back; with it off, no name filter could show any of these wires.
  list_.ShowAll();
  list_.SetNameFilter("S1?");
  // The pattern covers the whole name and ignores case: s10 to s19.
  EXPECT_EQ(list_.ShownCount(), 10u);
  list_.SetNameFilter("2");
  EXPECT_EQ(list_.ShownCount(), 7u);  // s02 s12 s20..s24
}

}  // namespace
}  // namespace KelvoxTest
