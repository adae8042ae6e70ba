// GTKWave's save files, as GTKWave 3.3 wrote them (tests/data/gtkw, made
// by the scripts in scripts.tcl.txt), read against the dump they were made
// on; and the files this viewer writes read back the same.
#include <fstream>
#include <sstream>

#include "kernel/text/kx_value_format.h"
#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_gtkw_file.h"
#include "viewer/model/kx_gtkw_lookup.h"
#include "viewer/model/kx_view_file.h"
#include "viewer/model/kx_view_file_kind.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_wave_wire.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// The path ends in a slash, so a test names a data file by its bare name: kData + "dump.vcd".
const std::string kData = std::string(KELVOX_TEST_DATA) + "/gtkw/";

// A row as the tests spell it: "data", "data[3]", "-comment", "<group",
// "<group+" (collapsed), ">", "_" (blank).
std::string Spelled(const TKxViewRow& row) {
  // rfind with position 0 is a prefix test, and "Kelvox.top." is 11 characters long:
  // "Kelvox.top.sub.en" is spelled "sub.en". A name outside top stays whole.
  const std::string name = row.name.rfind("Kelvox.top.", 0) == 0 ? row.name.substr(11) : row.name;
  switch (row.kind) {
    // The test is whether a bit is set, not its value, so bit 0 is still spelled "bus[0]".
    case TKxViewRowKind::kSignal: return name + (row.bit ? "[" + std::to_string(*row.bit) + "]" : "");
    case TKxViewRowKind::kComment: return "-" + row.name;
    case TKxViewRowKind::kBlank: return "_";
    case TKxViewRowKind::kGroupBegin: return "<" + row.name + (row.collapsed ? "+" : "");
    case TKxViewRowKind::kGroupEnd: return ">";
  }
  // Reached only for a kind that has no case above; it shows as "?" in a failed comparison.
  return "?";
}

// Keeps the rows' order, so one comparison covers the order and the nesting of the groups as well
// as the names.
std::vector<std::string> Rows(const TKxView& view) {
  std::vector<std::string> rows;
  for (const TKxViewRow& row : view.rows) rows.push_back(Spelled(row));
  return rows;
}

// Each test starts with dump.vcd loaded and names_ built from it. Read resolves a save file's
// signal names through names_, so a test that loads another dump must build names_ again before it
// reads.
class GtkwaveFileTest : public ViewerHostFixture {
 protected:
  void SetUp() override {
    ViewerHostFixture::SetUp();
    ASSERT_EQ(host_.LoadVcd(kData + "dump.vcd"), 0);
    // Must follow the load, because the names are collected from what the host holds at this
    // moment.
    names_ = GtkwaveNamesOf(host_);
  }
  TKxViewRead Read(const std::string& file) { return ReadGtkwaveFile(kData + file, &names_); }
  // Compares only the start of each message, so a test can leave out a changing tail such as a row
  // count.
  bool Said(const TKxViewRead& read, const std::string& start) {
    for (const std::string& m : read.messages) {
      if (m.rfind(start, 0) == 0) return true;
    }
    return false;
  }
  TKxGtkwaveNames names_;
};

TEST_F(GtkwaveFileTest, RowsFlagsMarkersAndRange) {
  const TKxViewRead read = Read("markers.gtkw");
  ASSERT_TRUE(read.ours);
  const TKxView& v = read.view;
  EXPECT_EQ(v.dump, "/tmp/i34g/dump.vcd");
  EXPECT_EQ(Rows(v), (std::vector<std::string>{"clk", "data", "-a comment", "bus", "temp", "sub.en"}));
  EXPECT_EQ(v.rows[0].format, kFormatBinary);
  EXPECT_EQ(v.rows[1].format, kFormatHex);
  EXPECT_EQ(v.rows[3].format, kFormatHex);
  EXPECT_EQ(v.rows[4].format, std::nullopt);  // a real's text has no radix
  EXPECT_EQ(v.timeExponent, -9);
  EXPECT_EQ(v.cursors[0], 15u);  // the primary marker
  EXPECT_EQ(v.valueCursor, 0);
  EXPECT_EQ(v.markers, (std::vector<TKxViewMarker>{{"first", 20}, {"B", 30}}));
  // [timestart] 3, zoom -3.73 over a 587 pixel wide waveform area: 39 ns.
  ASSERT_TRUE(v.range);
  // The width in time is 587 * 2^3.73 / 200, about 38.9, which rounds to 39 ns; from 3 that ends
  // at 42.
  EXPECT_EQ(v.range->first, 3u);
  EXPECT_EQ(v.range->second, 42u);
  // The whole list is compared, so this also demands that nothing in the file was reported as
  // missing or skipped.
  EXPECT_EQ(read.messages, std::vector<std::string>{"Loaded GTKWave save file " + kData + "markers.gtkw"});
}

