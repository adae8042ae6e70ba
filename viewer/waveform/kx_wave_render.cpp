#include "viewer/waveform/kx_wave_render.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <algorithm>
#include <new>

#include "kernel/history/kx_dump.h"
#include "kernel/kx_target_file.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_dump_enums.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/kx_grid_painter.h"
#include "viewer/waveform/kx_text_fit.h"
#include "viewer/waveform/model/kx_row_formats.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_view_choice.h"
#include "viewer/waveform/model/kx_view_apply.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// In pixels rather than points, so that the text height does not depend on the resolution of the
// device painted on.
constexpr int kRenderFontPixels = 12;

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
// the tree's order (a module, its submodules, then its next sibling) that
// does. A walk with a list of the siblings still to visit: a loaded tree
// may be tens of thousands of scopes deep.
std::vector<TKxVar*> FirstModuleSignals(TKxViewerHost& host, TKxModule* module) {
  std::vector<TKxModule*> next_siblings;
  while (module) {
    std::vector<TKxVar*> found = SignalsOf(host, module);
    if (!found.empty()) return found;
    if (TKxModule* sibling = host.Navigate(module, kNavigateNextSibling)) next_siblings.push_back(sibling);
    module = host.Navigate(module, kNavigateFirstChild);
    if (!module && !next_siblings.empty()) {
      module = next_siblings.back();
      next_siblings.pop_back();
    }
  }
  return {};
}

std::vector<TKxVar*> FirstModuleSignals(TKxViewerHost& host) {
  TKxModule* top = host.TopModule();
  // A top module with this name is stepped over, so the search begins at its first child; any
  // other top is searched itself.
  if (top && host.ModuleText(top, kModuleName) == "Kelvox") top = host.Navigate(top, kNavigateFirstChild);
  return FirstModuleSignals(host, top);
}

// Keeps the order of the request, and a name given twice yields two entries. The first unknown
// name ends the search with an error, when found may already hold the signals before it.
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

int TextHeight(const QFont& font) { return QFontMetrics(font).boundingRect("WpMgjq").height() + 2; }

// The height that shows the header and every row with the line under the
// last, and no more (as much as a picture may have).
int FittedHeight(TKxWaveformModel& model, int width) {
  const int text_height = TextHeight(RenderFont());
  TKxGridGeometry& grid = model.grid;
  grid.Layout(model.rows.Count(), width, 1, text_height);
  // Each row has the line under it.
  long height = grid.Height(0) + 1;
  for (std::size_t row = 1; row <= model.rows.Count(); ++row) height += grid.Height(static_cast<int>(row)) + 1;
  return static_cast<int>(std::min<long>(height, kRenderLargestSide));
}

// Each named format to the rows of its signal.
std::string ApplyFormats(TKxWaveformModel& model, const TKxRenderRequest& request) {
  for (const auto& [name, format_name] : request.formats) {
    TKxVar* v = model.Host().FindVar(name);
    bool found = false;
    for (TKxWaveWire& row : model.rows.Rows()) {
      if (!v || row.var != v) continue;
      if (!FormatNamed(row, format_name, row.format)) return "no format " + format_name + " for " + name;
      found = true;
    }
    if (!found) return "--format names " + name + ", which is no row";
  }
  for (const auto& [name, style] : request.analog) {
    TKxVar* v = model.Host().FindVar(name);
    const bool view = style.size() > 5 && style.compare(style.size() - 5, 5, "-view") == 0;
    const std::string kind = view ? style.substr(0, style.size() - 5) : style;
    if (kind != "steps" && kind != "lines") return "no analog style " + style + " (steps, lines, steps-view, lines-view)";
    bool found = false;
    for (TKxWaveWire& row : model.rows.Rows()) {
      if (!v || row.var != v) continue;
      if (!CanShowNames(row)) return name + " is no vector to draw as an analog trace";
      row.analog = kind == "steps" ? kAnalogSteps : kAnalogLines;
      row.analogView = view;
      found = true;
    }
    if (!found) return "--analog names " + name + ", which is no row";
  }
  model.UpdateNumberRanges();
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
  picture.textHeight = TextHeight(font);
  picture.width = width;
  picture.height = height;
  picture.dirty = QRect(0, 0, width, height);
  // The rows' heights are those the view gave them, the rest the default
  // set when the rows were made: setting it again here would undo them.
  model.grid.Layout(model.rows.Count(), width, height, picture.textHeight);
  const TKxGridRect wave = model.grid.CellRect(kColWave, 0);
  model.SyncRuler(wave.left, wave.right);
  PaintGrid(painter, picture);
}

