// A waveform page's model over the real kernel, with a dump loaded and
// rows made, for the tests of the page's interaction.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace KelvoxTest {

// clk toggles every 10 (5 changes), data changes at 0, 15, 25, 40; wide is
// a 32-bit vector; bus a 4-bit vector with x and z; ch an 8-bit reg that
// spells a character; quiet is declared and never changes.
inline constexpr const char* kInteractionDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " data [7:0] $end
$var reg 32 # wide [31:0] $end
$var reg 4 $ bus [3:0] $end
$var real 64 % temp $end
$var reg 8 & ch [7:0] $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b101 "
b0 #
b0000 $
r1.5 %
b1000001 &
$end
#10
1!
#15
b10100000 "
b1x0z $
#20
0!
#25
b101 "
b10000000000000000000000000000101 #
#30
1!
b0100 $
#40
0!
b11111111 "
b1000010 &
)";

class WaveformModelFixture : public ViewerHostFixture {
 protected:
  void SetUp() override {
    ViewerHostFixture::SetUp();
    time_.SetPrecision(-9);
  }
  Kelvox::TKxVar* Var(const char* name) {
    Kelvox::TKxVar* v = host_.FindVar(name);
    EXPECT_NE(v, nullptr) << name;
    return v;
  }
  void LoadRows(const char* dump, std::initializer_list<const char*> names) {
    ASSERT_EQ(Load(dump), 0);
    model_.ResetView();
    model_.RefreshAfterRun();
    std::vector<Kelvox::TKxVar*> vars;
    for (const char* name : names) vars.push_back(Var(name));
    model_.AddSignals(vars);
  }
  // The rows' variables' names, in order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const Kelvox::TKxWaveWire& row : model_.rows.Rows()) names.push_back(host_.VarName(row.var));
    return names;
  }
  void Select(std::initializer_list<std::size_t> positions) {
    for (std::size_t i : positions) model_.rows[i].selected = true;
  }

  Kelvox::TKxTimeSettings time_;
  Kelvox::TKxWaveformModel model_{host_, time_};
};

}  // namespace KelvoxTest
