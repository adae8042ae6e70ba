// The window following a dump that a writer appends to, offscreen: the
// time from a write to the window having drawn it. The writer appends a
// final dump's bytes to a growing file in pieces at a steady rate, cut
// wherever a piece ends; the window, open on the growing file with rows
// for its first signals, notices, reads on and repaints by itself.
//
//   window_follow_bench [--rate MB/s] [--seconds S] [--rows N] <final.vcd> <growing.vcd>
//
// Make final.vcd with vcd_generate. growing.vcd is written anew and
// removed at the end. Runs on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_copy.h"
#include "viewer/kx_main_window.h"
#include "viewer/kx_viewer_start.h"
#include "viewer/waveform/kx_waveform_grid.h"
#include "viewer/waveform/kx_waveform_page.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPiecesPerSecond = 10;

// The full names of the first `count` variables the dump declares.
std::vector<std::string> FirstNames(const char* path, int count) {
  std::ifstream in(path);
  std::vector<std::string> scopes, names;
  std::string word;
  while (in >> word && static_cast<int>(names.size()) < count) {
    if (word == "$scope") {
      std::string kind, name;
      in >> kind >> name;
      scopes.push_back(name);
    } else if (word == "$upscope") {
      if (!scopes.empty()) scopes.pop_back();
    } else if (word == "$var") {
      std::string type, width, code, name;
      in >> type >> width >> code >> name;
      std::string full;
      for (const std::string& s : scopes) full += s + ".";
      names.push_back(full + name);
    } else if (word == "$enddefinitions") {
      break;
    }
  }
  return names;
}

// Records when the grid last began to paint.
class TPaintClock : public QObject {
 public:
  Clock::time_point last;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      last = Clock::now();
      ++paints;
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  double rate_mb = 10, seconds = 20;
  int rows = 20;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "--rate") == 0) rate_mb = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    else if (std::strcmp(argv[i], "--rows") == 0) rows = std::atoi(argv[i + 1]);
    else break;
  }
  if (argc - i != 2 || rate_mb <= 0 || seconds <= 0 || rows <= 0) {
    std::fprintf(stderr, "usage: %s [--rate MB/s] [--seconds S] [--rows N] <final.vcd> <growing.vcd>\n", argv[0]);
    return 2;
  }
  const char* final_path = argv[i];
  const char* growing = argv[i + 1];
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;  // the window's settings stay out of the user's
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  int qt_argc = 1;
  QApplication app(qt_argc, argv);

  std::FILE* from = std::fopen(final_path, "rb");
  if (!from || std::fseek(from, 0, SEEK_END) != 0) {
    std::fprintf(stderr, "window_follow_bench: can't open %s\n", final_path);
    return 1;
  }
  const uint64_t total = static_cast<uint64_t>(std::ftell(from));
  std::rewind(from);
  const uint64_t piece = static_cast<uint64_t>(rate_mb * 1e6 / kPiecesPerSecond);
  const uint64_t live = std::min<uint64_t>(total / 2, static_cast<uint64_t>(rate_mb * 1e6 * seconds));
  const uint64_t first = total - live;
  std::FILE* to = std::fopen(growing, "wb");
  std::vector<char> buffer(1 << 20);
  if (!to || !KelvoxBench::CopyBytes(from, to, first, buffer)) {
    std::fprintf(stderr, "window_follow_bench: can't write %s\n", growing);
    return 1;
  }

  Kelvox::TFormKelvoxDLL* window = Kelvox::StartViewer();
  if (!window) return 1;
  const Clock::time_point load_start = Clock::now();
  window->OpenVcdFile(QString::fromLocal8Bit(growing));
  while (window->Loading()) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
  const double load_seconds = std::chrono::duration<double>(Clock::now() - load_start).count();
  std::vector<Kelvox::TKxVar*> vars;
  for (const std::string& name : FirstNames(final_path, rows))
    if (Kelvox::TKxVar* v = window->Host().FindVar(name)) vars.push_back(v);
  window->WaveformPage()->AddSignals(vars);
  window->resize(1600, 900);
  window->show();
  window->PageControl()->setCurrentIndex(2);
  TPaintClock paint;
  window->WaveformPage()->Grid()->viewport()->installEventFilter(&paint);
  app.processEvents();

  std::mutex lock;
  std::vector<Clock::time_point> written;  // when each piece was written
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    Clock::time_point next = Clock::now();
    for (uint64_t at = first; at < total;) {
      next += std::chrono::milliseconds(1000 / kPiecesPerSecond);
      std::this_thread::sleep_until(next);
      const uint64_t n = std::min(piece, total - at);
      if (!KelvoxBench::CopyBytes(from, to, n, buffer)) break;
      at += n;
      const std::lock_guard<std::mutex> hold(lock);
      written.push_back(Clock::now());
    }
    writing = false;
  });

  // A read on takes the pieces written before it began; they are shown at
  // the first paint after the window refreshed.
  std::vector<double> latencies;
  std::size_t taken = 0, shown = 0;
  int appends_seen = window->AppendsShown();
  bool was_appending = false, refreshed = false;
  Clock::time_point idle_since = Clock::now();
  QTimer look;
  look.setInterval(1);
  QObject::connect(&look, &QTimer::timeout, [&] {
    const bool appending = window->Appending();
    if (appending && !was_appending) {
      const std::lock_guard<std::mutex> hold(lock);
      taken = written.size();
    }
    was_appending = appending;
    if (window->AppendsShown() != appends_seen) {
      appends_seen = window->AppendsShown();
      refreshed = true;
      paint.last = Clock::time_point{};
    }
    if (refreshed && paint.last != Clock::time_point{}) {
      refreshed = false;
      const std::lock_guard<std::mutex> hold(lock);
      for (; shown < taken; ++shown) latencies.push_back(std::chrono::duration<double>(paint.last - written[shown]).count());
    }
    if (appending || writing) idle_since = Clock::now();
    // Pieces not shown yet keep the bench waiting for the read on that
    // takes them, but not for ever: one written after the look above saw a
    // read on begin, yet before that read on asked for the file's size,
    // was read by it without being counted, and nothing reads on after.
    if (Clock::now() - idle_since > std::chrono::seconds(shown < written.size() ? 10 : 3)) app.quit();
  });
  look.start();
  app.exec();
  writer.join();
  std::fclose(to);
  std::fclose(from);
  Kelvox::StopViewer();
  std::remove(growing);

  std::sort(latencies.begin(), latencies.end());
  double mean = 0;
  for (double l : latencies) mean += l;
  if (!latencies.empty()) mean /= static_cast<double>(latencies.size());
  const auto at = [&](double q) {
    return latencies.empty() ? 0.0
                             : latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(q * latencies.size()))];
  };
  std::printf("final dump      %.1f MB; %.1f MB loaded in the window (%.2f s), %.1f MB appended at %.1f MB/s, %zu rows\n",
              total / 1e6, first / 1e6, load_seconds, live / 1e6, rate_mb, vars.size());
  std::printf("pieces shown    %zu of %zu, in %d reads on, %d paints\n", latencies.size(), written.size(),
              window ? appends_seen : 0, paint.paints);
  std::printf("write to window mean %.0f ms, median %.0f ms, 95%% %.0f ms, most %.0f ms\n", 1e3 * mean,
              1e3 * at(0.5), 1e3 * at(0.95), latencies.empty() ? 0.0 : 1e3 * latencies.back());
  return latencies.size() == written.size() ? 0 : 1;
}