// Case does not matter, so OUT.PDF is a PDF too. A name with another ending, or with none, gives a
// PNG.
bool EndsWithPdf(const std::string& path) {
  return QString::fromStdString(path).endsWith(".pdf", Qt::CaseInsensitive);
}

std::string Size(const TKxRenderRequest& request) {
  return std::to_string(request.width) + "x" + std::to_string(request.height);
}

// The PDF's bytes; empty when Qt could not make one.
QByteArray PdfBytes(TKxWaveformModel& model, const TKxRenderRequest& request,
                    const TKxDisplaySettings& settings) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // a pixel of the page is a point of the PDF
    writer.setPageSize(
        QPageSize(QSizeF(request.width, request.height), QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive()) return {};
    Paint(painter, model, settings, request.width, request.height);
  }
  return buffer.data();
}

// The picture is made and encoded in memory, and the file written from
// there, each write checked (kx_target_file.h): a full disk or a size
// limit half way is a failure, not a cut picture.
std::string Write(TKxWaveformModel& model, const TKxRenderRequest& request,
                  const TKxDisplaySettings& settings) {
  QByteArray bytes;
  try {
    if (EndsWithPdf(request.out_path)) {
      bytes = PdfBytes(model, request, settings);
      if (bytes.isEmpty()) return "can't make the PDF of " + Size(request) + " points";
    } else {
      QImage image(request.width, request.height, QImage::Format_RGB32);
      if (image.isNull()) return "a picture of " + Size(request) + " pixels is too large to allocate";
      {
        QPainter painter(&image);
        Paint(painter, model, settings, request.width, request.height);
      }
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      if (!image.save(&buffer, "PNG"))
        return "can't encode the picture of " + Size(request) + " pixels as PNG";
    }
  } catch (const std::bad_alloc&) {
    return "a picture of " + Size(request) + " pixels is too large to allocate";
  }
  TKxTargetFile file(request.out_path);
  std::string error;
  if (!file.Open(error) || !file.Write({bytes.constData(), static_cast<std::size_t>(bytes.size())}, error) ||
      !file.Commit(error))
    return error;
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
  if (!request.dump_path.empty()) model.UseDumpEnums(ReadDumpEnums(request.dump_path));
  // The view's rows of no height of their own take the picture's.
  model.grid.SetDefaultRowHeight(TextHeight(RenderFont()) + kRowTextPadding);
  model.AddSignals(signals_found);
  // A signal list's heights, applied at the page's layout.
  if (!request.row_heights.empty()) model.grid.SetPendingHeights(request.row_heights);
  model.RefreshAfterRun();
  if (request.view) {
    std::vector<std::string> messages = ApplyView(model, *request.view);
    if (request.view_messages) *request.view_messages = std::move(messages);
    if (model.rows.Empty()) return "the view names no signal of the dump";
  }
  if (std::string error = ApplyFormats(model, request); !error.empty()) return error;
  if (std::string error = PlaceView(model, TKxViewChoice{request.from, request.to, request.cursors}); !error.empty())
    return error;
  if (request.height != kRenderFitHeight) return Write(model, request, settings);
  TKxRenderRequest fitted = request;
  fitted.height = FittedHeight(model, request.width);
  return Write(model, fitted, settings);
}

}  // namespace Kelvox
