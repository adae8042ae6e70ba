// Speed of the value-text writers and readers at the widths the viewer
// meets: one narrow value text per drawn waveform box, one read per VCD
// value change, and the widest values the kernel holds.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "kernel/text/kx_literal.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_digits.h"
#include "kernel/text/kx_radix_read.h"

using namespace Kelvox;
using KelvoxBench::NanosPerCall;

namespace {

// Each timed call stores part of its result here. The store to a volatile must be carried out, so
// the optimizer can't drop the conversion that feeds it.
volatile std::size_t gSink;

}  // namespace

int main() {
  std::mt19937 rng(1);
  std::string out;
  out.reserve(1 << 20);

  for (uint32_t width : {8u, 32u, 64u, 128u, 1024u}) {
    // With the b plane all zero the value has no x or z digits, so the writers are timed on plain
    // numbers.
    std::vector<uint32_t> a(MwWordCount(width)), b(MwWordCount(width), 0);
    for (auto& w : a) w = rng();
    // Wide values get a tenth of the calls, and decimal below a quarter of those: at width 128
    // that is 200000 hex calls and 50000 decimal ones.
    const long calls = width <= 64 ? 2000000 : 200000;
    const double hex = NanosPerCall(calls, [&](long) {
      out.clear();
      HexDigits(a.data(), b.data(), width, out);
      gSink = out.size();
    });
    const double bin = NanosPerCall(calls, [&](long) {
      out.clear();
      BinaryDigits(a.data(), b.data(), width, out);
      gSink = out.size();
    });
    const double dec = NanosPerCall(calls / 4, [&](long) {
      out.clear();
      DecimalDigits(a.data(), b.data(), width, 0, out);
      gSink = out.size();
    });
    std::string text;
    // The text is made once, outside the timed call, so the figure below is that of reading alone.
    BinaryDigits(a.data(), b.data(), width, text);
    const double read = NanosPerCall(calls, [&](long) {
      ReadBinary(text, width, a.data(), b.data());
      gSink = a[0];
    });
    std::printf("width %5u: hex %8.1f ns, binary %8.1f ns, decimal %9.1f ns, read binary %8.1f ns\n", width,
                hex, bin, dec, read);
  }

  // The widest value to decimal, and the literal scan of a VCD change.
  const uint32_t width = kKxMaxWidth;
  std::vector<uint32_t> a(MwWordCount(width)), b(MwWordCount(width), 0);
  for (auto& w : a) w = rng();
  // Five calls are enough at this width, as one call is long against the clock's resolution. The
  // text is cleared at the start of each call, so out.size() below is the digit count of one
  // conversion, not of five.
  const double wide = NanosPerCall(5, [&](long) {
    out.clear();
    DecimalDigits(a.data(), b.data(), width, 0, out);
    gSink = out.size();
  });
  std::printf("width %u to decimal: %.2f ms (%zu digits)\n", width, wide / 1e6, out.size());
  std::string digits;
  DecimalDigits2(a.data(), width, 0, digits);
  const double wide_read = NanosPerCall(5, [&](long) {
    ReadDecimal(digits, width, a.data(), b.data());
    gSink = a[0];
  });
  std::printf("width %u from decimal: %.2f ms\n", width, wide_read / 1e6);

  // One literal object serves all the calls, so its construction is not part of the figure.
  TKxLiteral lit;
  const std::string change = "'b10x1z0110100101";
  const double scan = NanosPerCall(2000000, [&](long) {
    ScanLiteral(change, lit);
    gSink = lit.width;
  });
  std::printf("ScanLiteral of a 16-digit binary change: %.1f ns\n", scan);
  return 0;
}
