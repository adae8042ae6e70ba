#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <map>
#include <sstream>

#include "kernel/design/kx_var.h"
#include "tests/viewer/model/temp_folder.h"
#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_file_header.h"
#include "viewer/model/kx_signal_list_file.h"
#include "viewer/waveform/model/kx_grid_layout.h"

using namespace Kelvox;
using KelvoxTest::TempFolder;

namespace {

using Lines = std::vector<std::string>;
using Status = TKxSignalFileStatus;

// A design of three signals, and the names it was asked for.
struct FakeDesign {
  std::map<std::string, int> index{{"Kelvox.top.a", 0}, {"Kelvox.top.b", 1}, {"Kelvox.top.u1.c", 2}};
  std::array<long, 3> storage{};
  Lines asked;

  TKxVar* Var(const std::string& name) { return reinterpret_cast<TKxVar*>(&storage[index.at(name)]); }
  TKxFindSignal Finder() {
    return [this](const std::string& name) -> TKxVar* {
      asked.push_back(name);
      return index.count(name) ? Var(name) : nullptr;
    };
  }
};

struct Row {
  std::string name;
  int height;
};

TKxSignalFileRead ReadText(const std::string& text, FakeDesign& design) {
  std::istringstream in(text);
  return ReadSignalList(in, "list.sig", design.Finder());
}

void ExpectRows(const TKxSignalFileRead& read, const std::vector<Row>& rows, FakeDesign& design,
                const std::string& label) {
  ASSERT_EQ(read.found.size(), rows.size()) << label;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(read.found[i].name, rows[i].name) << label;
    EXPECT_EQ(read.found[i].height, rows[i].height) << label;
    EXPECT_EQ(read.found[i].variable, design.Var(rows[i].name)) << label;
  }
}

const std::string kHeader = FileHeader();
const Lines kForeign = {"File does not appear to be a Kelvox signal file"};

Lines Loaded(int warnings, Lines before = {}) {
  before.push_back("Loaded signals from list.sig");
  before.push_back(std::to_string(warnings) + " warning(s) ");
  return before;
}