TEST_F(GtkwaveFileTest, GroupsFormatsAnalogAndBlankRows) {
  const TKxViewRead read = Read("groups.gtkw");
  const TKxView& v = read.view;
  // "data" is listed twice: a signal repeated in the save file stays two rows, each with its own
  // format.
  EXPECT_EQ(Rows(v), (std::vector<std::string>{"<mygroup", "clk", "sub.en", ">", "data", "bus", "temp", "data", "_"}));
  EXPECT_EQ(v.rows[4].format, kFormatChars);
  EXPECT_EQ(v.rows[5].format, kFormatOctal);
  EXPECT_EQ(v.rows[6].analog, TKxAnalogStyle::kInterpolated);
}

TEST_F(GtkwaveFileTest, ExpandedBitsAndConcatenations) {
  const TKxViewRead read = Read("bits.gtkw");
  // The vector's bits follow it; the concatenation is a group of its two
  // bits, and the copies GTKWave lists under it are not shown twice.
  EXPECT_EQ(Rows(read.view), (std::vector<std::string>{"<closed", "clk", ">", "data", "bus", "<mycat", "bus[3]",
                                                       "bus[1]", ">", "bus[2]", "bus[0]"}));
  // GTKWave's signed decimal is the signed decimal format.
  EXPECT_EQ(read.view.rows[3].format, static_cast<int>(WithNumberKind(0x284, kNumberSigned)));
  // The "<mycat" group in the rows above is this concatenation; its bits are bus[3] and bus[1],
  // while bus[2] and bus[0] stay outside.
  EXPECT_TRUE(Said(read, "GTKWave's concatenation #{mycat} shown as a group of its parts"));
  EXPECT_FALSE(Said(read, "GTKWave's signed decimal shown unsigned (1 row(s))"));
}

TEST_F(GtkwaveFileTest, ZoomAndNamedMarker) {
  const TKxViewRead read = Read("zoom.gtkw");
  // "<shut" without a "+" demands that the group is read as open, whatever its name says.
  EXPECT_EQ(Rows(read.view), (std::vector<std::string>{"<shut", "clk", "sub.en", "data", ">"}));
  ASSERT_TRUE(read.view.range);
  // 587 * 4 / 200 is 11.74, so the end is 21.74, rounded to 22.
  EXPECT_EQ(*read.view.range, std::make_pair(uint64_t{10}, uint64_t{22}));  // zoom -2: 587 * 4 / 200 ns
  EXPECT_EQ(read.view.markers, (std::vector<TKxViewMarker>{{"third", 25}}));
  EXPECT_FALSE(read.view.cursors[0]);
}

