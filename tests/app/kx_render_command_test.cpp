#include "app/kx_render_command.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/unique_temp_path.h"

using namespace Kelvox;

namespace {

constexpr const char* kDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 4 " count [3:0] $end
$upscope $end
$enddefinitions $end
#0
0!
b0000 "
#5
1!
b0001 "
#10
0!
)";

bool Parse(std::vector<const char*> args, TRenderOptions& options, std::string& error) {
  args.insert(args.begin(), {"kelvox", "--render"});
  return ParseRenderArguments(static_cast<int>(args.size()), args.data(), 1, options, error);
}

TEST(RenderCommand, ArgumentsAreReadOrRefusedWithAReason) {
  TRenderOptions options;
  std::string error;
  ASSERT_TRUE(Parse({"out.png", "in.vcd", "--size", "640x200", "--signals", "top.clk,top.count", "--from",
                     "2", "--to", "9", "--cursor", "3", "--cursor", "7", "--format", "top.count=sfixed2", "--analog", "top.count=lines-view"},
                    options, error))
      << error;
  EXPECT_EQ(options.request.out_path, "out.png");
  EXPECT_EQ(options.dump_path, "in.vcd");
  EXPECT_EQ(options.request.width, 640);
  EXPECT_EQ(options.request.height, 200);
  EXPECT_EQ(options.request.signal_names, (std::vector<std::string>{"top.clk", "top.count"}));
  EXPECT_EQ(options.request.from, 2u);
  EXPECT_EQ(options.request.to, 9u);
  EXPECT_EQ(options.request.cursors, (std::vector<uint64_t>{3, 7}));
  EXPECT_EQ(options.request.formats, (std::vector<std::pair<std::string, std::string>>{{"top.count", "sfixed2"}}));
  EXPECT_EQ(options.request.analog, (std::vector<std::pair<std::string, std::string>>{{"top.count", "lines-view"}}));
  TRenderOptions defaults;
  ASSERT_TRUE(Parse({"a.png", "b.vcd"}, defaults, error));
  EXPECT_EQ(defaults.request.width, 1280);
  EXPECT_EQ(defaults.request.height, 720);
  TRenderOptions width_only;
  ASSERT_TRUE(Parse({"a.png", "b.vcd", "--size", "640"}, width_only, error)) << error;
  EXPECT_EQ(width_only.request.width, 640);
  EXPECT_EQ(width_only.request.height, kRenderFitHeight);

  const std::vector<std::vector<const char*>> refused = {
      {"out.png"},
      {"out.png", "in.vcd", "more.vcd"},
      {"out.png", "in.vcd", "--size", "640x"},
      {"out.png", "in.vcd", "--size", "640x0"},
      {"out.png", "in.vcd", "--size", "0x100"},
      {"out.png", "in.vcd", "--size", "0"},
      {"out.png", "in.vcd", "--size", "100000x100"},
      {"out.png", "in.vcd", "--size", "64x48px"},
      {"out.png", "in.vcd", "--cursor", "soon"},
      {"out.png", "in.vcd", "--signals", "a,,b"},
      {"out.png", "in.vcd", "--to"},
      {"out.png", "in.vcd", "--width", "5"},
      {"out.png", "in.vcd", "--format", "top.count"},
      {"out.png", "in.vcd", "--format", "=hex"},
      {"out.png", "in.vcd", "--analog", "top.count"},
  };
  for (const auto& args : refused) {
    TRenderOptions o;
    error.clear();
    EXPECT_FALSE(Parse(args, o, error)) << args.back();
    EXPECT_FALSE(error.empty());
  }
}

class RenderRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dump_ = KelvoxTest::UniqueDumpPath("kelvox_render_");
    std::ofstream(dump_) << kDump;
  }
  void TearDown() override {
    std::remove(dump_.c_str());
    for (const std::string& path : outputs_) std::remove(path.c_str());
  }
  std::string Output(const char* suffix) {
    outputs_.push_back(KelvoxTest::UniqueDumpPath("kelvox_render_out_") + suffix);
    return outputs_.back();
  }
  int Run(TRenderOptions options, std::string& message) {
    if (options.dump_path.empty()) options.dump_path = dump_;
    std::ostringstream out;
    const int status = RunRenderCommand(options, out);
    message = out.str();
    return status;
  }
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }

  std::string dump_;
  std::vector<std::string> outputs_;
};

