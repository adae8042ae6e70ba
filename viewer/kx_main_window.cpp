#include "viewer/kx_main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "kernel/text/kx_time_units.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "viewer/dialogs/kx_settings_dialogs.h"
#include "viewer/kx_console_page.h"
#include "viewer/kx_help_page.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/model/kx_dump_enums.h"
#include <QLineEdit>

#include "viewer/kx_signal_search_dialog.h"
#include "viewer/model/kx_run_state.h"
#include "viewer/model/kx_send_signals.h"
#include "viewer/model/kx_window_start.h"
#include "viewer/waveform/kx_waveform_page.h"

namespace Kelvox {

namespace {

// The progress of a running load is looked at this often.
constexpr int kLoadPollMs = 100;
// How long the status bar tells what a user's action did.
constexpr int kStatusMessageMs = 6000;
// The window is never narrower than this.
constexpr int kMinimumWidth = 575;

// A drop-down list wide enough for `widest` and the style's frame.
int ListWidth(QComboBox* list, const QFontMetrics& metrics, const char* widest) {
  // The style answers for this list's own state and font. The wider of the two measures wins: a
  // text of 40 with a styled width of 58 gives 64.
  QStyleOptionComboBox option;
  option.initFrom(list);
  const QSize text(metrics.horizontalAdvance(widest), metrics.height());
  const int styled = list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width();
  return std::max(metrics.horizontalAdvance(widest) + 24, styled);
}

}  // namespace

TFormKelvoxDLL::TFormKelvoxDLL(const THostOps* host) : host_(host) {
  setWindowTitle("Kelvox Waveform Viewer");
  setObjectName("TFormKelvoxDLL");
  setAcceptDrops(true);
  saved_dir_ = QDir::currentPath();

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MakeMenus();
  panel_top_ = MakeToolBar();
  layout->addWidget(panel_top_);

  pages_ = new QTabWidget;
  pages_->setObjectName("PageControl");
  pages_->setDocumentMode(true);
  // Signals dragged from the hierarchy page bring the waveform page up
  // when held over its tab.
  pages_->tabBar()->setChangeCurrentOnDrag(true);
  pages_->tabBar()->setAcceptDrops(true);
  console_ = new TKxConsolePage;
  console_->send_command = [this](const std::string& line) { host_.ConsoleLine(line); };
  console_->quit = [this] { MenuItemExitClick(); };
  hierarchy_ = new TKxHierarchyPage(host_);
  hierarchy_->to_waveform = [this](const std::vector<TKxVar*>& chosen) { SendToWaveform(chosen); };
  hierarchy_->find_signals = [this](const QString& typed) {
    ShowSignalSearch();
    signal_search_->Field()->setText(typed);
  };
  waveform_ = new TKxWaveformPage(host_, time_, settings_);
  waveform_->fill_unit_list = [this] { FillUnitList(); };
  waveform_->rows_added = [this] { tool_buttons_[1]->setEnabled(true); };
  waveform_->signals_dropped = [this](const std::vector<TKxVar*>& chosen, int position) {
    SendToWaveform(chosen, position);
  };
  waveform_->rows_removed = [this] { tool_buttons_[1]->setEnabled(!waveform_->Model().rows.Empty()); };
  help_page_ = new TKxHelpPage;
  pages_->addTab(console_, "Console");
  pages_->addTab(hierarchy_, "Hierarchy");
  pages_->addTab(waveform_, "Waveform");
  pages_->addTab(help_page_, "Quick Start");
  connect(pages_, &QTabWidget::currentChanged, this, &TFormKelvoxDLL::PageControlChange);
  layout->addWidget(pages_, 1);
  setCentralWidget(central);
  MakeStatusBar();
  MakeDumpWatch();

  console_->SetColours(settings_.console_text, settings_.console_background);
  load_timer_.setInterval(kLoadPollMs);
  connect(&load_timer_, &QTimer::timeout, this, &TFormKelvoxDLL::PollLoad);

  waveform_font_qt_ = font();
  resize(616, 425);
  LayoutControls();
  PlaceFirstTime();
}

// Where no saved place exists (the first run, a fresh settings folder) the
// window takes most of the screen, as a waveform needs room.
void TFormKelvoxDLL::PlaceFirstTime() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  const TKxScreenRect r =
      FirstWindowGeometry({free.x(), free.y(), free.width(), free.height()}, minimumWidth(), minimumHeight());
  resize(r.width, r.height);
  move(r.x, r.y);
}

TFormKelvoxDLL::~TFormKelvoxDLL() {
  // A load (or a read on) still running owns the kernel: it stops before
  // the window goes.
  if (load_.Running()) {
    load_.Cancel();
    load_.Wait();
  }
}

