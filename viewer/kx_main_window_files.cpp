// The main window's files: configurations, the recent dumps, reloading,
// and what the window keeps between runs.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSplitter>

#include "kernel/design/kx_var.h"

#include "viewer/kx_console_page.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/kx_main_window.h"
#include "viewer/kx_signal_search_dialog.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/kx_qt_font.h"
#include "viewer/model/kx_config_file.h"
#include "viewer/model/kx_gtkw_file.h"
#include "viewer/model/kx_signal_list_file.h"
#include "viewer/model/kx_view_file.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

constexpr int kRecentDumps = 10;
const char kRecentKey[] = "recent_dumps";
const char kGeometryKey[] = "window_geometry";
const char kSavedDirectoryKey[] = "saved_directory";

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void TFormKelvoxDLL::AddConsoleLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) AddConsoleLine(FromStd(line));
}

// The saved directory becomes the working one after a file dialog, so that
// relative names in later files are found where the user last looked.
void TFormKelvoxDLL::RememberDirectoryOf(const QString& path) {
  saved_dir_ = QFileInfo(path).absolutePath();
  QDir::setCurrent(saved_dir_);
}

TKxConfiguration TFormKelvoxDLL::CurrentConfiguration() const {
  TKxConfiguration c;
  c.window.height = height();
  c.window.width = width();
  const QList<int> sizes = hierarchy_->Splitter()->sizes();
  c.window.tree_width = sizes.isEmpty() ? 0 : sizes.front();
  c.window.column1_width = waveform_columns_[0];
  c.window.column2_width = waveform_columns_[1];
  c.window_font = FontDescription(font(), window_font_);
  c.waveform_font = FontDescription(waveform_font_qt_, waveform_font_);
  c.colours = settings_;
  return c;
}

void TFormKelvoxDLL::SaveConfiguration1Click() {
  const QString path = QFileDialog::getSaveFileName(this, "Save Configuration", QDir(saved_dir_).filePath(kConfigFileDefaultName),
                                                    kConfigFileSaveFilter);
  if (path.isEmpty()) return;
  RememberDirectoryOf(path);
  QString file = path;
  if (QFileInfo(file).suffix().isEmpty()) file += QString(".") + kConfigFileSuffix;
  AddConsoleLines(SaveConfigurationFile(file.toStdString(), CurrentConfiguration()).messages);
}

void TFormKelvoxDLL::OpenSetupFileClick() {
  const QString path = QFileDialog::getOpenFileName(this, "Open Configuration", QDir(saved_dir_).filePath(kConfigFileDefaultName),
                                                    kConfigFileOpenFilter);
  if (path.isEmpty()) return;
  RememberDirectoryOf(path);
  ReadConfiguration(path);
}

void TFormKelvoxDLL::ReadConfiguration(const QString& path) {
  const TKxConfigRead read = ReadConfigurationFile(path.toStdString(), saved_dir_.toStdString(), CurrentConfiguration());
  AddConsoleLines(read.messages);
  if (read.status != TKxConfigStatus::kCannotOpen) QDir::setCurrent(saved_dir_);
  TKxConfiguration c = read.configuration;
  if (read.window_size) {
    // A window larger than the screen takes memory for pixels nobody sees.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, kWindowSideMax, kWindowSideMax);
    // A screen smaller than the window's least size (a small HiDPI one)
    // leaves it at that size, which is what the message then says.
    if (FitWindowToScreen(c.window, std::max(area.width(), minimumWidth()),
                          std::max(area.height(), minimumHeight())))
      AddConsoleLines({"The window is larger than the screen: it takes " + std::to_string(c.window.width) + "x" +
                       std::to_string(c.window.height) + " pixels"});
    resize(c.window.width, c.window.height);
    QList<int> sizes = hierarchy_->Splitter()->sizes();
    if (sizes.size() == 2 && c.window.tree_width > 0) {
      const int total = sizes[0] + sizes[1];
      hierarchy_->Splitter()->setSizes({c.window.tree_width, std::max(total - c.window.tree_width, 1)});
    }
    waveform_columns_[0] = c.window.column1_width;
    waveform_columns_[1] = c.window.column2_width;
  }
  if (read.window_font) {
    window_font_ = c.window_font;
    setFont(QtFont(c.window_font, font()));
  }
  if (read.waveform_font) {
    waveform_font_ = c.waveform_font;
    waveform_font_qt_ = QtFont(c.waveform_font, waveform_font_qt_);
    // The file gives the columns' widths itself: no rescaling.
    waveform_->Grid()->setFont(waveform_font_qt_);
  }
  if (!read.relayout) return;
  settings_ = c.colours;
  console_->SetColours(settings_.console_text, settings_.console_background);
  LayoutControls();
  update();
}

// ---------------------------------------------------------------------------
// Recent dumps, reload, and what is kept between runs

QStringList TFormKelvoxDLL::RecentDumps() const { return QSettings().value(kRecentKey).toStringList(); }

void TFormKelvoxDLL::AddRecentDump(const QString& path) {
  QStringList recent = RecentDumps();
  const QString absolute = QFileInfo(path).absoluteFilePath();
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > kRecentDumps) recent.removeLast();
  QSettings().setValue(kRecentKey, recent);
}

