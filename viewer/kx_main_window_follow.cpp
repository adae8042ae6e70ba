// The main window follows the dump it shows while a simulation still
// writes it: a watcher (and a slow poll, for file systems that tell
// nothing) notices the file change, the lines appended are read on the
// load's thread, and the page shows them, following the end; a dump
// written anew is reloaded, keeping the page, as F5 does.
#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>

#include "kernel/vcd/kx_vcd_load_threads.h"
#include "viewer/kx_console_page.h"
#include "viewer/kx_main_window.h"
#include "viewer/model/kx_run_state.h"
#include "viewer/waveform/kx_waveform_page.h"

namespace Kelvox {

namespace {

// The watcher's news of a write is taken this long after it comes, so
// that a burst of writes is read at once.
constexpr int kGatherMs = 50;
// Where the file system tells nothing, the file is looked at this often.
constexpr int kPollMs = 1000;
constexpr int kTellMs = 10000;
// A read of what was appended lasts milliseconds: its end is looked for
// often, as the user's input waits for it.
constexpr int kAppendPollMs = 5;
const char kFollowEndKey[] = "follow_end";
const char kReloadWhenChangedKey[] = "reload_when_changed";

TKxDumpStamp StampOf(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  return {true, info.size(), info.lastModified().toMSecsSinceEpoch()};
}

int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

void TFormKelvoxDLL::MakeDumpWatch() {
  const QSettings settings;
  menu_view_->addSeparator();
  follow_end_ = menu_view_->addAction("Follow end");
  follow_end_->setCheckable(true);
  follow_end_->setChecked(settings.value(kFollowEndKey, true).toBool());
  follow_end_->setShortcut(QKeySequence("Ctrl+E"));
  follow_end_->setStatusTip("While the dump grows, a view at its end moves with it");
  addAction(follow_end_);
  connect(follow_end_, &QAction::toggled, this, &TFormKelvoxDLL::FollowEndToggled);
  reload_when_changed_ = menu_view_->addAction("Reload when the dump changes");
  reload_when_changed_->setCheckable(true);
  reload_when_changed_->setChecked(settings.value(kReloadWhenChangedKey, true).toBool());
  reload_when_changed_->setStatusTip("A dump written anew (a new run) is reloaded by itself");
  connect(reload_when_changed_, &QAction::toggled, this, &TFormKelvoxDLL::ReloadWhenChangedToggled);

  live_label_ = new QLabel("Live");
  live_label_->setObjectName("LiveLabel");
  live_label_->setToolTip("The dump is still being written: what is appended is shown as it comes");
  live_label_->setFrameShape(QFrame::Panel);
  live_label_->setFrameShadow(QFrame::Sunken);
  live_label_->setStyleSheet("QLabel { color: #008000; font-weight: bold; }");
  live_label_->setVisible(false);
  statusBar()->insertWidget(3, live_label_);

  watcher_ = new QFileSystemWatcher(this);
  follow_soon_.setSingleShot(true);
  follow_soon_.setInterval(kGatherMs);
  connect(&follow_soon_, &QTimer::timeout, this, &TFormKelvoxDLL::CheckDump);
  // A burst of writes is one look: the gathering is not restarted by each.
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
    if (!follow_soon_.isActive()) follow_soon_.start();
  });
  follow_poll_.setInterval(kPollMs);
  connect(&follow_poll_, &QTimer::timeout, this, &TFormKelvoxDLL::CheckDump);
}

void TFormKelvoxDLL::FollowEndToggled(bool on) {
  QSettings().setValue(kFollowEndKey, on);
  if (on && !Loading()) waveform_->ShowEnd();
}

void TFormKelvoxDLL::ReloadWhenChangedToggled(bool on) {
  QSettings().setValue(kReloadWhenChangedKey, on);
  // A rewrite seen while it was off is acted on now.
  if (!on) return;
  look_again_ = true;
  CheckDump();
}

// After every load, good or not: a dump that failed to load is reloaded
// when it is written again.
void TFormKelvoxDLL::WatchDump() {
  follow_.Loaded(stamp_at_load_, current_dump_ == last_loaded_);
  last_loaded_ = current_dump_;
  const QStringList watched = watcher_->files();
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  if (current_dump_.isEmpty()) return;
  watcher_->addPath(current_dump_);
  follow_poll_.start();
  // Written to while it was being loaded: read on at once.
  CheckDump();
}

void TFormKelvoxDLL::CheckDump() {
  ShowLive();
  if (current_dump_.isEmpty() || Loading()) return;
  // A file replaced by another of the same name is no longer watched.
  if (!watcher_->files().contains(current_dump_) && QFileInfo::exists(current_dump_)) watcher_->addPath(current_dump_);
  if (Appending()) {
    look_again_ = true;
    return;
  }
  const bool changed = follow_.Look(StampOf(current_dump_), NowMs());
  ShowLive();
  if (!changed && !look_again_) return;
  // A search reads the histories between events of the window: the read
  // waits for it.
  if (waveform_->Searching()) {
    look_again_ = true;
    return;
  }
  look_again_ = false;
  StartAppend();
}

// The read owns the kernel until it ends: the page paints what it showed
// and the user's input waits, the window stays alive.
void TFormKelvoxDLL::StartAppend() {
  input_hold_.Hold();
  waveform_->SetHeld(true);
  if (!load_.StartAppend(host_.Ops())) {
    waveform_->SetHeld(false);
    input_hold_.Release();
    statusBar()->showMessage(QString::fromStdString(load_.StartError()), kTellMs);
    return;
  }
  load_timer_.start(kAppendPollMs);
}

void TFormKelvoxDLL::FinishAppend(int result) {
  load_timer_.stop();
  const std::string said = WithoutLastDumpLine(console_queue_.Take());
  if (!said.empty()) console_->ConsoleText(said);
  waveform_->SetHeld(false);
  switch (follow_.AfterAppend(result, reload_when_changed_->isChecked(), QFileInfo::exists(current_dump_))) {
    case TKxFollowStep::kRefresh:
      waveform_->RefreshAfterAppend(follow_end_->isChecked());
      if (StateAfterReadOn(state_) != state_) ShowState(StateAfterReadOn(state_));
      ++appends_shown_;
      break;
    case TKxFollowStep::kReload: ReloadVCDClick(); break;
    case TKxFollowStep::kTell:
      statusBar()->showMessage("The dump was written anew: Reload VCD File (F5) shows it", kTellMs);
      break;
    case TKxFollowStep::kNothing: break;
  }
  // What the user did meanwhile goes on from the new state.
  input_hold_.Release();
  ShowLive();
  if (look_again_ && !Loading()) follow_soon_.start();
}

void TFormKelvoxDLL::ShowLive() { live_label_->setVisible(!current_dump_.isEmpty() && follow_.Live(NowMs())); }

}  // namespace Kelvox
