// Finding signals anywhere in a design of 10^6 signals: how long after the
// user's keystroke the first matches are handed to the window, and how
// long the whole search takes, for a part of the name, a wildcard pattern
// and a regular expression, matches early, late and nowhere; and how long
// the signal index takes to build through the host after a load (once per
// design).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "host/kx_host.h"
#include "viewer/model/kx_signal_index.h"
#include "viewer/model/kx_signal_search.h"
#include "viewer/model/kx_viewer_host.h"

using namespace Kelvox;

namespace {

constexpr std::size_t kSignals = 1'000'000;
constexpr const char* kDumpPath = "/tmp/kelvox_signal_search_bench.vcd";

using TClock = std::chrono::steady_clock;
double MsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

void NoStatus(unsigned) {}
void NoText(const char*) {}
void NoAfterLoad(int) {}
const TFormOps kNoWindow = {NoStatus, NoText, NoAfterLoad};

// A design of 1000 blocks of 10 units of 100 signals each.
std::string Name(std::size_t i) {
  return "top.block" + std::to_string(i / 1000) + ".unit" + std::to_string(i / 100 % 10) + ".sig_" +
         std::to_string(i % 100);
}

void Measure(const std::shared_ptr<const TKxSignalIndex>& index, TKxSignalSearchMode mode, const char* pattern,
             const char* what) {
  TKxSignalSearch search;
  std::string error;
  const TClock::time_point start = TClock::now();
  if (!search.Start(index, mode, pattern, error)) {
    std::printf("%-44s %s\n", what, error.c_str());
    return;
  }
  double first = -1;
  std::size_t found = 0;
  while (true) {
    const bool done = search.Finished();
    const std::size_t got = search.Take().size();
    if (got > 0 && first < 0) first = MsSince(start);
    found += got;
    if (done) break;
    std::this_thread::yield();
  }
  const double total = MsSince(start);
  if (first < 0) {
    std::printf("%-44s first match       -   all %8.1f ms  %7zu matches\n", what, total, found);
  } else {
    std::printf("%-44s first match %7.2f ms  all %8.1f ms  %7zu matches\n", what, first, total, found);
  }
}

}  // namespace

int main() {
  auto index = std::make_shared<TKxSignalIndex>();
  index->Reserve(kSignals, kSignals * 28);
  for (std::size_t i = 0; i < kSignals; ++i) index->Add(Name(i), reinterpret_cast<TKxVar*>(i + 1));
  std::printf("signal search over %zu signals (%zu threads of the machine)\n", index->Count(),
              static_cast<std::size_t>(std::thread::hardware_concurrency()));
  using M = TKxSignalSearchMode;
  Measure(index, M::kContains, "unit3.sig_4", "part of the name, matches all through");
  Measure(index, M::kContains, "block999.unit9.sig_99", "part of the name, one match at the end");
  Measure(index, M::kContains, "nothing_like_it", "part of the name, no match");
  Measure(index, M::kWildcard, "*block5*.sig_7", "wildcard, matches all through");
  Measure(index, M::kWildcard, "*block999.unit9*", "wildcard, matches at the end");
  Measure(index, M::kRegex, "unit[37]\\.sig_1[0-9]$", "regular expression, matches all through");
  Measure(index, M::kRegex, "block99[0-9]\\.unit9\\.sig_99$", "regular expression, matches at the end");

  // The index of a loaded design of as many signals, through the host.
  THostWindow window;
  window.form_open = [](const THostOps*) { return &kNoWindow; };
  if (!HostStart(false, window)) return 1;
  {
    std::ofstream out(kDumpPath);
    out << "$timescale 1ns $end\n$scope module top $end\n";
    for (std::size_t b = 0; b < 1000; ++b) {
      out << "$scope module block" << b << " $end\n";
      for (std::size_t u = 0; u < 10; ++u) {
        out << "$scope module unit" << u << " $end\n";
        for (std::size_t s = 0; s < 100; ++s) out << "$var wire 1 s" << (b * 1000 + u * 100 + s) << " sig_" << s << " $end\n";
        out << "$upscope $end\n";
      }
      out << "$upscope $end\n";
    }
    out << "$upscope $end\n$enddefinitions $end\n#0\n";
  }
  TKxViewerHost host(&HostOps());
  if (host.LoadVcd(kDumpPath) != 0) return 1;
  std::remove(kDumpPath);
  const TClock::time_point start = TClock::now();
  const TKxSignalIndex built = BuildSignalIndex(host);
  std::printf("the index of a loaded design of %zu signals, built through the host: %.0f ms\n", built.Count(),
              MsSince(start));
  HostStop();
  return 0;
}
