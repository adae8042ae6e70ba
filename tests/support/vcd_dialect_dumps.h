// Small dumps in the dialects of producers other than the usual
// simulators, one for each: variables outside any scope, a time scale of
// 244 ns, scopes without a name, zero-width variables with empty values,
// names of every kind. Shared by the reader's tests and the tests of the
// paths that reach their variables (console, host, signal list).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace KelvoxTest {

struct TDialectDump {
  const char* what;
  std::string text;
  int warnings;
  // Full name (as the program writes it) and the history of each variable.
  std::vector<std::pair<std::string, std::string>> histories;
};

inline const std::vector<TDialectDump>& DialectDumps() {
  const std::string end = "$enddefinitions $end\n";
  static const std::vector<TDialectDump> dumps = {
      {"variables outside any scope",
       "$timescale 1ns $end\n$var reg 1 ! reg $end\n$var wire 4 \" bus $end\n$scope module top $end\n"
       "$var wire 1 # a $end\n$upscope $end\n$var wire 1 $ late $end\n" +
           end + "#0\n1!\nb1010 \"\n0#\n1$\n#5\n0!\n",
       0,
       {{"Kelvox.reg", "0:1 5:0"},
        {"Kelvox.bus", "0:1010"},
        {"Kelvox.top.a", "0:0"},
        {"Kelvox.late", "0:1"}}},
      {"a time scale of 244 ns",
       "$timescale 244 ns $end\n$scope module top $end\n$var wire 1 ! a $end\n"
       "$upscope $end\n" +
           end + "#1\n1!\n#3\n0!\n",
       0,
       {{"Kelvox.top.a", "244:1 732:0"}}},
      {"scopes without a name",
       "$timescale 1ps $end\n$scope module  $end\n$var wire 1 ! a $end\n$scope module inner $end\n"
       "$var wire 1 \" b $end\n$upscope $end\n$upscope $end\n$scope module $end\n$var wire 1 # c $end\n"
       "$upscope $end\n" +
           end + "#2\n1!\n0\"\n1#\n",
       0,
       {{"Kelvox.\\ .a", "2:1"}, {"Kelvox.\\ .inner.b", "2:0"}, {"Kelvox.\\ .c", "2:1"}}},
      {"zero-width variables and empty values",
       "$timescale 1ns $end\n$scope module top $end\n$var wire 0 H read_idx $end\n$var wire -1 I minus $end\n"
       "$var wire 1 ! a $end\n$var reg 4 % v [3:0] $end\n$upscope $end\n" +
           end + "#0\nb H\n1!\nb I\n#5\nb H\n0!\nb1 %\n#6\nb0 H\n",
       2,
       {{"Kelvox.top.read_idx", "0:x 5:x 6:0"},
        {"Kelvox.top.minus", "0:x"},
        {"Kelvox.top.a", "0:1 5:0"},
        {"Kelvox.top.v", "5:0001"}}},
      {"names of every kind",
       "$timescale 1ns $end\n$scope module top $end\n$scope begin $ivl_for_loop0 $end\n$var integer 32 ! i "
       "$end\n"
       "$upscope $end\n$scope module svfloat::ffunc $end\n$var wire 1 \" ROOT/PROBE1 $end\n$upscope $end\n"
       "$scope module vunit_lib.run_pkg $end\n$var wire 1 # 0 $end\n$var wire 1 $ (gen) $end\n$upscope $end\n"
       "$scope module u$2 $end\n$var wire 1 % c$x $end\n$var wire 1 & c$y $end\n$var wire 1 ' a|b>c?d@e "
       "$end\n"
       "$var wire 1 ( \xc3\xa9t\xe9 $end\n$var wire 1 ) \\esc.aped $end\n$upscope $end\n$upscope $end\n" +
           end + "#1\nb111 !\n1\"\n1#\n0$\n1%\n0&\nz'\n1(\nx)\n",
       0,
       {{"Kelvox.top.$ivl_for_loop0.i", "1:" + std::string(29, '0') + "111"},
        {"Kelvox.top.svfloat::ffunc.ROOT/PROBE1", "1:1"},
        {"Kelvox.top.\\vunit_lib.run_pkg .0", "1:1"},
        {"Kelvox.top.\\vunit_lib.run_pkg .(gen)", "1:0"},
        {"Kelvox.top.u$2.c$x", "1:1"},
        {"Kelvox.top.u$2.c$y", "1:0"},
        {"Kelvox.top.u$2.a|b>c?d@e", "1:z"},
        {"Kelvox.top.u$2.\xc3\xa9t\xe9", "1:1"},
        {"Kelvox.top.u$2.\\esc.aped", "1:x"}}},
      // Python producers (migen, some cocotb helpers) write time marks with
      // a fraction, and may begin the changes without $enddefinitions.
      {"time marks with fractions",
       "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$var wire 2 \" d $end\n"
       "$upscope $end\n" +
           end + "#0\n1!\nb00 \"\n#3.0\n0!\n#4.25\nb11 \"\n#10\n1!\n",
       1,
       {{"Kelvox.top.a", "0:1 3:0 10:1"}, {"Kelvox.top.d", "0:00 4:11"}}},
      {"$dumpvars without $enddefinitions",
       "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n"
       "$dumpvars\n0!\n$end\n#5\n1!\n",
       1,
       {{"Kelvox.top.a", "0:0 5:1"}}},
      {"a time mark without $enddefinitions",
       "$timescale 1ns $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n"
       "#0\n0!\n#5.0\n1!\n",
       1,
       {{"Kelvox.top.a", "0:0 5:1"}}},
  };
  return dumps;
}

}  // namespace KelvoxTest