// ---------------------------------------------------------------------------
// Layout

// Every measure comes from the window font, so that a larger font gives a
// larger window; Qt's layouts place the controls.
void TFormKelvoxDLL::LayoutControls() {
  const QFontMetrics metrics(font());
  // The sample has both tall letters and descenders. A height of 15 gives buttons of 21, a status
  // bar of 25 and a tool bar of 27.
  const int h = metrics.boundingRect("WPgIj").height();
  const int b = h + 6;
  statusBar()->setFixedHeight(b + 4);
  status_panels_[1]->setFixedWidth(metrics.horizontalAdvance(" 100 Gs ") + 4);
  status_panels_[2]->setFixedWidth(metrics.horizontalAdvance(" Error Reported ") + 25);
  console_->LayoutFromTextHeight(h);
  console_->SetConsoleFont(font());
  // The lists' frames and arrows are the style's: at least what it needs
  // around the widest entry.
  unit_list_->setFixedWidth(ListWidth(unit_list_, metrics, "100Gs"));
  precision_list_->setFixedWidth(ListWidth(precision_list_, metrics, "8"));
  panel_top_->setFixedHeight(b + 6);
  for (int i = 0; i < 2; ++i) tool_buttons_[i]->setFixedSize(b, b);
  tool_buttons_[2]->setFixedSize(metrics.horizontalAdvance(" View ") + 8, b);
  tool_buttons_[3]->setFixedSize(metrics.horizontalAdvance(" Help ") + 8, b);
  for (QToolButton* button : run_buttons_) button->setFixedSize(b, b);
  time_label_->setFixedSize(metrics.horizontalAdvance(" 1.84467440737095516150000000000 "), h + 2);
  hierarchy_->LayoutFromTextHeight(h);
  hierarchy_->SetPageFont(font());
  waveform_->LayoutFromTextHeight(h);

  // Asked for after the sizes above are fixed, since they make up the tool bar's smallest width. A
  // hint of 640 raises the minimum from 575 to 640 and widens a window of 616 to match.
  const int needed = std::max(kMinimumWidth, panel_top_->minimumSizeHint().width());
  setMinimumSize(needed, 300);
  if (width() < needed) resize(needed, height());
}

// ---------------------------------------------------------------------------
// State

void TFormKelvoxDLL::ShowState(unsigned flags) {
  state_ = flags;
  const TKxRunStateView view = RunStateOf(flags);
  if (view.show_open_vcd) open_vcd_->setVisible(true);
  ApplyRunControls(view);
  if (view.remake_rows) {
    // Taken before RemakeRows, so that it records the signals of the rows as they stood.
    selected_signals_ = waveform_->RowSignals();
    waveform_->RemakeRows();
  }
  if (view.refresh_after_run) waveform_->RefreshAfterRun();
  status_panels_[2]->setText(QString::fromStdString(view.text));
}

void TFormKelvoxDLL::ApplyRunControls(const TKxRunStateView& view) {
  // In the order of run_buttons_: Run, Step, Pause, Reset, Abort. Hidden buttons are disabled as
  // well.
  const bool on[5] = {view.controls.run, view.controls.step, view.controls.pause, view.controls.reset,
                      view.controls.abort};
  for (int i = 0; i < 5; ++i) {
    run_buttons_[i]->setVisible(view.controls.visible);
    run_buttons_[i]->setEnabled(view.controls.visible && on[i]);
  }
}

void TFormKelvoxDLL::ResetViews() {
  time_.Reset();
  ShowState(kStateNoDesign);
  waveform_->ResetView();
  hierarchy_->Reset();
  // The design's signals go with it.
  if (signal_search_) signal_search_->SetIndex(nullptr);
}

// Rebuilds the views from what the kernel now holds. The count of modules decides: 0 means no
// design, and the time settings then stay as ResetViews left them.
void TFormKelvoxDLL::RefreshAfterLoad() {
  ResetViews();
  const int count = hierarchy_->BuildHierarchyTree();
  if (count) {
    status_panels_[0]->setText(QString::fromStdString(hierarchy_->TopModuleNames()));
    // Must come before UnitText and FillUnitList, which both work from the precision.
    time_.SetPrecision(host_.Precision());
    status_panels_[1]->setText(QString(" %1 ").arg(UnitText(time_.precision, true)));
    ShowState(kStateReady);
    FillUnitList();
  } else {
    ShowState(kStateNoDesign);
  }
  waveform_->RefreshAfterRun();
}

