#include "viewer/waveform/kx_wave_render.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

#include "kernel/history/kx_dump.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/kx_grid_painter.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_view_apply.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

constexpr int kRenderFontPixels = 12;

std::string Number(uint64_t t) { return std::to_string(t); }

// The signals of a module, in the dump's order (a module lists its
// variables last declared first).
std::vector<TKxVar*> SignalsOf(TKxViewerHost& host, TKxModule* module) {
  std::vector<TKxVar*> found;
  for (TKxVar* v = host.FirstVariable(module); v; v = host.NextVariable(v)) found.push_back(v);
  std::reverse(found.begin(), found.end());
  return found;
}

// The signals of the first module below the top, or, where that one holds
// none (a simulator's wrapper scope, VHDL packages), of the first module in
// the tree's order that does.
std::vector<TKxVar*> FirstModuleSignals(TKxViewerHost& host, TKxModule* module) {
  for (TKxModule* m = module; m; m = host.Navigate(m, kNavigateNextSibling)) {
    std::vector<TKxVar*> found = SignalsOf(host, m);
    if (found.empty()) found = FirstModuleSignals(host, host.Navigate(m, kNavigateFirstChild));
    if (!found.empty()) return found;
  }
  return {};
}

std::vector<TKxVar*> FirstModuleSignals(TKxViewerHost& host) {
  TKxModule* top = host.TopModule();
  if (top && host.ModuleText(top, kModuleName) == "Kelvox") top = host.Navigate(top, kNavigateFirstChild);
  return FirstModuleSignals(host, top);
}

std::string FindSignals(TKxViewerHost& host, const TKxRenderRequest& request, std::vector<TKxVar*>& found) {
  if (request.signal_names.empty()) {
    found = FirstModuleSignals(host);
    return found.empty() ? "the dump holds no signals" : "";
  }
  for (const std::string& name : request.signal_names) {
    TKxVar* v = host.FindVar(name);
    if (!v) return "no signal " + name + " in the dump";
    found.push_back(v);
  }
  return {};
}

// The view and the cursors the request asks for, within the recorded span.
std::string PlaceView(TKxWaveformModel& model, const TKxRenderRequest& request) {
  const TKxWaveView& view = model.view;
  const uint64_t first = view.FullStart().Value(), end = view.FullEnd().Value();
  const std::string span = Number(first) + " to " + Number(end);
  if (request.from || request.to) {
    if (!view.HasSpan()) return "the dump records no span to show a range of";
    const uint64_t from = request.from.value_or(first), to = request.to.value_or(end);
    if (from >= to) return "--from " + Number(from) + " does not lie before --to " + Number(to);
    if (from < first || to > end)
      return "the range " + Number(from) + " to " + Number(to) + " lies outside the dump's span " + span;
    model.view.Set(view.FullStart(), view.FullEnd(), Time(from), Time(to));
  }
  if (request.cursors.size() > static_cast<std::size_t>(kCursorCount)) return "at most 4 cursors (C0 to C3)";
  for (std::size_t c = 0; c < request.cursors.size(); ++c) {
    const uint64_t t = request.cursors[c];
    if (t < first || t > end)
      return "cursor C" + std::to_string(c) + " at " + Number(t) + " lies outside the dump's span " + span;
    model.cursors.Place(static_cast<int>(c), Time(t));
  }
  model.rows.UpdateAllCursorTexts(model.Host(), model.cursors);
  model.UpdateButtons();
  return {};
}

void Paint(QPainter& painter, TKxWaveformModel& model, const TKxDisplaySettings& settings, int width,
           int height) {
  const QFont font = RenderFont();
  painter.setFont(font);
  painter.fillRect(QRect(0, 0, width, height), QGuiApplication::palette().color(QPalette::Base));
  TKxTextFit fit;
  TKxGridPicture picture;
  picture.model = &model;
  picture.settings = &settings;
  picture.fit = &fit;
  picture.textHeight = QFontMetrics(font).boundingRect("WpMgjq").height() + 2;
  picture.width = width;
  picture.height = height;
  picture.dirty = QRect(0, 0, width, height);
  model.grid.SetDefaultRowHeight(picture.textHeight + kRowTextPadding);
  model.grid.Layout(model.rows.Count(), width, height, picture.textHeight);
  const TKxGridRect wave = model.grid.CellRect(kColWave, 0);
  model.SyncRuler(wave.left, wave.right);
  PaintGrid(painter, picture);
}

bool EndsWithPdf(const std::string& path) {
  return QString::fromStdString(path).endsWith(".pdf", Qt::CaseInsensitive);
}

std::string Write(TKxWaveformModel& model, const TKxRenderRequest& request,
                  const TKxDisplaySettings& settings) {
  QSaveFile file(QString::fromStdString(request.out_path));
  const std::string cannot = "can't write " + request.out_path;
  if (!file.open(QIODevice::WriteOnly)) return cannot + ": " + file.errorString().toStdString();
  if (EndsWithPdf(request.out_path)) {
    QPdfWriter writer(&file);
    writer.setResolution(72);  // a pixel of the page is a point of the PDF
    writer.setPageSize(
        QPageSize(QSizeF(request.width, request.height), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive()) return cannot;
    Paint(painter, model, settings, request.width, request.height);
  } else {
    QImage image(request.width, request.height, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      Paint(painter, model, settings, request.width, request.height);
    }
    if (!image.save(&file, "PNG")) return cannot;
  }
  if (!file.commit()) return cannot + ": " + file.errorString().toStdString();
  return {};
}

}  // namespace

QFont RenderFont() {
  QFont font("DejaVu Sans");
  font.setPixelSize(kRenderFontPixels);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

std::string RenderWaveformPage(TKxViewerHost& host, const TKxRenderRequest& request,
                               const TKxDisplaySettings& settings) {
  std::vector<TKxVar*> signals_found;
  if (!request.view) {
    if (std::string error = FindSignals(host, request, signals_found); !error.empty()) return error;
  }
  TKxTimeSettings time;
  time.SetPrecision(host.Precision());
  TKxWaveformModel model(host, time);
  model.ResetView();
  model.cursors.SetColours(settings.cursor);
  // The view's rows of no height of their own take the picture's.
  model.grid.SetDefaultRowHeight(QFontMetrics(RenderFont()).boundingRect("WpMgjq").height() + 2 + kRowTextPadding);
  model.AddSignals(signals_found);
  // A signal list's heights, applied at the page's layout.
  if (!request.row_heights.empty()) model.grid.SetPendingHeights(request.row_heights);
  model.RefreshAfterRun();
  if (request.view) {
    std::vector<std::string> messages = ApplyView(model, *request.view);
    if (request.view_messages) *request.view_messages = std::move(messages);
    if (model.rows.Empty()) return "the view names no signal of the dump";
  }
  if (std::string error = PlaceView(model, request); !error.empty()) return error;
  return Write(model, request, settings);
}

}  // namespace Kelvox
