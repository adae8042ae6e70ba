// Kinds of the tokens of a VCD file, as the scanner reports them.
#pragma once

#include <cstdint>

namespace Kelvox {

enum TKxVcdToken : int8_t {
  kVcdComment = 0,
  kVcdDate = 1,
  kVcdVersion = 2,
  kVcdTimescale = 3,
  kVcdVar = 4,  // the token text is the variable type word
  kVcdScope = 5,
  kVcdUpscope = 6,
  kVcdEnddefinitions = 7,
  // Scope types after $scope.
  kVcdModule = 24,
  kVcdTask = 25,
  kVcdFunction = 26,
  kVcdBegin = 27,
  kVcdFork = 28,
  kVcdDumpon = 29,
  kVcdDumpoff = 30,
  kVcdDumpall = 31,
  kVcdDumpvars = 32,
  kVcdValue = '!',       // a scalar or vector change
  kVcdRealValue = '"',   // a real change
  kVcdTime = '#',        // a time mark
  kVcdError = '$',       // a token that failed to read; already reported
  kVcdEnd = '%',         // $end
  kVcdEndOfFile = '&',   // no more input
  kVcdStringValue = '\'', // a string change of an IEEE 1800 producer
};

}  // namespace Kelvox