void TFormKelvoxDLL::FillUnitList() {
  // Keeps the change handlers from running on a half-filled list. FillPrecisionList is called
  // outright at the end instead.
  const QSignalBlocker block(unit_list_);
  unit_list_->clear();
  time_.SetPrecision(time_.precision);
  for (const std::string& entry : time_.UnitEntries()) unit_list_->addItem(QString::fromStdString(entry));
  unit_list_->setCurrentIndex(0);
  FillPrecisionList();
}

void TFormKelvoxDLL::FillPrecisionList() {
  const QSignalBlocker block(precision_list_);
  precision_list_->clear();
  for (const std::string& entry : time_.PrecisionEntries()) precision_list_->addItem(QString::fromStdString(entry));
  // Starts with the last entry, matching the full number of decimals chosen below. With 4 entries
  // the index is 3; an empty list gives -1, Qt's value for no choice.
  precision_list_->setCurrentIndex(precision_list_->count() - 1);
  time_.ChooseDecimals(time_.Available());
  RefreshTimeTexts();
}

void TFormKelvoxDLL::RefreshTimeTexts() { waveform_->RefreshTimeTexts(); }

// An index of -1 means that nothing is chosen. A unit that ChooseUnit accepts can offer other
// decimals, so the precision list is built again and returns to its last entry.
void TFormKelvoxDLL::ComboBoxUnitChange(int index) {
  if (index < 0) return;
  if (!time_.ChooseUnit(unit_list_->itemText(index).toStdString())) return;
  FillPrecisionList();
}

// The index itself is the number of decimals, so the third entry, index 2, asks for 2. Without a
// choice the first entry is taken, and an empty list counts as 0.
void TFormKelvoxDLL::ComboBoxPrecisionChange(int index) {
  if (index < 0 && precision_list_->count() > 0) {
    const QSignalBlocker block(precision_list_);
    precision_list_->setCurrentIndex(0);
    index = 0;
  }
  time_.ChooseDecimals(std::max(index, 0));
  RefreshTimeTexts();
}

void TFormKelvoxDLL::PageControlChange(int index) {
  // Index 0 is the console, the first tab added.
  if (index == 0) console_->EditCin()->setFocus();
}

// ---------------------------------------------------------------------------
// Console

void TFormKelvoxDLL::ConsoleText(const char* text) {
  // Text from the window's own thread is queued too, so that it comes out behind what the load's
  // thread has left waiting.
  console_queue_.Push(text);
  // Text from the load's thread waits for the window's thread, which
  // takes it at the next look at the load.
  if (QThread::currentThread() == thread()) DrainConsole();
}

void TFormKelvoxDLL::DrainConsole() {
  const std::string text = console_queue_.Take();
  if (!text.empty()) console_->ConsoleText(text);
}

void TFormKelvoxDLL::AddConsoleLine(const QString& line) {
  // Puts waiting text out first, so that the window's line does not overtake it.
  DrainConsole();
  console_->AddConsoleLine(line);
}

// ---------------------------------------------------------------------------
// Loading

void TFormKelvoxDLL::OpenVCDClick() {
  if (Loading()) return;
  const QString path = QFileDialog::getOpenFileName(this, "Open VCD File", QDir(saved_dir_).filePath("dump.vcd"),
                                                    "Waveform dumps (*.vcd *.fst);;All Files (*)");
  if (path.isEmpty()) return;
  OpenVcdFile(path);
}

