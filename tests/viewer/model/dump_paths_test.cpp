// Every variable of a dump is reached through the path the program itself
// writes for it: the host's FindVar takes its full name, the console's
// scope and var commands take the names its listings show, and a signal
// list saved with every variable reads back every row. Tried on the
// dialects of many producers and on names of random bytes.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/kx_design_listing.h"
#include "kernel/design/kx_split_path.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_output.h"
#include "kernel/text/kx_path_text.h"
#include "kernel/vcd/kx_vcd_export.h"
#include "tests/support/vcd_dialect_dumps.h"
#include "tests/viewer/model/temp_folder.h"
#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_signal_list_file.h"

using namespace Kelvox;

namespace {

class DumpPathsTest : public KelvoxTest::ViewerHostFixture {
 protected:
  void SetUp() override {
    KelvoxTest::ViewerHostFixture::SetUp();
    // Answers compared whole: no re-flowing at 80 columns.
    KxOutput().Configure(KxOutput().Sink(), false, 80);
  }

  // The console's answer to a line, without the line's echo.
  std::string Answer(const std::string& line) {
    const std::string out = Console(line);
    return out.substr(out.find('\n') + 1);
  }

  std::string Console(const std::string& line) {
    {
      std::lock_guard<std::mutex> lock(KelvoxTest::WindowLog().mutex);
      KelvoxTest::WindowLog().console.clear();
    }
    host_.ConsoleLine(line);
    KxOutput().Flush();
    std::lock_guard<std::mutex> lock(KelvoxTest::WindowLog().mutex);
    return KelvoxTest::WindowLog().console;
  }

  std::string FullName(TKxVar* v) {
    std::string full;
    EXPECT_TRUE(host_.VarText(v, static_cast<int>(kVarFullName), 0, full));
    return full;
  }

  // Every variable is found by its full name through the host and the
  // console, and by the name the listing of its scope shows once the
  // console stands in that scope; a signal list of all of them reads back
  // whole.
  void ExpectEveryVariableReached() {
    const std::vector<TKxVar*> variables = DesignVariables();
    ASSERT_FALSE(variables.empty());
    std::vector<TKxSignalListEntry> rows;
    for (TKxVar* v : variables) {
      const std::string full = FullName(v);
      SCOPED_TRACE(full);
      EXPECT_EQ(host_.FindVar(full), v);
      const std::string description = Answer("var " + full);
      EXPECT_EQ(description.find("can't find"), std::string::npos) << description;
      // The scope's path: the full name without its last component.
      TKxSplitPath split;
      ASSERT_FALSE(split.Split(full.c_str(), false));
      std::string module_path;
      for (const std::string& component : split.Components())
        module_path += (module_path.empty() ? "" : ".") + component;
      const std::string scope = Console("scope " + module_path);
      EXPECT_EQ(scope.find("can't find"), std::string::npos) << scope;
      const std::string listed = Console("var");
      const std::string own = ConsoleName(v->name, true);
      EXPECT_NE(listed.find(own + " "), std::string::npos) << listed;
      EXPECT_EQ(Answer("var " + own), description);
      rows.push_back({full, static_cast<int>(rows.size()), nullptr});
    }
    KelvoxTest::TempFolder folder;
    const std::string path = folder.Path("all.sig");
    ASSERT_TRUE(SaveSignalListFile(path, rows).saved);
    const TKxSignalFileRead read =
        ReadSignalListFile(path, [this](const std::string& name) { return host_.FindVar(name); });
    EXPECT_EQ(read.warnings, 0) << testing::PrintToString(read.messages);
    ASSERT_EQ(read.found.size(), variables.size());
    for (std::size_t i = 0; i < variables.size(); ++i) {
      EXPECT_EQ(read.found[i].variable, variables[i]) << rows[i].name;
      EXPECT_EQ(read.found[i].height, static_cast<int>(i));
    }
  }
};

TEST_F(DumpPathsTest, EveryDialectsVariablesAreReached) {
  for (const KelvoxTest::TDialectDump& d : KelvoxTest::DialectDumps()) {
    SCOPED_TRACE(d.what);
    ASSERT_EQ(Load(d.text), 0);
    ExpectEveryVariableReached();
  }
}

// A name of random bytes: printable ones and those above 0x7F, as a dump
// may hold them in a name.
std::string RandomName(std::mt19937& random) {
  for (;;) {
    std::string name;
    for (int n = 1 + static_cast<int>(random() % 7); n > 0; --n) {
      const int c = 0x21 + static_cast<int>(random() % (0x100 - 0x21));
      if (c != 0x7F) name += static_cast<char>(c);
    }
    // What no producer writes, as the format cannot hold it: "$end" inside a
    // name ends its declaration, a trailing "[m:n]" is the declared range.
    if (name.find("$end") != std::string::npos || name.back() == ']') continue;
    return name;
  }
}

TEST_F(DumpPathsTest, RandomNamesAreReached) {
  std::mt19937 random(2024);
  for (int round = 0; round < 8; ++round) {
    std::string text = "$timescale 1ns $end\n";
    std::string changes = "#1\n";
    int codes = 0;
    // Scopes three deep, each with a few variables; names within a scope
    // differ, as the escaped and plain forms of one name are one name.
    std::vector<std::set<std::string>> taken(1);
    auto unique_name = [&](std::set<std::string>& names) {
      for (;;) {
        std::string name = RandomName(random);
        if (names.insert(std::string(PathComponentName(name))).second) return name;
      }
    };
    std::function<void(int)> scope = [&](int depth) {
      for (int v = static_cast<int>(random() % 4); v > 0; --v) {
        const std::string code = "c" + std::to_string(codes++);
        text += "$var reg 16 " + code + " " + unique_name(taken.back()) + " $end\n";
        // Each variable its own value, so that the console's answers tell
        // them apart.
        changes += "b" + std::bitset<16>(static_cast<unsigned>(codes)).to_string() + " " + code + "\n";
      }
      if (depth == 3) return;
      for (int s = 1 + static_cast<int>(random() % 3); s > 0; --s) {
        text += "$scope module " + unique_name(taken.back()) + " $end\n";
        taken.emplace_back();
        scope(depth + 1);
        taken.pop_back();
        text += "$upscope $end\n";
      }
    };
    scope(0);
    SCOPED_TRACE(text);
    ASSERT_EQ(Load(text + "$enddefinitions $end\n" + changes), 0);
    ExpectEveryVariableReached();
  }
}

}  // namespace
