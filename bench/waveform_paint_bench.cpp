// Paints the waveform page offscreen, as the window paints it, and prints
// how long a paint takes:
//   waveform_paint_bench --generate OUT.vcd [CHANGES]   writes the dump
//   waveform_paint_bench DUMP.vcd                       measures on it
// The generated dump has six busiest signals, a clock, 8-, 32- and 64-bit
// buses (the 8-bit one x now and then), a real and an event, each changing
// CHANGES times (default 10^7), and 34 quieter ones (17 with a hundredth
// of the changes, 17 with a ten-thousandth). The page's 40 rows are the
// first module's first 40 signals; the waveform column is 1920 pixels
// wide. Cases, one line each, the median of several paints on this one
// thread:
//   full, thousandth, closest  a whole repaint (every waveform cell drawn
//                              from its history) at the full span, at a
//                              thousandth of it and at the closest zoom
//   images                     once: the cells' images at the full span,
//                              which the window makes when the view has
//                              rested after a paint that drew the cells
//                              without them
//   cursor                     a cursor placed: the rows' value texts at it
//                              and the repaint it needs, the cells from
//                              their images
//   first                      once: the first paint of the full span,
//                              which makes the histories' summaries
// and the same with "busy-" for 40 rows of the six busiest signals over
// and over, with "bus32-boxes-" for 40 rows of the 32-bit bus as boxes
// and with "bus32-analog-" for the same rows as analog traces (lines,
// scaled over the whole dump, whose range is read before the cases).
// The page is painted at the screen's device pixel ratio, as the window
// paints it: QT_SCALE_FACTOR=2 measures a HiDPI screen.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/kx_headless.h"
#include "host/kx_host.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/kx_grid_painter.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/kx_wave_cell_cache.h"
#include "viewer/waveform/kx_wave_render.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_walk.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace {

constexpr int kRows = 40;
constexpr int kWaveWidth = 1920;
constexpr int kRepeats = 15;

// ---- The dump -------------------------------------------------------------------

class TWriter {
 public:
  explicit TWriter(std::FILE* file) : file_(file) { buffer_.reserve(1 << 22); }
  ~TWriter() { Flush(); }
  void Put(const char* text) { buffer_ += text; }
  void Put(const std::string& text) { buffer_ += text; }
  void Number(uint64_t n) {
    char digits[24];
    int i = 0;
    do {
      digits[i++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n);
    while (i) buffer_ += digits[--i];
  }
  void Binary(uint64_t value, int bits) {
    buffer_ += 'b';
    int top = bits - 1;
    while (top > 0 && !(value >> top & 1)) --top;  // leading zeros are implied
    for (int b = top; b >= 0; --b) buffer_ += (value >> b & 1) ? '1' : '0';
  }
  void Line() {
    buffer_ += '\n';
    if (buffer_.size() > (1u << 22) - 256) Flush();
  }
  void Flush() {
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }

 private:
  std::FILE* file_;
  std::string buffer_;
};

// Identifier codes: '!' + i, two characters for those past the first 90.
std::string Code(int i) {
  std::string code(1, static_cast<char>('!' + i % 90));
  if (i >= 90) code += static_cast<char>('!' + i / 90);
  return code;
}

bool Generate(const char* path, uint64_t changes) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  {
    TWriter w(file);
    w.Put("$timescale 1ns $end\n$scope module top $end\n");
    const char* busy[] = {"wire 1 {} clk",          "reg 8 {} bus8 [7:0]", "reg 32 {} bus32 [31:0]",
                          "reg 64 {} bus64 [63:0]", "real 64 {} level",    "event 1 {} tick"};
    for (int i = 0; i < 6; ++i) {
      std::string line = std::string("$var ") + busy[i] + " $end\n";
      line.replace(line.find("{}"), 2, Code(i));
      w.Put(line);
    }
    for (int i = 6; i < kRows; ++i) {
      w.Put("$var reg 16 " + Code(i) + (i < 23 ? " mid" : " quiet") + std::to_string(i) + " [15:0] $end\n");
    }
    w.Put("$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n");
    for (int i = 0; i < kRows; ++i) {
      if (i == 4) {
        w.Put("r0 " + Code(i) + "\n");
      } else if (i != 5) {
        w.Put("b0 " + Code(i) + "\n");
      }
    }
    w.Put("$end\n");
    uint64_t seed = 88172645463325252ull;
    for (uint64_t n = 1; n <= changes; ++n) {
      seed ^= seed << 13;
      seed ^= seed >> 7;
      seed ^= seed << 17;
      w.Put("#");
      w.Number(3 * n);
      w.Line();
      w.Put(n % 2 ? "1" : "0");
      w.Put(Code(0));
      w.Line();
      if (n % 100000 == 0) {
        w.Put("bxxxxxxxx");
      } else {
        w.Binary(seed & 0xFF, 8);
      }
      w.Put(" " + Code(1));
      w.Line();
      w.Binary(n * 2654435761u & 0xFFFFFFFF, 32);
      w.Put(" " + Code(2));
      w.Line();
      w.Binary(seed, 64);
      w.Put(" " + Code(3));
      w.Line();
      w.Put("r");
      w.Number(seed % 1000);
      w.Put(".5 " + Code(4));
      w.Line();
      w.Put("1" + Code(5));
      w.Line();
      for (int i = 6; i < kRows; ++i) {
        if (n % (i < 23 ? 100 : 10000) != static_cast<uint64_t>(i)) continue;
        w.Binary(seed >> i & 0xFFFF, 16);
        w.Put(" " + Code(i));
        w.Line();
      }
    }
  }
  return std::fclose(file) == 0;
}