TEST(SignalListFileTest, SmallFiles) {
  struct Case {
    const char* label;
    std::string text;
    Status status;
    std::vector<Row> rows;
    Lines messages;
  };
  const Case cases[] = {
      {"header only", kHeader, Status::kLoaded, {}, Loaded(0)},
      {"rows in order, heights as written",
       kHeader + "Kelvox.top.u1.c 22\nKelvox.top.a 0\nKelvox.top.b -7\n",
       Status::kLoaded,
       {{"Kelvox.top.u1.c", 22}, {"Kelvox.top.a", 0}, {"Kelvox.top.b", -7}},
       Loaded(0)},
      {"fields as %s %d scans them",
       kHeader + "  Kelvox.top.a\t+5 trailing words\nKelvox.top.b 12px\n",
       Status::kLoaded,
       {{"Kelvox.top.a", 5}, {"Kelvox.top.b", 12}},
       Loaded(0)},
      // A height past any screen is taken as the tallest row, with one
      // line for all of them (a low one is the grid's to raise).
      {"the int's whole range",
       kHeader + "Kelvox.top.a -2147483648\nKelvox.top.b 2147483647\nKelvox.top.a 4001\nKelvox.top.b 4000\n",
       Status::kLoaded,
       {{"Kelvox.top.a", -2147483648},
        {"Kelvox.top.b", 4000},
        {"Kelvox.top.a", 4000},
        {"Kelvox.top.b", 4000}},
       Lines{"2 row height(s) above 4000 pixels taken as 4000", "Loaded signals from list.sig",
             "0 warning(s) "}},
      {"two names the design lacks",
       kHeader + "Kelvox.top.x 20\nKelvox.top.a 21\nKelvox.gone 22\n",
       Status::kLoaded,
       {{"Kelvox.top.a", 21}},
       Loaded(2, {"Can't find wire: Kelvox.top.x 20", "Can't find wire: Kelvox.gone 22"})},
      {"no final line feed",
       kHeader + "Kelvox.top.a 3\nKelvox.top.b 4",
       Status::kLoaded,
       {{"Kelvox.top.a", 3}, {"Kelvox.top.b", 4}},
       Loaded(0)},
      {"saved with CR LF line ends",
       "Kelvox Waveform Viewer\r\nThis file is program generated. Do not edit.\r\nx\r\n\r\nKelvox.top.a "
       "9\r\n",
       Status::kLoaded,
       {{"Kelvox.top.a", 9}},
       Loaded(0)},
      {"a name alone, after good lines",
       kHeader + "Kelvox.top.a 3\nKelvox.top.b\nKelvox.top.u1.c 5\n",
       Status::kCannotParse,
       {},
       {"Can't parse: Kelvox.top.b"}},
      {"a height too large for an int",
       kHeader + "Kelvox.top.a 99999999999\n",
       Status::kCannotParse,
       {},
       {"Can't parse: Kelvox.top.a 99999999999"}},
      {"just past the int's range",
       kHeader + "Kelvox.top.a -2147483649\n",
       Status::kCannotParse,
       {},
       {"Can't parse: Kelvox.top.a -2147483649"}},
      {"a sign without digits",
       kHeader + "Kelvox.top.a -\n",
       Status::kCannotParse,
       {},
       {"Can't parse: Kelvox.top.a -"}},
      {"an empty body line",
       kHeader + "Kelvox.top.a 3\n\nKelvox.top.b 4\n",
       Status::kCannotParse,
       {},
       {"Can't parse: "}},
      {"missing names then a bad line",
       kHeader + "Kelvox.nope 1\nKelvox.top.a x\n",
       Status::kCannotParse,
       {},
       {"Can't find wire: Kelvox.nope 1", "Can't parse: Kelvox.top.a x"}},
      {"empty file", "", Status::kForeign, {}, kForeign},
      {"second line with a trailing blank",
       "Kelvox Waveform Viewer\nThis file is program generated. Do not edit. \nx\n\n",
       Status::kForeign,
       {},
       kForeign},
      {"fourth line not empty",
       "Kelvox Waveform Viewer\nThis file is program generated. Do not edit.\nx\n \n",
       Status::kForeign,
       {},
       kForeign},
      {"header cut before the empty line",
       "Kelvox Waveform Viewer\nThis file is program generated. Do not edit.\nx\n",
       Status::kForeign,
       {},
       kForeign},
      {"first line without its line feed", "Kelvox Waveform Viewer", Status::kForeign, {}, kForeign},
      {"a configuration file",
       kHeader + "600 800 200 120 80\n1 0 -11 0 8\nDejaVu Sans\n",
       Status::kCannotParse,
       {},
       {"Can't find wire: 600 800 200 120 80", "Can't find wire: 1 0 -11 0 8", "Can't parse: DejaVu Sans"}},
  };
  for (const Case& c : cases) {
    FakeDesign design;
    TKxSignalFileRead read = ReadText(c.text, design);
    EXPECT_EQ(read.status, c.status) << c.label;
    EXPECT_TRUE(read.EmptiesPage()) << c.label;
    ExpectRows(read, c.rows, design, c.label);
    EXPECT_EQ(read.messages, c.messages) << c.label;
  }
}

// The third header line is skipped whole, however long: were it read in
// pieces, its rest would be taken for the fourth line and the file judged
// foreign.
TEST(SignalListFileTest, LongLinesAreJudgedWhole) {
  FakeDesign design;
  const std::string long_note(200000, 'n');
  const std::string header =
      std::string(kFileHeaderTitle) + "\n" + kFileHeaderNotice + "\n" + long_note + "\n\n";
  TKxSignalFileRead read = ReadText(header + "Kelvox.top.a 4\n", design);
  EXPECT_EQ(read.status, Status::kLoaded);
  ExpectRows(read, {{"Kelvox.top.a", 4}}, design, "long third line");

  // A name of a megabyte is one name the design lacks, looked up whole,
  // and quoted at a readable length.
  const std::string huge_name = "Kelvox.top." + std::string(1 << 20, 'a');
  design.asked.clear();
  read = ReadText(kHeader + huge_name + " 5\nKelvox.top.b 6\n", design);
  EXPECT_EQ(read.status, Status::kLoaded);
  ExpectRows(read, {{"Kelvox.top.b", 6}}, design, "huge name");
  ASSERT_EQ(design.asked.size(), 2u);
  EXPECT_EQ(design.asked[0], huge_name);
  EXPECT_EQ(read.warnings, 1);
  ASSERT_EQ(read.messages.size(), 3u);
  EXPECT_EQ(read.messages[0].rfind("Can't find wire: Kelvox.top.aaaa", 0), 0u);
  EXPECT_LT(read.messages[0].size(), 300u);
  const std::string length = "(" + std::to_string(huge_name.size() + 2) + " bytes)";
  EXPECT_NE(read.messages[0].find(length), std::string::npos) << read.messages[0];

  // A big file without a line feed (a dump picked by mistake) is judged
  // foreign at its first bytes, without reading it all.
  std::istringstream blob(std::string(8 << 20, 'x'));
  EXPECT_EQ(ReadSignalList(blob, "list.sig", design.Finder()).status, Status::kForeign);
  blob.clear();
  EXPECT_LT(blob.tellg(), 100);

  // Judged whole: a name that starts like a real one is still not it.
  design.asked.clear();
  read = ReadText(kHeader + "Kelvox.top.a" + std::string(70000, 'x') + " 1\n", design);
  EXPECT_TRUE(read.found.empty());
  EXPECT_EQ(read.warnings, 1);
}