TEST_F(GtkwaveFileTest, MissingSignalsAndUnknownLinesAreNamedOnce) {
  // This dump has only top.clk, so the other signals named in markers.gtkw cannot be found.
  ASSERT_EQ(Load("$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n$upscope $end\n"
                 "$enddefinitions $end\n#0\n0!\n#5\n1!\n"),
            0);
  // Without this the lookup would still be the one made from dump.vcd.
  names_ = GtkwaveNamesOf(host_);
  std::string text;
  {
    std::ifstream in(kData + "markers.gtkw");
    // Stream buffer iterators copy every character, line ends and blanks included; the empty
    // braces are the end iterator.
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The "@40" flags hold for the signal lines after them, across the filter, section and colour
  // lines: the three plain top.clk rows are the "3 row(s)" counted as inverted below. A repeated
  // signal gives a row each time.
  text += "@40\ntop.clk\ntop.clk\n^1 /tmp/filter.txt\n[newsection] 1\n[color] 2\ntop.clk\n(9)top.clk\n#{c} top.gone\n";
  std::istringstream in(text);
  const TKxViewRead read = ReadGtkwave(in, "x.gtkw", &names_);
  // "(9)top.clk" adds no row, and "#{c}", whose only part is missing, leaves no empty group
  // behind.
  EXPECT_EQ(Rows(read.view), (std::vector<std::string>{"clk", "-a comment", "clk", "clk", "clk"}));
  // The lines after the last plain top.clk add no rows, so back() is the row that "[color] 2"
  // applies to. Red is in the low byte: orange has red FF, green A5 and blue 00.
  EXPECT_EQ(read.view.rows.back().colour, 0x00A5FF);  // GTKWave's orange
  // Messages about single lines come in file order, then the count of inverted rows, and the
  // "Loaded" line last.
  EXPECT_EQ(read.messages, (std::vector<std::string>{
                               "Can't find wire: top.data[7:0]",
                               "Can't find wire: top.bus[3:0]",
                               "Can't find wire: top.temp",
                               "Can't find wire: top.sub.en",
                               "GTKWave's translate filter files not used: ^1 /tmp/filter.txt",
                               "Skipped GTKWave's [newsection] lines",
                               "Can't show (9)top.clk: no such bit",
                               "GTKWave's concatenation #{c} shown as a group of its parts",
                               "Can't find wire: top.gone",
                               "GTKWave's inverted values not shown (3 row(s))",
                               "Loaded GTKWave save file x.gtkw",
                           }));
}

// What this viewer writes, read back, is the same view (GTKWave's window
// geometry makes the range's end exact to a unit).
TEST_F(GtkwaveFileTest, WrittenFileReadsBack) {
  TKxView view = Read("bits.gtkw").view;
  const std::vector<TKxViewRow> more = Read("groups.gtkw").view.rows;
  // Joining both files puts bit rows, a concatenation group, an analog row and a blank row through
  // one round trip.
  view.rows.insert(view.rows.end(), more.begin(), more.end());
  // Row 0 is "<closed", a group's beginning, so the collapsed state is written and read too.
  view.rows[0].collapsed = true;
  view.range = std::make_pair(uint64_t{7}, uint64_t{29});
  view.cursors[0] = 12;
  view.markers = {{"A", 3}, {"launch", 33}};
  view.openScopes = {"Kelvox.top", "Kelvox.top.sub"};
  for (TKxViewRow& row : view.rows) row.colour.reset();  // colours by number are not written
  std::vector<std::string> messages;
  const std::string text = GtkwaveText(view, names_, messages);
  // An empty list means the writer reported nothing it had to leave out.
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(ViewFileKindOfText(text), TKxViewFileKind::kGtkwave);
  std::istringstream in(text);
  TKxViewRead read = ReadGtkwave(in, "w.gtkw", &names_);
  ASSERT_TRUE(read.view.range) << text;
  EXPECT_NEAR(static_cast<double>(read.view.range->second), 29.0, 1.0);
  // The end may be off by one unit, as checked above, so the range is copied over; otherwise the
  // full comparison below could fail on it. The value cursor is taken out of the comparison the
  // same way.
  read.view.range = view.range;
  read.view.valueCursor = view.valueCursor;
  // Three comparisons, from the most readable to the strictest: the spelled rows show at a glance
  // what differs, the last one covers whatever the view's equality compares.
  EXPECT_EQ(Rows(read.view), Rows(view)) << text;
  EXPECT_EQ(ViewText(read.view), ViewText(view));
  EXPECT_EQ(read.view, view);
}

// The kind is told from the text alone, with no file name. A blank first line does not hide a
// GTKWave file, while a VCD header and an empty text are both unknown.
TEST(ViewFileKindTest, ToldByContent) {
  struct Case {
    const char* start;
    TKxViewFileKind kind;
  } cases[] = {
      {"Kelvox view 1\n", TKxViewFileKind::kView},
      {"Kelvox Waveform Viewer\nThis file", TKxViewFileKind::kSignalList},
      {"[*]\n[*] GTKWave Analyzer", TKxViewFileKind::kGtkwave},
      {"\n[timestart] 0\n", TKxViewFileKind::kGtkwave},
      {"@28\ntop.clk\n", TKxViewFileKind::kGtkwave},
      {"*-3.0 -1 -1\n", TKxViewFileKind::kGtkwave},
      {"$timescale 1ns $end\n", TKxViewFileKind::kUnknown},
      {"", TKxViewFileKind::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewFileKindOfText(c.start), c.kind) << c.start;
}

}  // namespace
}  // namespace KelvoxTest