TEST_F(RenderRun, WritesAPictureOrAVectorPdf) {
  TRenderOptions options;
  options.request.out_path = Output(".png");
  options.request.width = 320;
  options.request.height = 100;
  options.request.cursors = {5};
  std::string message;
  ASSERT_EQ(Run(options, message), 0) << message;
  const QImage image(QString::fromStdString(options.request.out_path));
  EXPECT_EQ(image.size(), QSize(320, 100));

  // A width alone: as high as the header and the two rows with their
  // lines, and blank below none of them.
  options.request.height = kRenderFitHeight;
  ASSERT_EQ(Run(options, message), 0) << message;
  const QImage fitted(QString::fromStdString(options.request.out_path));
  EXPECT_EQ(fitted.width(), 320);
  EXPECT_GT(fitted.height(), 40);
  EXPECT_LT(fitted.height(), 100);
  options.request.signal_names = {"top.clk"};
  ASSERT_EQ(Run(options, message), 0) << message;
  EXPECT_LT(QImage(QString::fromStdString(options.request.out_path)).height(), fitted.height());

  options.request.height = 100;
  options.request.signal_names.clear();
  options.request.out_path = Output(".PDF");
  ASSERT_EQ(Run(options, message), 0) << message;
  std::ifstream pdf(options.request.out_path, std::ios::binary);
  const std::string head(std::istreambuf_iterator<char>(pdf), {});
  EXPECT_EQ(head.substr(0, 5), "%PDF-");
}

TEST_F(RenderRun, EachFailureIsOneLineAndNoFile) {
  struct TCase {
    const char* what;
    std::vector<std::string> signal_names;
    std::optional<uint64_t> from, to;
    std::vector<uint64_t> cursors;
    const char* out;
    const char* says;
    std::vector<std::pair<std::string, std::string>> formats = {};
    std::vector<std::pair<std::string, std::string>> analog = {};
  };
  const TCase cases[] = {
      {"unknown name", {"top.clk", "top.nothing"}, {}, {}, {}, nullptr, "no signal top.nothing"},
      {"empty range", {}, 8, 8, {}, nullptr, "does not lie before"},
      {"range past the end", {}, 2, 50, {}, nullptr, "outside the dump's span"},
      {"five cursors", {}, {}, {}, {1, 2, 3, 4, 5}, nullptr, "at most 4 cursors"},
      {"cursor past the end", {}, {}, {}, {99}, nullptr, "C0 at 99"},
      {"unwritable", {}, {}, {}, {}, "/nonexistent/folder/out.png", "can't write"},
      {"a bit in signed", {}, {}, {}, {}, nullptr, "no format signed for top.clk", {{"top.clk", "signed"}}},
      {"no such format", {}, {}, {}, {}, nullptr, "no format fixed200", {{"top.count", "fixed200"}}},
      {"format of no row", {"top.clk"}, {}, {}, {}, nullptr, "which is no row", {{"top.count", "hex"}}},
      {"no such style", {}, {}, {}, {}, nullptr, "no analog style dots", {}, {{"top.count", "dots"}}},
      {"a bit as analog", {}, {}, {}, {}, nullptr, "is no vector", {}, {{"top.clk", "steps"}}},
  };
  for (const TCase& c : cases) {
    TRenderOptions options;
    options.request.out_path = c.out ? c.out : Output(".png");
    options.request.signal_names = c.signal_names;
    options.request.from = c.from;
    options.request.to = c.to;
    options.request.cursors = c.cursors;
    options.request.formats = c.formats;
    options.request.analog = c.analog;
    std::string message;
    EXPECT_EQ(Run(options, message), 1) << c.what;
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.what << ": " << message;
    EXPECT_FALSE(Exists(options.request.out_path)) << c.what;
  }
  TRenderOptions options;
  options.request.out_path = Output(".png");
  options.dump_path = Output(".vcd");
  std::ofstream(options.dump_path) << "$var wire 1 ! clk $end\n@x\n";
  std::string message;
  EXPECT_EQ(Run(options, message), 1);
  EXPECT_NE(message.find("can't load"), std::string::npos) << message;
  EXPECT_FALSE(Exists(options.request.out_path));
}

}  // namespace