// Binary bytes: a zero byte would cut the name where the host takes it,
// and find another signal; such a name is one the design lacks.
TEST(SignalListFileTest, BinaryBytesFindNothing) {
  FakeDesign design;
  const std::string zero_name = std::string("Kelvox.top.a\0junk", 17);
  TKxSignalFileRead read = ReadText(kHeader + zero_name + " 3\n\xff\xfe\x01 4\nKelvox.top.b 5\n", design);
  EXPECT_EQ(read.status, Status::kLoaded);
  ExpectRows(read, {{"Kelvox.top.b", 5}}, design, "binary");
  EXPECT_EQ(read.warnings, 2);
  EXPECT_EQ(design.asked, (Lines{"\xff\xfe\x01", "Kelvox.top.b"}));

  read = ReadText(kHeader + std::string("\0\0\0\n", 4), design);
  EXPECT_EQ(read.status, Status::kCannotParse);
  read = ReadText(std::string("\x7f"
                              "ELF\x02\x01\x01\0\0\0\n",
                              11),
                  design);
  EXPECT_EQ(read.status, Status::kForeign);
}

// A pipe (or a link to one) would block the read forever, before its
// first byte: anything but a regular file is refused without opening it.
TEST(SignalListFileTest, FilesThatCannotBeOpened) {
  TempFolder folder;
  FakeDesign design;
  const std::string pipe = folder.Path("pipe.sig"), link = folder.Path("link.sig");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(symlink(pipe.c_str(), link.c_str()), 0);
  const std::string not_a_file = " is not a regular file (a folder, a pipe or a device is not read)";
  for (const std::string& path : {folder.Path("missing.sig"), std::string(), folder.Dir(), pipe, link}) {
    TKxSignalFileRead read = ReadSignalListFile(path, design.Finder());
    EXPECT_EQ(read.status, Status::kCannotOpen) << path;
    EXPECT_FALSE(read.EmptiesPage()) << path;
    Lines expected{"Can't open " + path + " for read"};
    if (path == folder.Dir() || path == pipe || path == link) expected.push_back(path + not_a_file);
    EXPECT_EQ(read.messages, expected) << path;
  }
  EXPECT_TRUE(design.asked.empty());
}

TEST(SignalListFileTest, SavedListsReadBackTheSame) {
  TempFolder folder;
  FakeDesign design;
  const std::string path = folder.Path("kelvox.sig");

  TKxFileSave save = SaveSignalListFile(path, {});
  EXPECT_TRUE(save.saved);
  EXPECT_EQ(save.messages, Lines{"Saved data in " + path});
  EXPECT_EQ(TempFolder::Read(path), kHeader);  // an empty page: the header alone
  EXPECT_EQ(kHeader.substr(0, 68), "Kelvox Waveform Viewer\nThis file is program generated. Do not edit.\n");

  std::vector<TKxSignalListEntry> rows = {{"Kelvox.top.u1.c", 40, nullptr},
                                          {"Kelvox.top.a", 0, nullptr},
                                          {"Kelvox.top.b", -3, nullptr},
                                          {"Kelvox.top.a", 2147483647, nullptr}};
  save = SaveSignalListFile(path, rows);
  EXPECT_TRUE(save.saved);
  EXPECT_EQ(TempFolder::Read(path),
            kHeader + "Kelvox.top.u1.c 40\nKelvox.top.a 0\nKelvox.top.b -3\nKelvox.top.a 2147483647\n");
  TKxSignalFileRead read = ReadSignalListFile(path, design.Finder());
  EXPECT_EQ(read.status, Status::kLoaded);
  for (TKxSignalListEntry& row : rows) row.variable = design.Var(row.name);
  rows.back().height = kRowHeightMax;
  EXPECT_EQ(read.found, rows);
  EXPECT_EQ(read.messages, (Lines{"1 row height(s) above 4000 pixels taken as 4000",
                                  "Loaded signals from " + path, "0 warning(s) "}));
}

