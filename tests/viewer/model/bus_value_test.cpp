// What a bus box shows of its value, read from the value text: a lower-case
// digit stands for bits that are all x (or all z), an upper-case one for
// some of them.
#include <gtest/gtest.h>

#include "viewer/waveform/model/kx_bus_value.h"

using namespace Kelvox;

namespace {

TEST(BusValueTest, AllXAllZAndSome) {
  const struct {
    const char* text;
    TKxBusValue kind;
  } cases[] = {
      {"1f", TKxBusValue::kPlain},       {"'h00_ff", TKxBusValue::kPlain},
      {"xx", TKxBusValue::kAllX},        {"'hxx_xx", TKxBusValue::kAllX},
      {"xxxx_xxxx", TKxBusValue::kAllX}, {"         x", TKxBusValue::kAllX},  // decimal
      {"zz", TKxBusValue::kAllZ},        {"'bzzzz", TKxBusValue::kAllZ},
      {"X", TKxBusValue::kSomeXZ},       {"xz", TKxBusValue::kSomeXZ},  // x and z bits
      {"3Z", TKxBusValue::kSomeXZ},      {"0000_x101", TKxBusValue::kSomeXZ},
      {"Z", TKxBusValue::kSomeXZ},       {"", TKxBusValue::kPlain},
      {"'h", TKxBusValue::kPlain},
  };
  for (const auto& c : cases) EXPECT_EQ(BusValueOf(c.text), c.kind) << "'" << c.text << "'";
}

}  // namespace