TEST_F(RenderRun, ASignalListGivesTheRowsAndTheirHeights) {
  std::ifstream dump(dump_);
  const std::string text(std::istreambuf_iterator<char>(dump), {});
  const std::size_t var = text.find("$var ");
  ASSERT_NE(var, std::string::npos);
  // The dump's first signal, by its full name, and one the dump lacks.
  std::istringstream words(text.substr(var));
  std::string kw, type, width, code, name;
  words >> kw >> type >> width >> code >> name;
  const std::string list = Output(".sig");
  std::ofstream(list) << "Kelvox Waveform Viewer\nThis file is program generated. Do not edit.\n"
                         "Saved by the Kelvox viewer; the data begins after the empty line.\n\n"
                      << "Kelvox.top." << name << " 40\nKelvox.top.gone 20\n";
  TRenderOptions options;
  options.request.out_path = Output(".png");
  options.request.width = 320;
  options.request.height = 100;
  options.view_file = list;
  std::string message;
  ASSERT_EQ(Run(options, message), 0) << message;
  EXPECT_NE(message.find("Can't find wire: Kelvox.top.gone"), std::string::npos) << message;
  EXPECT_NE(message.find("1 warning(s)"), std::string::npos) << message;
  EXPECT_TRUE(Exists(options.request.out_path));

  // Fitted to its rows, the picture is the top of a taller one: the row
  // keeps the list's height there too, and nothing is cut off below it.
  options.request.height = kRenderFitHeight;
  ASSERT_EQ(Run(options, message), 0) << message;
  const QImage fitted(QString::fromStdString(options.request.out_path));
  options.request.height = fitted.height() + 60;
  ASSERT_EQ(Run(options, message), 0) << message;
  const QImage taller(QString::fromStdString(options.request.out_path));
  EXPECT_EQ(taller.copy(0, 0, fitted.width(), fitted.height()).convertToFormat(fitted.format()), fitted);
}

// The first module with signals was looked for by recursion, which 60000
// nested scopes overflowed.
TEST_F(RenderRun, TheSignalsOfADeepDesignAreFound) {
  std::string dump = "$timescale 1ns $end\n$scope module empty $end\n$upscope $end\n";
  for (int i = 0; i < 60000; ++i) dump += "$scope module m" + std::to_string(i) + " $end\n";
  dump += "$var wire 1 ! deep $end\n";
  for (int i = 0; i < 60000; ++i) dump += "$upscope $end\n";
  std::ofstream(dump_) << dump << "$enddefinitions $end\n#0\n0!\n#10\n1!\n";
  TRenderOptions options;
  options.request.out_path = Output(".png");
  options.request.width = 200;
  options.request.height = 60;
  std::string message;
  ASSERT_EQ(Run(options, message), 0) << message;
  EXPECT_TRUE(Exists(options.request.out_path));
}

// --view takes any of the three kinds by content: here a view and a
// GTKWave save file naming the same first signal, one also a signal the
// dump lacks.
TEST_F(RenderRun, AViewOrAGtkwaveSaveFileGivesTheRows) {
  std::ifstream dump(dump_);
  const std::string text(std::istreambuf_iterator<char>(dump), {});
  std::istringstream words(text.substr(text.find("$var ")));
  std::string kw, type, width, code, name;
  words >> kw >> type >> width >> code >> name;
  const std::string view = Output(".txt"), save = Output(".any");
  std::ofstream(view) << "Kelvox view 1\nrange 2 8\ncursor C1 4\nsignal \"Kelvox.top." << name
                      << "\" height=40\nsignal \"Kelvox.top.gone\"\n";
  std::ofstream(save) << "[*]\n[timestart] 2\n*-1 4\n@28\ntop." << name << "\n";
  for (const std::string& file : {view, save}) {
    TRenderOptions options;
    options.request.out_path = Output(".png");
    options.request.width = 320;
    options.request.height = 100;
    options.view_file = file;
    std::string message;
    ASSERT_EQ(Run(options, message), 0) << message;
    EXPECT_EQ(message.find("Can't find wire: Kelvox.top.gone") != std::string::npos, file == view) << message;
    EXPECT_TRUE(Exists(options.request.out_path));
  }
  const char* args[] = {"kelvox", "--render", "out.png", "in.vcd", "--view", "v.kvw"};
  TRenderOptions parsed;
  std::string error;
  ASSERT_TRUE(ParseRenderArguments(6, args, 1, parsed, error)) << error;
  EXPECT_EQ(parsed.view_file, "v.kvw");
}
