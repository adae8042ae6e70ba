// The window starts only on a display that answers; otherwise one line
// and the terminal front-end, never Qt's abort.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/kx_display_check.h"

using namespace Kelvox;

namespace {

// The verdict is tested with a made-up environment and a fake probe, so no real display or
// variable of the machine has a say. Each row's name is printed when its check fails.
TEST(DisplayCheckTest, Verdicts) {
  struct Case {
    const char* name;
    TDisplayEnvironment env;
    // What the fake probe returns. Rows that expect a verdict against it, such as true with
    // kNoDisplay, show that the environment alone decided.
    bool x_answers;
    TDisplayVerdict want;
  };
  using V = TDisplayVerdict;
  const Case cases[] = {
      {"nothing set", {"", "", ""}, true, V::kNoDisplay},
      {"a display that answers", {":0", "", ""}, true, V::kWindow},
      {"a stale ssh -X display", {"localhost:10.0", "", ""}, false, V::kUnreachable},
      {"xcb chosen, display gone", {":5", "", "xcb"}, false, V::kUnreachable},
      {"xcb with options", {":5", "", "xcb:nograb"}, false, V::kUnreachable},
      {"xcb chosen without DISPLAY", {"", "", "xcb"}, true, V::kUnreachable},
      {"offscreen needs no display", {"", "", "offscreen"}, false, V::kWindow},
      {"wayland first in the list", {":5", "", "wayland;xcb"}, false, V::kWindow},
      {"a Wayland session", {"", "wayland-0", ""}, false, V::kWindow},
  };
  for (const Case& c : cases) {
    int asked = 0;
    // The probe counts its calls and checks that it is handed the display string unchanged, for
    // example "localhost:10.0" with its screen part.
    const auto probe = [&](const std::string& display) {
      ++asked;
      EXPECT_EQ(display, c.env.display) << c.name;
      return c.x_answers;
    };
    EXPECT_EQ(JudgeDisplay(c.env, probe), c.want) << c.name;
    // At most one call, not exactly one: a row such as offscreen can be settled without asking.
    EXPECT_LE(asked, 1) << c.name;
  }
  EXPECT_EQ(DisplayMessage(V::kUnreachable, {"localhost:10.0", "", ""}),
            "kelvox: can't open display localhost:10.0; starting the terminal front-end");
  EXPECT_EQ(DisplayMessage(V::kNoDisplay, {}),
            "kelvox: no display available (DISPLAY is not set); starting the terminal front-end");
}

// Two kinds of failure: a local display number that nothing is expected to serve, and a host under
// .invalid, a top-level domain reserved so that it never resolves.
TEST(DisplayCheckTest, ADisplayThatDoesNotExistDoesNotOpen) {
  EXPECT_FALSE(XDisplayOpens(":4711"));
  EXPECT_FALSE(XDisplayOpens("no-such-host.invalid:0"));
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(DisplayCheckTest, TheProgramStartsTheTerminalFrontEndInstead) {
  const std::string err = ::testing::TempDir() + "kelvox_display_check.err";
  // Both variables are unset because either could lead to another verdict, as the rows above show
  // for offscreen and wayland-0. With /dev/null as input the terminal front-end meets end of file
  // at once, and the test expects it to end with status 0.
  const std::string command = std::string("env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:4711 ") + KELVOX_BINARY +
                              " </dev/null >/dev/null 2>" + err;
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string text = ReadAll(err);
  // The search is anchored at position 0, so nothing may be printed before this line; text after
  // it is allowed, except messages of Qt's platform loading.
  EXPECT_EQ(text.rfind("kelvox: can't open display :4711; starting the terminal front-end\n", 0), 0u) << text;
  EXPECT_EQ(text.find("qt.qpa"), std::string::npos) << text;
  std::remove(err.c_str());
}

}  // namespace