void TFormKelvoxDLL::FillRecentMenu() {
  menu_recent_->clear();
  const QStringList recent = RecentDumps();
  for (const QString& path : recent) {
    QAction* action = menu_recent_->addAction(QDir::toNativeSeparators(path));
    connect(action, &QAction::triggered, this, [this, path] { OpenVcdFile(path); });
    action->setEnabled(!Loading());
  }
  if (recent.isEmpty()) menu_recent_->addAction("(none)")->setEnabled(false);
}

// A reload keeps the page by name: a rewritten dump shows the same rows.
// A page kept by a reload that failed waits for the next good load.
void TFormKelvoxDLL::ReloadVCDClick() {
  if (Loading() || current_dump_.isEmpty()) return;
  // Nothing of the dump was shown yet (its writer had not written it when
  // it was opened): its first load is one, with the page a first load shows.
  const bool first = !dump_loaded_ && !kept_page_.valid;
  if (!waveform_->Model().rows.Empty() || !kept_page_.valid) kept_page_ = waveform_->KeepForReload();
  // The load disables the pages, which takes the keyboard focus away;
  // it comes back where it was.
  QWidget* focus = QApplication::focusWidget();
  focus_before_reload_ = focus && isAncestorOf(focus) ? focus : nullptr;
  if (OpenVcdFile(current_dump_)) load_is_reload_ = !first;
}

// After a good load: the kept page, then a view file waiting for the
// load (the command line's, or one that named this dump), with none of
// them the view the dump had when it was last left; then a range and
// cursors named on the command line.
void TFormKelvoxDLL::RestoreAfterLoad() {
  dump_loaded_ = true;
  bool shown = false;
  if (kept_page_.valid) {
    for (const std::string& name : waveform_->RestoreKeptPage(kept_page_)) AddConsoleLine(FromStd("Can't find wire: " + name));
    kept_page_ = TKxKeptPage{};
    shown = true;
  }
  if (!pending_view_file_.isEmpty()) {
    const QString file = pending_view_file_;
    pending_view_file_.clear();
    OpenViewFile(file);
    shown = true;
  }
  if (!shown) RestoreViewOfDump();
  if (!pending_view_.Empty()) {
    const TKxViewChoice view = pending_view_;
    pending_view_ = TKxViewChoice{};
    const std::string error = waveform_->ShowChosenView(view);
    if (!error.empty()) AddConsoleLine(FromStd("Can't show the range and cursors asked for: " + error));
  }
  // An open "Find Signals" finds in the new design.
  if (signal_search_ && signal_search_->isVisible()) ShowSignalSearch();
}

// ---------------------------------------------------------------------------
// Signal lists

void TFormKelvoxDLL::SaveSignals1Click() {
  const QString path = QFileDialog::getSaveFileName(this, "Save Signals", QDir(saved_dir_).filePath(kSignalFileDefaultName),
                                                    kSignalFileSaveFilter);
  if (path.isEmpty()) return;
  RememberDirectoryOf(path);
  QString file = path;
  if (QFileInfo(file).suffix().isEmpty()) file += QString(".") + kSignalFileSuffix;
  SaveSignalList(file);
}

bool TFormKelvoxDLL::SaveSignalList(const QString& path) {
  std::vector<TKxSignalListEntry> entries;
  TKxWaveformModel& model = waveform_->Model();
  const std::vector<TKxWaveWire>& rows = model.rows.Rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Bit and element rows are made again from their signal.
    if (!rows[i].IsSignalRow() || !rows[i].var) continue;
    TKxSignalListEntry entry;
    host_.VarText(rows[i].var, static_cast<int>(kVarFullName), 0, entry.name);
    const int grid_row = static_cast<int>(i) + 1;
    entry.height = grid_row < model.grid.RowCount() ? model.grid.Height(grid_row) : model.grid.DefaultRowHeight();
    entries.push_back(std::move(entry));
  }
  const TKxFileSave save = SaveSignalListFile(path.toStdString(), entries);
  AddConsoleLines(save.messages);
  return save.saved;
}

// Any of the files that describe rows: a signal list is read as it always
// was, a view or a GTKWave save file as a whole view.
void TFormKelvoxDLL::OpenSignalFileClick() {
  const QString filters = QString(kSignalFileOpenFilter) + ";;" + kViewFileFilter + ";;" + kGtkwaveFileFilter + ";;All Files (*)";
  const QString path =
      QFileDialog::getOpenFileName(this, "Open Signal File", QDir(saved_dir_).filePath(kSignalFileDefaultName), filters);
  if (path.isEmpty()) return;
  RememberDirectoryOf(path);
  OpenViewFile(path);
}

void TFormKelvoxDLL::ReadSignalList(const QString& path) {
  const TKxSignalFileRead read =
      ReadSignalListFile(path.toStdString(), [this](const std::string& name) { return host_.FindVar(name); });
  AddConsoleLines(read.messages);
  if (!read.EmptiesPage()) return;
  selected_signals_.clear();
  std::vector<int> heights;
  for (const TKxSignalListEntry& entry : read.found) {
    selected_signals_.push_back(entry.variable);
    heights.push_back(entry.height);
  }
  waveform_->SetSignalRows(selected_signals_, std::move(heights));
}

void TFormKelvoxDLL::RestoreSession() {
  QSettings settings;
  const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  const QString dir = settings.value(kSavedDirectoryKey).toString();
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) saved_dir_ = dir;
}

void TFormKelvoxDLL::SaveSession() const {
  QSettings settings;
  settings.setValue(kGeometryKey, saveGeometry());
  settings.setValue(kSavedDirectoryKey, saved_dir_);
}

}  // namespace Kelvox
