// What "--export" and "--render" say about a dump that does not load
// cleanly: the load's real reason (not a warning before it), where a dump
// broke off (what was read is used, as the console uses it, and the status
// is 1), and no control byte of the file reaching the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/kx_export_command.h"
#include "app/kx_render_command.h"
#include "tests/support/fst_step_writer.h"
#include "tests/support/unique_temp_path.h"

using namespace Kelvox;

namespace {

constexpr const char* kHeader =
    "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$var reg 4 \" n $end\n"
    "$upscope $end\n$enddefinitions $end\n";

struct TCase {
  const char* what;
  std::string dump;
  bool output;  // the file is written from what was read
  // DUMP stands for the path of the dump. A text that ends in a line feed must open the messages;
  // one without it may stand anywhere in them.
  const char* says;
};

// The bytes of an FST dump that its writer has only begun.
std::string FstJustBegun() {
  const std::string path = KelvoxTest::UniqueDumpPath("load_messages_fst_");
  KelvoxTest::TFstStepWriter writer(path, "run 1");
  // The bytes are read while the writer is still open, since closing it would finish the file and
  // the case of an unfinished dump would be lost. The copy in memory outlives the file, which is
  // removed here.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  writer.Close();
  std::remove(path.c_str());
  return bytes;
}

// Pairs of rows differ by one line feed: "b101" without it counts as a cut line that is not read,
// while with it the line is complete and is refused by its number. A break in the changes still
// leaves an output file; a break in the header leaves none.
std::vector<TCase> Cases() {
  const std::string h = kHeader;
  return {
      {"an FST still being written", FstJustBegun(), false,
       "kelvox: DUMP is still being written: it opens once its writer has flushed or closed it\n"},
      {"a warning, then a break", h + "#0\n0!\nb0 \"\n#10\n1!\n#5\n0!\n#20\nb1x \"\nq!\n#30\n1!\n", true,
       "kelvox: DUMP broke off at line 16 (VCD Parser (error): can't parse 'q!'); what was read before the "
       "break, "
       "up to time 20, is used\n"},
      {"cut inside a vector", h + "#0\n0!\nb0 \"\n#10\nb101", true,
       "broke off (VCD Parser: the last line has no line feed (the dump was cut there); it is not read)"},
      {"cut inside a vector's line", h + "#0\n0!\nb0 \"\n#10\nb101\n", true, "broke off at line 11 ("},
      {"cut in the header", "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a", false,
       "kelvox: can't load DUMP: VCD Parser: the last line has no line feed (the dump was cut there); it is not "
       "read\n"},
      {"cut in the header's line", "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a\n", false,
       "kelvox: can't load DUMP: VCD Parser (error): can't find $end (line 3)\n"},
      {"errors, read to the end", h + "#0\n0!\n1?\n#10\n1!\n", true,
       "kelvox: loading DUMP reported 1 error, the first: VCD Parser (error): unknown code ? (line 10)\n"},
      {"control bytes", h + "#0\n0!\n1\x1b]0;title\x07\n#10\n1!\n", true, "unknown code \\x1b]0;title\\x07 "},
  };
}

class CommandLoadMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    dump_ = KelvoxTest::UniqueDumpPath("load_messages_");
    out_ = KelvoxTest::UniqueDumpPath("load_messages_out_");
  }
  void TearDown() override {
    std::remove(dump_.c_str());
    std::remove(out_.c_str());
  }
  static bool Exists(const std::string& path) { return std::ifstream(path).good(); }
  std::string Expected(const char* says) const {
    std::string text = says;
    // Each search starts again at the front, so that every DUMP is replaced. This relies on the
    // path itself not containing DUMP, or the loop would find its own replacement without end.
    for (std::size_t at = text.find("DUMP"); at != std::string::npos; at = text.find("DUMP"))
      text.replace(at, 4, dump_);
    return text;
  }

  std::string dump_, out_;
};

TEST_F(CommandLoadMessages, ExportAndRenderGiveTheLoadsRealReason) {
  for (const TCase& c : Cases()) {
    std::ofstream(dump_, std::ios::binary) << c.dump;
    // Both commands get the same dump and must give the same reason, so one table serves the two.
    for (const bool render : {false, true}) {
      const std::string out = render ? out_ + ".png" : out_;
      // An output left from an earlier round would make the check for existence meaningless, so it
      // goes before the command runs.
      std::remove(out.c_str());
      std::ostringstream messages;
      int status = 0;
      if (render) {
        TRenderOptions options;
        options.dump_path = dump_;
        options.request.out_path = out;
        options.request.width = 200;
        options.request.height = 80;
        status = RunRenderCommand(options, messages);
      } else {
        TExportOptions options;
        options.dump_path = dump_;
        options.out_path = out_;
        status = RunExportCommand(options, messages);
      }
      const std::string text = messages.str();
      const std::string name = std::string(c.what) + (render ? " (render)" : " (export)");
      // The status is 1 even in rows where a file is written: what was read is kept, but the
      // caller is told that the load was not clean.
      EXPECT_EQ(status, 1) << name;
      EXPECT_EQ(Exists(out), c.output) << name << ": " << text;
      // TearDown removes only out_ itself, so the picture with ".png" added has to be removed
      // here.
      std::remove(out.c_str());
      const std::string says = Expected(c.says);
      if (says.back() == '\n')
        EXPECT_EQ(text.substr(0, says.size()), says) << name;
      else
        EXPECT_NE(text.find(says), std::string::npos) << name << ": " << text;
      // The cast matters where char is signed: a byte of 0x80 or more would be negative there and
      // would be taken for a control byte. Line feed is the one control byte allowed.
      for (const char c : text)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= ' ') << name << ": " << text;
    }
  }
}

// A dump whose time goes backwards exports its whole recorded span when
// no window is asked for; a window outside it says which end it passes.
TEST_F(CommandLoadMessages, TimeThatGoesBackwardsIsNoWindowOfTheUsers) {
  // The times run 10, then 5, so the recorded span is 5 to 10 although the last time in the file
  // is 5. A window from 40 passes its end and one up to 2 lies before its start.
  std::ofstream(dump_) << kHeader << "#10\n0!\n#5\n1!\n";
  struct {
    std::vector<const char*> extra;
    int status;
    const char* says;
  } cases[] = {
      {{}, 0, "Saved data in "},
      {{"--from", "40"}, 1, "kelvox: the window starts at 40, after the dump's last time 10\n"},
      {{"--to", "2"}, 1, "kelvox: the window ends at 2, before the dump's first time 5\n"},
  };
  for (const auto& c : cases) {
    // The arguments go through ExportMain as on a command line, so that leaving out "--from" and
    // "--to" is tested too, not just the values they set.
    std::vector<const char*> args{"kelvox", "--export", out_.c_str(), dump_.c_str()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    std::ostringstream messages;
    EXPECT_EQ(ExportMain(static_cast<int>(args.size()), args.data(), messages), c.status) << messages.str();
    EXPECT_EQ(messages.str().rfind(c.says, 0), 0u) << messages.str();
  }
}

}  // namespace