bool TFormKelvoxDLL::OpenVcdFile(const QString& path) {
  if (Loading()) return false;
  // A read of what was appended ends first (it lasts moments): the load
  // replaces what it read.
  if (Appending()) {
    load_.Wait();
    load_.JoinIfDone();
    load_timer_.stop();
    waveform_->SetHeld(false);
    input_hold_.Release();
  }
  // The dump shown until now is left: its view is kept for the next time.
  KeepViewOfDump();
  dump_loaded_ = false;
  ResetViews();
  ShowState(kStateVcdMode | kStateLoading);
  current_dump_ = path;
  load_is_reload_ = false;
  status_panels_[0]->setText(" " + QFileInfo(path).fileName());
  status_panels_[0]->setToolTip(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
  // The load keeps what reading on needs; the file as it is now, so that
  // what is written during the load is read right after it.
  VcdLoadOptions().keep_for_append = true;
  const QFileInfo info(path);
  stamp_at_load_ = info.exists() ? TKxDumpStamp{true, info.size(), info.lastModified().toMSecsSinceEpoch()}
                                 : TKxDumpStamp{};
  if (!load_.Start(host_.Ops(), path.toStdString())) {
    // The load never began: the console says why, and the window is left
    // as after a load that failed.
    AddConsoleLine(QString::fromStdString(load_.StartError()));
    FinishLoad(-1);
    return false;
  }
  SetBusy(true);
  load_timer_.start(kLoadPollMs);
  return true;
}

// Only asks the load to stop. The end arrives as usual through PollLoad and FinishLoad; until then
// the disabled button shows that the request was made.
void TFormKelvoxDLL::CancelLoad() {
  if (!Loading()) return;
  load_.Cancel();
  cancel_button_->setEnabled(false);
}

void TFormKelvoxDLL::PollLoad() {
  // What a read on says is shown once it has ended, without its last line.
  if (load_.IsAppend()) {
    if (load_.JoinIfDone()) FinishAppend(load_.Result());
    return;
  }
  DrainConsole();
  const uint64_t total = load_.TotalBytes();
  if (total > 0) {
    progress_bar_->setRange(0, 1000);
    progress_bar_->setValue(static_cast<int>(std::min<uint64_t>(1000, load_.BytesRead() * 1000 / total)));
  } else {
    progress_bar_->setRange(0, 0);  // a pipe: no end to measure against
  }
  if (load_.JoinIfDone()) FinishLoad(load_.Result());
}

namespace {
const QString kNotWrittenYetText = "The FST dump is still being written: it opens once its writer has flushed or closed it";
}  // namespace

void TFormKelvoxDLL::FinishLoad(int result) {
  load_timer_.stop();
  DrainConsole();
  SetBusy(false);
  // A dump that broke off (a simulator still writing, or killed) shows
  // what was read before the break, with the error on the status bar.
  const bool broken_off = result == kLoadBrokenOff;
  const bool loaded = result == 0 || broken_off;
  if (!loaded) {
    status_panels_[0]->clear();
    status_panels_[0]->setToolTip({});
    ShowState(kStateNoDesign | kStateVcdMode);
    setWindowTitle(QString::fromStdString(WindowTitle({})));
    // It loads by itself once written: said where it stays in sight.
    if (result == kLoadNotWrittenYet) statusBar()->showMessage(kNotWrittenYetText);
  } else {
    if (statusBar()->currentMessage() == kNotWrittenYetText) statusBar()->clearMessage();
    RefreshAfterLoad();
    waveform_->Model().UseDumpEnums(ReadDumpEnums(current_dump_.toStdString()));
    ShowState(kStateVcdMode | (broken_off ? kStateErrorReported : 0u));
    AddRecentDump(current_dump_);
    RestoreAfterLoad();
    setWindowTitle(QString::fromStdString(WindowTitle(current_dump_.toStdString())));
  }
  ShowPageAfterLoad(loaded, result == kLoadNotWrittenYet);
  WatchDump();
}

// A start with a list shows its rows, a dump alone its design, a failure
// its message; a reload leaves the user where they were.
void TFormKelvoxDLL::ShowPageAfterLoad(bool loaded, bool not_written_yet) {
  TKxLoadOutcome outcome;
  outcome.loaded = loaded;
  outcome.not_written_yet = not_written_yet;
  outcome.reload = load_is_reload_;
  outcome.rows = static_cast<int>(waveform_->Model().rows.Count());
  outcome.current = static_cast<TKxPage>(pages_->currentIndex());
  const TKxPage page = PageAfterLoad(outcome);
  if (page == TKxPage::kHierarchy && !outcome.reload) hierarchy_->SelectTopModule();
  pages_->setCurrentIndex(static_cast<int>(page));
  // A reload gives the keyboard back where it was (the load disabled the
  // pages, which took it away).
  QPointer<QWidget> focus = focus_before_reload_;
  focus_before_reload_ = nullptr;
  if (outcome.reload && focus && focus->isVisible() && focus->isEnabled()) focus->setFocus(Qt::OtherFocusReason);
}

// While a load runs it owns the kernel: everything that would ask the
// kernel waits, the window itself stays alive.
void TFormKelvoxDLL::SetBusy(bool busy) {
  progress_bar_->setVisible(busy);
  cancel_button_->setVisible(busy);
  // Also undoes the disabling by CancelLoad, so that the next load can be cancelled again.
  cancel_button_->setEnabled(busy);
  if (busy) progress_bar_->setValue(0);
  for (QToolButton* button : tool_buttons_) button->setEnabled(!busy);
  unit_list_->setEnabled(!busy);
  precision_list_->setEnabled(!busy);
  console_->SetInputEnabled(!busy);
  hierarchy_->setEnabled(!busy);
  waveform_->setEnabled(!busy);
}

void TFormKelvoxDLL::AfterLoad(int with_config) {
  // Read before the refresh, so that the views are rebuilt with the configuration already in
  // force.
  if (with_config) ReadConfiguration(kConfigFileDefaultName);
  RefreshAfterLoad();
}

void TFormKelvoxDLL::ShowSignalSearch() {
  if (!signal_search_) {
    signal_search_ = new TKxSignalSearchDialog(this);
    signal_search_->add_to_waveform = [this](const std::vector<TKxVar*>& chosen) {
      SendToWaveform(chosen);
      pages_->setCurrentWidget(waveform_);
    };
  }
  // The index is made once a design is loaded, on this thread, which alone
  // may ask the kernel; while a load runs there is nothing to find.
  if (!signal_search_->HasIndex() && dump_loaded_ && !Loading())
    signal_search_->SetIndex(std::make_shared<const TKxSignalIndex>(BuildSignalIndex(host_)));
  signal_search_->show();
  signal_search_->raise();
  signal_search_->activateWindow();
  signal_search_->Field()->setFocus();
}

// A signal already shown is left out, unless the user sends it again;
// the status bar says what happened.
void TFormKelvoxDLL::SendToWaveform(const std::vector<TKxVar*>& chosen, int position) {
  const TKxSendPlan plan = PlanSendToWaveform(chosen, waveform_->Model().rows.SignalVariables(), left_out_before_);
  left_out_before_ = plan.remember;
  selected_signals_ = plan.add;
  if (!plan.add.empty()) waveform_->AddSignals(selected_signals_, position);
  if (!plan.text.empty()) statusBar()->showMessage(QString::fromStdString(plan.text), kStatusMessageMs);
}

// ---------------------------------------------------------------------------
// Closing, fonts, dropped files

void TFormKelvoxDLL::MenuItemExitClick() {
  KeepViewOfDump();
  SaveSession();
  host_.RunControl(kRunControlExit);
}

// The window never closes itself: the exit command ends the program
// through the host, which then destroys the window.
void TFormKelvoxDLL::closeEvent(QCloseEvent* event) {
  event->ignore();
  KeepViewOfDump();
  SaveSession();
  if (Loading()) CancelLoad();
  host_.RunControl(kRunControlExit);
}

namespace {

// The font dialog on the fonts there are, at sizes 6 to 24; false when
// it was cancelled.
bool ChooseFont(QWidget* parent, const QFont& start, const QString& title, QFont& chosen) {
  bool ok = false;
  chosen = QFontDialog::getFont(&ok, start, parent, title, QFontDialog::ScalableFonts);
  if (!ok) return false;
  // A font sized in pixels reports a point size of -1 and is left as it is. Otherwise 30 becomes
  // 24 and 4 becomes 6.
  if (chosen.pointSize() > 0) chosen.setPointSize(std::clamp(chosen.pointSize(), 6, 24));
  return true;
}

}  // namespace

void TFormKelvoxDLL::PopupMenuFontClick() {
  QFont chosen;
  if (!ChooseFont(this, font(), "Font", chosen)) return;
  setFont(chosen);
  // Setting the font alone leaves the fixed sizes as they were; they have to be measured again.
  LayoutControls();
}

// The grid takes the font and widens or narrows its signal and value
// columns with it at the layout that follows.
void TFormKelvoxDLL::PopupMenuWfFontClick() {
  QFont chosen;
  if (!ChooseFont(this, waveform_->Grid()->font(), "Waveform Font", chosen)) return;
  waveform_font_qt_ = chosen;
  waveform_->Grid()->SetWaveformFont(chosen);
}

// The colour dialogs work on the settings record; what changed is shown
// when they close.
void TFormKelvoxDLL::PopupMenuColorClick() {
  // Cleared first, so that a change left from an earlier dialog is not taken for one made in this
  // one.
  settings_.changed = false;
  TFormWfSettings dialog(settings_, this);
  dialog.exec();
  if (settings_.changed) waveform_->SettingsChanged();
}

void TFormKelvoxDLL::PopupMenuCosoleColorClick() {
  settings_.changed = false;
  TFormCosoleColors dialog(settings_, this);
  dialog.exec();
  if (settings_.changed) console_->SetColours(settings_.console_text, settings_.console_background);
}

namespace {

// Gives the path of the first dropped item, or an empty string when there is none or it is not a
// local file. Further items are ignored.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

void TFormKelvoxDLL::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptance here Qt delivers no drop event, so the cursor already shows that the item
  // is refused.
  if (!Loading() && !DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TFormKelvoxDLL::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  // Checked again, since a load may have begun while the item was held over the window.
  if (path.isEmpty() || Loading()) return;
  event->acceptProposedAction();
  OpenVcdFile(path);
}

}  // namespace Kelvox