// ---- The page -------------------------------------------------------------------

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

template <typename F>
double Median(F f) {
  std::vector<double> times;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f(i);
    times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

class TPage {
 public:
  TPage(TKxViewerHost& host, const std::vector<TKxVar*>& rows, bool analog) : model_(host, time_) {
    time_.SetPrecision(host.Precision());
    model_.ResetView();
    model_.cursors.SetColours(settings_.cursor);
    model_.AddSignals(rows);
    if (analog) {
      for (TKxWaveWire& row : model_.rows.Rows()) row.analog = kAnalogLines;
    }
    model_.RefreshAfterRun();
    font_ = RenderFont();
    text_height_ = QFontMetrics(font_).boundingRect("WpMgjq").height() + 2;
    model_.grid.SetDefaultRowHeight(text_height_ + kRowTextPadding);
    // The fixed columns and the grid lines, then 1920 pixels of waveforms.
    width_ = 4 + kTypeColumnNarrow + 64 + 64 + kWaveWidth;
    height_ = (text_height_ + kRowTextPadding + 1) * (kRows + 1) + 2 * text_height_ + 3;
    // As the window's backing store: device pixels of the screen's ratio.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    image_ = QImage(QSize(width_, height_) * ratio, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
    model_.grid.Layout(model_.rows.Count(), width_, height_, text_height_);
  }

  TKxWaveformModel& Model() { return model_; }
  int WaveWidth() const { return model_.grid.Width(kColWave); }

  // A paint of the whole page; with `anew` every waveform cell is drawn
  // from its history, as after a change of the view.
  void Paint(bool anew) { Paint(anew, QRegion(0, 0, width_, height_)); }
  // What the window repaints after a change of the cursors.
  void PaintCursors() { Paint(false, CursorChangeRegion(model_, marks_, height_)); }
  // What the window does once the view has rested: the images of the
  // cells a whole repaint drew without them.
  void MakeImages() { MakeCellImages(Picture(QRegion()), font_, image_.devicePixelRatio()); }

 private:
  TKxGridPicture Picture(const QRegion& dirty) {
    TKxGridPicture picture;
    picture.model = &model_;
    picture.settings = &settings_;
    picture.fit = &fit_;
    picture.cache = &cache_;
    picture.walk = &walk_;
    picture.textHeight = text_height_;
    picture.width = width_;
    picture.height = height_;
    picture.dirty = dirty;
    return picture;
  }
  void Paint(bool anew, const QRegion& dirty) {
    if (anew) cache_.Invalidate();
    const TKxGridRect wave = model_.grid.CellRect(kColWave, 0);
    model_.SyncRuler(wave.left, wave.right);
    QPainter painter(&image_);
    painter.setClipRegion(dirty);
    painter.setFont(font_);
    PaintGrid(painter, Picture(dirty));
    marks_ = CursorMarks(model_);
  }

 public:
  void ShowRange(uint64_t from, uint64_t to) {
    model_.view.Set(model_.view.FullStart(), model_.view.FullEnd(), Time(from), Time(to));
  }

 private:
  TKxTimeSettings time_;
  TKxDisplaySettings settings_;
  TKxWaveformModel model_;
  TKxTextFit fit_;
  TKxWaveCellCache cache_;
  TKxWaveWalk walk_;
  QFont font_;
  int text_height_ = 0;
  int width_ = 0, height_ = 0;
  QImage image_;
  TKxCursorMarks marks_;
};

void Report(const std::string& name, double ms) {
  const double ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  std::printf("case=%s rows=%d width=%d ratio=%g ms=%.2f\n", name.c_str(), kRows, kWaveWidth, ratio, ms);
  std::fflush(stdout);
}

// The cases on a page of these rows; their names start with `prefix`.
void Measure(TKxViewerHost& host, const std::vector<TKxVar*>& rows, const std::string& prefix, bool first,
             bool analog = false) {
  const auto made = std::chrono::steady_clock::now();
  TPage page(host, rows, analog);
  if (analog) Report(prefix + "range", Milliseconds(std::chrono::steady_clock::now() - made));
  if (page.WaveWidth() != kWaveWidth) std::fprintf(stderr, "waveform column %d wide\n", page.WaveWidth());
  TKxWaveformModel& model = page.Model();
  const uint64_t start = model.view.FullStart().Value(), end = model.view.FullEnd().Value();
  if (first) {
    const auto t0 = std::chrono::steady_clock::now();
    page.Paint(true);
    Report(prefix + "first", Milliseconds(std::chrono::steady_clock::now() - t0));
  }
  Report(prefix + "full", Median([&](int) { page.Paint(true); }));
  const uint64_t thousandth = (end - start) / 1000;
  const uint64_t middle = start + (end - start) / 2;
  page.ShowRange(middle, middle + thousandth);
  Report(prefix + "thousandth", Median([&](int) { page.Paint(true); }));
  while (model.view.ZoomIn()) {
  }
  Report(prefix + "closest", Median([&](int) { page.Paint(true); }));
  page.ShowRange(start, end);
  page.Paint(true);
  const auto idle = std::chrono::steady_clock::now();
  page.MakeImages();
  Report(prefix + "images", Milliseconds(std::chrono::steady_clock::now() - idle));
  Report(prefix + "cursor", Median([&](int i) {
           model.PlaceCursor(0, Time(start + (end - start) / kRepeats * static_cast<uint64_t>(i) + 7), -1);
           page.PaintCursors();
         }));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--generate") == 0) {
    const uint64_t changes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 10000000;
    if (!Generate(argv[2], changes)) {
      std::fprintf(stderr, "waveform_paint_bench: can't write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s --generate OUT.vcd [CHANGES] | %s DUMP.vcd\n", argv[0], argv[0]);
    return 2;
  }
  TKxHeadless headless;
  if (!headless.Started()) return 1;
  TKxViewerHost host(&HostOps());
  const auto t0 = std::chrono::steady_clock::now();
  if (host.LoadVcd(argv[1]) != 0) {
    std::fprintf(stderr, "waveform_paint_bench: can't load %s\n", argv[1]);
    return 1;
  }
  std::printf("loaded %s in %.1f s\n", argv[1], Milliseconds(std::chrono::steady_clock::now() - t0) / 1000);
  std::vector<TKxVar*> page;
  TKxModule* top = host.Navigate(host.TopModule(), kNavigateFirstChild);
  for (TKxVar* v = host.FirstVariable(top); v; v = host.NextVariable(v)) page.push_back(v);
  std::reverse(page.begin(), page.end());
  if (page.empty()) {
    std::fprintf(stderr, "waveform_paint_bench: no signals in the first module of %s\n", argv[1]);
    return 1;
  }
  for (std::size_t i = 0; page.size() < kRows; ++i) page.push_back(page[i]);
  page.resize(kRows);
  std::vector<TKxVar*> busy;
  for (int i = 0; i < kRows; ++i)
    busy.push_back(page[static_cast<std::size_t>(i % std::min<int>(6, page.size()))]);
  Measure(host, page, "", true);
  Measure(host, busy, "busy-", false);
  // The 32-bit bus, the third signal of the generated dump.
  if (page.size() > 2) {
    const std::vector<TKxVar*> bus32(kRows, page[2]);
    Measure(host, bus32, "bus32-boxes-", false);
    Measure(host, bus32, "bus32-analog-", true, true);
  }
  return 0;
}