// A name the format cannot hold would read back as another line, or spoil
// the whole list: it is left out, and said so.
TEST(SignalListFileTest, NamesTheFormatCannotHoldAreLeftOut) {
  TempFolder folder;
  const std::string path = folder.Path("odd.sig");
  const std::vector<TKxSignalListEntry> rows = {
      {"Kelvox.top.a", 1, nullptr},           {"two words", 2, nullptr},  {"", 3, nullptr},
      {std::string("nul\0l", 5), 4, nullptr}, {"line\nfeed", 5, nullptr}, {"Kelvox.top.b", 6, nullptr}};
  TKxFileSave save = SaveSignalListFile(path, rows);
  EXPECT_TRUE(save.saved);
  EXPECT_EQ(save.messages, (Lines{"Can't save wire: two words",
                                  "Can't save wire: ", std::string("Can't save wire: nul\0l", 22),
                                  "Can't save wire: line\nfeed", "Saved data in " + path}));
  EXPECT_EQ(TempFolder::Read(path), kHeader + "Kelvox.top.a 1\nKelvox.top.b 6\n");
}

TEST(SignalListFileTest, FailedSavesSaySo) {
  TempFolder folder;
  const std::string no_folder = folder.Path("none/kelvox.sig");
  EXPECT_EQ(SaveSignalListFile(no_folder, {}).messages, Lines{"Can't open " + no_folder + " for write"});
  EXPECT_EQ(SaveSignalListFile(folder.Dir(), {}).messages,
            Lines{"Can't open " + folder.Dir() + " for write"});
  // A device that takes no byte: the save is not reported as done.
  TKxFileSave full = SaveSignalListFile("/dev/full", {{"Kelvox.top.a", 1, nullptr}});
  EXPECT_FALSE(full.saved);
  EXPECT_EQ(full.messages, Lines{"Can't write /dev/full"});
}

// Against the real kernel: a list saved from one load finds its signals
// again by name after the dump was rewritten and loaded again.
class SignalListReloadTest : public KelvoxTest::ViewerHostFixture {};

TEST_F(SignalListReloadTest, ListOutlivesAReloadOfTheDump) {
  const char* before =
      "$timescale 1 ns $end\n$scope module top $end\n$var wire 1 ! clk $end\n$var reg 4 \" count [3:0] $end\n"
      "$scope module u1 $end\n$var wire 1 # ready $end\n$upscope $end\n$upscope $end\n$enddefinitions $end\n"
      "#0\n0!\nb0 \"\n0#\n#10\n1!\n";
  ASSERT_EQ(Load(before), 0);
  std::vector<TKxSignalListEntry> rows;
  for (const char* name : {"Kelvox.top.count", "Kelvox.top.u1.ready", "Kelvox.top.clk"}) {
    TKxVar* v = host_.FindVar(name);
    ASSERT_NE(v, nullptr) << name;
    std::string full;
    ASSERT_TRUE(host_.VarText(v, static_cast<int>(kVarFullName), 0, full));
    rows.push_back({full, 17, nullptr});
  }
  TempFolder folder;
  const std::string path = folder.Path("kelvox.sig");
  ASSERT_TRUE(SaveSignalListFile(path, rows).saved);

  // The simulator ran again: u1.ready is gone, the span is longer.
  const char* after =
      "$timescale 1 ns $end\n$scope module top $end\n$var reg 4 \" count [3:0] $end\n$var wire 1 ! clk $end\n"
      "$upscope $end\n$enddefinitions $end\n#0\n0!\nb0 \"\n#10\n1!\n#50\nb1 \"\n";
  ASSERT_EQ(Load(after), 0);
  TKxSignalFileRead read =
      ReadSignalListFile(path, [this](const std::string& name) { return host_.FindVar(name); });
  EXPECT_EQ(read.status, Status::kLoaded);
  ASSERT_EQ(read.found.size(), 2u);
  EXPECT_EQ(read.found[0].variable, host_.FindVar("Kelvox.top.count"));
  EXPECT_EQ(read.found[1].variable, host_.FindVar("Kelvox.top.clk"));
  EXPECT_EQ(read.messages, (Lines{"Can't find wire: Kelvox.top.u1.ready 17", "Loaded signals from " + path,
                                  "1 warning(s) "}));
}

}  // namespace
