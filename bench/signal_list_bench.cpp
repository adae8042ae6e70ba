// Showing a module's signals on the hierarchy page: how long the signal
// grid's list takes to build (names, details, sorted) for the first module
// of a loaded dump, by default the netlist of 10^6 signals in modules of
// 1000. Usage: signal_list_bench [DUMP.vcd] [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/kx_host.h"
#include "viewer/model/kx_signal_list.h"
#include "viewer/model/kx_viewer_host.h"

using namespace Kelvox;

namespace {

using TClock = std::chrono::steady_clock;

void NoStatus(unsigned) {}
void NoText(const char*) {}
void NoAfterLoad(int) {}
const TFormOps kNoWindow = {NoStatus, NoText, NoAfterLoad};

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "/work/dumps/net1m.vcd";
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
  THostWindow window;
  window.form_open = [](const THostOps*) { return &kNoWindow; };
  if (!HostStart(false, window)) return 1;
  TKxViewerHost host(&HostOps());
  if (host.LoadVcd(path) != 0) {
    std::fprintf(stderr, "cannot load %s\n", path);
    return 1;
  }
  // The first module that holds signals, going down first children.
  TKxModule* module = host.Navigate(host.TopModule(), kNavigateFirstChild);
  while (module && !host.FirstVariable(module)) module = host.Navigate(module, kNavigateFirstChild);
  if (!module) return 1;
  TKxSignalList list;
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i) {
    const TClock::time_point start = TClock::now();
    list.SetModule(host, module);
    ms.push_back(std::chrono::duration<double, std::milli>(TClock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("signal list of a module of %zu signals (%s): median %.3f ms, best %.3f ms over %d\n",
              list.ShownCount(), path, ms[ms.size() / 2], ms.front(), repeats);
  HostStop();
  return 0;
}
