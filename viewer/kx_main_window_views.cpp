// The main window's views: saving the page as a view file (Kelvox's own or
// GTKWave's), reading any file that describes rows, and the view of each
// dump kept between runs.
#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTabWidget>

#include <fstream>
#include <sstream>

#include "viewer/kx_main_window.h"
#include "viewer/model/kx_gtkw_file.h"
#include "viewer/model/kx_gtkw_lookup.h"
#include "viewer/model/kx_text_file.h"
#include "viewer/model/kx_view_file.h"
#include "viewer/model/kx_view_file_kind.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_view_apply.h"

namespace Kelvox {

namespace {

const char kSaveViewOnExitKey[] = "save_view_on_exit";
const char kViewsGroup[] = "views";
// The keys of the dumps with a kept view, newest first. The list lies beside the "views" group,
// not in it, so it cannot meet a dump's key.
const char kViewsOrderKey[] = "views_order";
// The views of this many dumps are kept; the oldest goes first.
constexpr int kKeptViews = 100;

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// Settings keys cannot hold every path: a dump is known by its path's hash.
QString DumpKey(const QString& dump) {
  // The path is made absolute so that a dump opened by a relative name from another folder gets
  // the same key. The hash in hex has no slash, which QSettings would take for a group.
  const QByteArray path = QFileInfo(dump).absoluteFilePath().toUtf8();
  return QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}

// Adds `suffix` when the name has none; the suffix is what follows the last dot, so "run" is
// completed while "run.v2" stays as typed.
QString WithSuffix(const QString& path, const char* suffix) {
  return QFileInfo(path).suffix().isEmpty() ? path + "." + suffix : path;
}

}  // namespace

void TFormKelvoxDLL::SaveViewClick() {
  QString selected;
  const QString filters = QString(kViewFileFilter) + ";;" + kGtkwaveFileFilter;
  const QString path = QFileDialog::getSaveFileName(this, "Save View", QDir(saved_dir_).filePath(kViewFileDefaultName),
                                                    filters, &selected);
  if (path.isEmpty()) return;
  RememberDirectoryOf(path);
  // Either the chosen filter or the typed ending asks for GTKWave's format. SaveView sees the path
  // alone, so for a bare name the choice reaches it through the suffix added here.
  const bool gtkwave = selected == kGtkwaveFileFilter || path.endsWith(".gtkw") || path.endsWith(".sav");
  SaveView(WithSuffix(path, gtkwave ? kGtkwaveFileSuffix : kViewFileSuffix));
}

void TFormKelvoxDLL::SaveViewGtkwaveClick() {
  const QString path = QFileDialog::getSaveFileName(this, "Save View As GTKWave",
                                                    QDir(saved_dir_).filePath(QString("kelvox.") + kGtkwaveFileSuffix),
                                                    kGtkwaveFileFilter);
  if (path.isEmpty()) return;
  RememberDirectoryOf(path);
  QString file = path;
  // Unlike WithSuffix, this adds the ending even after another one: "run.v2" gets it too, since
  // SaveView goes by the ending to choose the format.
  if (!file.endsWith(".gtkw") && !file.endsWith(".sav")) file += QString(".") + kGtkwaveFileSuffix;
  SaveView(file);
}

// Writes the page in the format the ending names, compared with its case: ".gtkw" and ".sav" are
// GTKWave's, the rest Kelvox's own. The GTKWave file gets the dump's absolute path; for the other,
// DumpPathForView works the path out from both file names. The console hears the save's messages
// whether or not it succeeded.
bool TFormKelvoxDLL::SaveView(const QString& path) {
  TKxView view = ViewOfPage(waveform_->Model());
  const std::string file = path.toStdString();
  TKxFileSave save;
  if (path.endsWith(".gtkw") || path.endsWith(".sav")) {
    view.dump = QFileInfo(current_dump_).absoluteFilePath().toStdString();
    save = SaveGtkwaveFile(file, view, GtkwaveNamesOf(host_));
  } else {
    view.dump = DumpPathForView(file, current_dump_.toStdString());
    save = SaveViewFile(file, view);
  }
  AddConsoleLines(save.messages);
  return save.saved;
}

void TFormKelvoxDLL::OpenViewClick() {
  const QString filters = QString(kViewFileFilter) + ";;" + kGtkwaveFileFilter + ";;Signal files (*.sig);;All Files (*)";
  const QString path =
      QFileDialog::getOpenFileName(this, "Open View", QDir(saved_dir_).filePath(kViewFileDefaultName), filters);
  if (path.isEmpty()) return;
  RememberDirectoryOf(path);
  OpenViewFile(path);
}

void TFormKelvoxDLL::OpenViewFile(const QString& path) {
  const std::string file = path.toStdString();
  const TKxViewFileKind kind = ViewFileKindOf(file);
  if (kind == TKxViewFileKind::kSignalList) {
    ReadSignalList(path);
    return;
  }
  // The unknown kind also covers a file that cannot be read. Opening it here tells the two cases
  // apart, so that the user gets the right message.
  if (kind == TKxViewFileKind::kUnknown) {
    std::ifstream in;
    const TKxReadOpen opened = OpenForRead(file, in);
    if (opened == TKxReadOpen::kOpened) {
      AddConsoleLine(FromStd(UnknownViewFileMessage(file)));
    } else {
      for (const std::string& line : CannotReadMessages(file, opened)) AddConsoleLine(FromStd(line));
    }
    return;
  }
  // The file is read once its dump is loaded: its signals are looked up
  // in that dump. Without one, the dump the file names is opened first.
  if (Loading()) {
    // One file can wait at a time: a second one opened during the same load replaces the first.
    pending_view_file_ = path;
    return;
  }
  if (!dump_loaded_) {
    // This first read is for the dump's name. No design is loaded to look signals up in, hence the
    // null names for a GTKWave file.
    const TKxViewRead named = kind == TKxViewFileKind::kView ? ReadViewFile(file) : ReadGtkwaveFile(file, nullptr);
    const std::string dump = named.ours ? DumpPathFromView(file, named.view.dump) : std::string();
    if (dump.empty()) {
      AddConsoleLines(named.messages);
      if (named.ours) AddConsoleLine(FromStd(file + " names no dump: open the dump first"));
      return;
    }
    // Set before the load starts, so that the path is in place however soon the load ends.
    pending_view_file_ = path;
    OpenVcdFile(FromStd(dump));
    return;
  }
  const TKxGtkwaveNames names = GtkwaveNamesOf(host_);
  const TKxViewRead read = kind == TKxViewFileKind::kView ? ReadViewFile(file) : ReadGtkwaveFile(file, &names);
  AddConsoleLines(read.messages);
  // A file that is not ours leaves the page as it was; its messages are on the console by now.
  if (read.ours) ShowView(read.view);
}

void TFormKelvoxDLL::ShowView(const TKxView& view) {
  AddConsoleLines(waveform_->ShowView(view));
  // A view is for looking at: its page comes to the front.
  if (!waveform_->Model().rows.Empty()) pages_->setCurrentWidget(waveform_);
}

// ---------------------------------------------------------------------------
// The view of each dump, kept between runs

void TFormKelvoxDLL::KeepViewOfDump() {
  // A load in progress counts as no dump: the page and the dump's path might not belong together
  // then.
  if (!dump_loaded_ || Loading() || current_dump_.isEmpty() || !save_view_on_exit_->isChecked()) return;
  TKxView view = ViewOfPage(waveform_->Model());
  // An empty page writes nothing, so a view kept earlier for this dump stays.
  if (view.rows.empty()) return;
  view.dump = QFileInfo(current_dump_).absoluteFilePath().toStdString();
  QSettings settings;
  const QString key = DumpKey(current_dump_);
  QStringList order = settings.value(kViewsOrderKey).toStringList();
  // Taking the key out before putting it in front moves it without a duplicate: a, b, c with b
  // shown again becomes b, a, c.
  order.removeAll(key);
  order.prepend(key);
  // Inside the group, a key that falls off the end of the order takes its stored view with it:
  // with 101 keys the last one goes.
  settings.beginGroup(kViewsGroup);
  while (order.size() > kKeptViews) settings.remove(order.takeLast());
  settings.setValue(key, FromStd(ViewText(view)));
  settings.endGroup();
  // Written after endGroup(); inside the group it would land under "views/" and
  // RestoreViewOfDump's counterpart would not find it.
  settings.setValue(kViewsOrderKey, order);
}

bool TFormKelvoxDLL::RestoreViewOfDump() {
  // Rows already on the page win over the kept view.
  if (!save_view_on_exit_->isChecked() || !waveform_->Model().rows.Empty()) return false;
  QSettings settings;
  settings.beginGroup(kViewsGroup);
  const QString text = settings.value(DumpKey(current_dump_)).toString();
  settings.endGroup();
  if (text.isEmpty()) return false;
  std::istringstream in(text.toStdString());
  const TKxViewRead read = ReadView(in, "the view kept for " + current_dump_.toStdString());
  if (!read.ours) return false;
  AddConsoleLine("Restored the view of " + current_dump_ + " from when it was last shown");
  // Goes to the page directly, not through the window's ShowView, so the tab in front stays in
  // front.
  waveform_->ShowView(read.view);
  return true;
}

// Must run before KeepViewOfDump and RestoreViewOfDump, which read the action without a null
// check.
void TFormKelvoxDLL::MakeViewActions() {
  save_view_on_exit_ = new QAction("Save View on exit", this);
  save_view_on_exit_->setCheckable(true);
  // Set before the connection below, so that taking over the stored state does not write it back.
  // Without a stored value the option is on.
  save_view_on_exit_->setChecked(QSettings().value(kSaveViewOnExitKey, true).toBool());
  save_view_on_exit_->setStatusTip("Show each dump again as it was last left");
  connect(save_view_on_exit_, &QAction::toggled, this, [](bool on) { QSettings().setValue(kSaveViewOnExitKey, on); });
}

}  // namespace Kelvox
