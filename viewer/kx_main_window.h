// TFormKelvoxDLL: the viewer's one window. A tool bar with the file, view
// and help menus and the time display settings, four pages (console,
// hierarchy, waveform, quick start) and a status bar of three panels with
// the load's progress. It reaches the kernel only through the host's
// operation table.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "viewer/model/kx_background_load.h"
#include "viewer/model/kx_config_file.h"
#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_dump_follow.h"
#include "viewer/model/kx_text_queue.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_view.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/kx_input_hold.h"
#include "viewer/waveform/model/kx_page_keep.h"
#include "viewer/waveform/model/kx_view_choice.h"

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QMenu;
class QProgressBar;
class QPrinter;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace Kelvox {

class TKxConsolePage;
class TKxHelpPage;
class TKxHierarchyPage;
class TKxWaveformPage;

class TFormKelvoxDLL : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFormKelvoxDLL(const THostOps* host);
  ~TFormKelvoxDLL() override;

  // The host's callbacks into the window.
  void ShowState(unsigned flags);
  void ConsoleText(const char* text);
  void AfterLoad(int with_config);

  void ResetViews();
  void RefreshAfterLoad();
  void FillUnitList();
  void FillPrecisionList();
  void LayoutControls();
  // The window's own messages, one console line each.
  void AddConsoleLine(const QString& line);
  void AddConsoleLines(const std::vector<std::string>& lines);
  // Signal lists: the rows saved, or read and made the page's rows.
  bool SaveSignalList(const QString& path);
  void ReadSignalList(const QString& path);
  // A signal list, view or GTKWave save file applied once the next load
  // has succeeded (the command line's second file).
  void SetPendingViewFile(const QString& path) { pending_view_file_ = path; }
  void SetPendingSignalList(const QString& path) { SetPendingViewFile(path); }
  // Views: the page saved as a view file, and a file of any view kind
  // (signal list, view, GTKWave save file, told by its content) read and
  // shown. A view read while no dump is shown opens the dump it names.
  bool SaveView(const QString& path);
  void OpenViewFile(const QString& path);
  // The page's view kept for the dump shown, and brought back when that
  // dump is opened again ("Save View on exit").
  void KeepViewOfDump();
  bool RestoreViewOfDump();
  QAction* SaveViewOnExitAction() const { return save_view_on_exit_; }
  // A range and cursors shown once the next load has succeeded (after
  // its view file).
  void SetPendingView(const TKxViewChoice& view) { pending_view_ = view; }
  // "Find Signals" (Ctrl+Shift+F): the dialog, made on first use, with the
  // design's signal index made when the design has none yet.
  void ShowSignalSearch();
  class TKxSignalSearchDialog* SignalSearch() const { return signal_search_; }
  // Reads a configuration file and applies what it sets.
  void ReadConfiguration(const QString& path);
  TKxConfiguration CurrentConfiguration() const;
  // The dumps opened last, newest first (kept between runs).
  QStringList RecentDumps() const;
  // The window's size and the saved directory, kept between runs.
  void RestoreSession();
  void SaveSession() const;
  // Prints the waveform page (drawn onto the printer, over as many pages
  // as its rows need) or the window's image of another page, with a
  // scaling (the dialog's choice 0..2); false with a message on the
  // console when nothing was printed.
  bool PrintWindow(QPrinter& printer, int scaling);
  int PrintScaling() const { return print_scaling_; }
  TKxHelpPage* HelpPage() const { return help_page_; }
  // The dump the window shows (or last tried to load).
  const QString& CurrentDump() const { return current_dump_; }

  // Loads a dump in the background, as "Open VCD File..." does after its
  // dialog. False when a load is already running.
  bool OpenVcdFile(const QString& path);
  bool Loading() const { return load_.Running() && !load_.IsAppend(); }
  void CancelLoad();
  // A read of what was appended to the open dump is running.
  bool Appending() const { return load_.Running() && load_.IsAppend(); }
  // Looks at the open dump now (the watcher and the poll call it): when
  // it changed, reads what was appended, or reloads a rewritten one.
  void CheckDump();
  // Reads of what was appended that changed the histories, for tests.
  int AppendsShown() const { return appends_shown_; }
  // The View menu's two options for dumps still being written.
  QAction* FollowEndAction() const { return follow_end_; }
  QAction* ReloadWhenChangedAction() const { return reload_when_changed_; }
  QLabel* LiveLabel() const { return live_label_; }
  QFileSystemWatcher* DumpWatcher() const { return watcher_; }

  // The window's parts, for the pages and for tests.
  unsigned State() const { return state_; }
  const TKxTimeSettings& TimeSettings() const { return time_; }
  TKxViewerHost& Host() { return host_; }
  QTabWidget* PageControl() const { return pages_; }
  TKxConsolePage* ConsolePage() const { return console_; }
  TKxHierarchyPage* HierarchyPage() const { return hierarchy_; }
  TKxWaveformPage* WaveformPage() const { return waveform_; }
  QLabel* StatusPanel(int i) const { return status_panels_[i]; }
  QComboBox* ComboBoxUnit() const { return unit_list_; }
  QComboBox* ComboBoxPrecision() const { return precision_list_; }
  QAction* OpenVcdAction() const { return open_vcd_; }
  QToolButton* RunControlButton(int i) const { return run_buttons_[i]; }
  QToolButton* ToolButton(int i) const { return tool_buttons_[i]; }
  QProgressBar* LoadProgressBar() const { return progress_bar_; }
  QPushButton* LoadCancelButton() const { return cancel_button_; }
  TKxDisplaySettings& Settings() { return settings_; }
  const std::vector<TKxVar*>& SelectedSignals() const { return selected_signals_; }
  QWidget* ToolBarPanel() const { return panel_top_; }
  // The file dialogs' start folder.
  const QString& SavedDirectory() const { return saved_dir_; }

 public slots:
  void OpenVCDClick();
  void MenuItemExitClick();
  void PopupMenuFontClick();
  void PopupMenuWfFontClick();
  void PopupMenuColorClick();
  void PopupMenuCosoleColorClick();
  void SaveConfiguration1Click();
  void OpenSetupFileClick();
  void ReloadVCDClick();
  void SaveSignals1Click();
  void OpenSignalFileClick();
  void SaveViewClick();
  void SaveViewGtkwaveClick();
  void OpenViewClick();
  void PopupMenuPrintClick();
  // Chooses a help topic and brings the help page to the front.
  void ShowHelpTopic(int topic);
  void ComboBoxUnitChange(int index);
  void ComboBoxPrecisionChange(int index);
  void PageControlChange(int index);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void PollLoad();
  void FollowEndToggled(bool on);
  void ReloadWhenChangedToggled(bool on);

 private:
  QWidget* MakeToolBar();
  void MakeMenus();
  void MakeStatusBar();
  void SetBusy(bool busy);
  void PlaceFirstTime();
  void FinishLoad(int result);
  void ShowPageAfterLoad(bool loaded, bool not_written_yet);
  void DrainConsole();
  // The chosen signals as rows, at list position `position` (-1: after
  // the chosen row, else at the end).
  void SendToWaveform(const std::vector<TKxVar*>& chosen, int position = -1);
  void ApplyRunControls(const struct TKxRunStateView& view);
  void RememberDirectoryOf(const QString& path);
  void AddRecentDump(const QString& path);
  void FillRecentMenu();
  void RestoreAfterLoad();
  void RefreshTimeTexts();
  // Following the open dump: watched from the end of each load on.
  void MakeDumpWatch();
  void WatchDump();
  void StartAppend();
  void FinishAppend(int result);
  void ShowLive();
  void ShowView(const TKxView& view);
  void MakeViewActions();

  TKxViewerHost host_;
  TKxBackgroundLoad load_;
  QTimer load_timer_;
  TKxTextQueue console_queue_;
  TKxTimeSettings time_;
  TKxDisplaySettings settings_;
  unsigned state_ = 0;
  QString saved_dir_;
  QString current_dump_;
  QString pending_view_file_;
  // A dump is loaded and shown (its load succeeded).
  bool dump_loaded_ = false;
  TKxViewChoice pending_view_;
  // The load running (or last finished) reads the shown dump again.
  bool load_is_reload_ = false;
  // The widget that had the keyboard focus when a reload began.
  QPointer<QWidget> focus_before_reload_;
  // The page a reload keeps, until a load succeeds.
  TKxKeptPage kept_page_;
  // The fonts as the configuration file describes them, beside Qt's.
  TKxFontDescription window_font_;
  TKxFontDescription waveform_font_;
  QFont waveform_font_qt_;
  // Widths of the waveform page's type and signal columns, as a
  // configuration gives them.
  int waveform_columns_[2] = {120, 80};
  std::vector<TKxVar*> selected_signals_;
  // The last signals sent that were partly on the page already.
  std::vector<TKxVar*> left_out_before_;

  QWidget* panel_top_ = nullptr;
  QToolButton* tool_buttons_[4] = {};  // Load, Save, View, Help
  QToolButton* run_buttons_[5] = {};   // Run, Step, Pause, Reset, Abort
  QLabel* time_label_ = nullptr;
  QComboBox* unit_list_ = nullptr;
  QComboBox* precision_list_ = nullptr;
  QMenu* menu_open_ = nullptr;
  QMenu* menu_save_ = nullptr;
  QMenu* menu_view_ = nullptr;
  QMenu* menu_help_ = nullptr;
  QMenu* menu_recent_ = nullptr;
  QAction* open_vcd_ = nullptr;
  QAction* save_view_on_exit_ = nullptr;
  TKxSignalSearchDialog* signal_search_ = nullptr;
  QTabWidget* pages_ = nullptr;
  TKxConsolePage* console_ = nullptr;
  TKxHierarchyPage* hierarchy_ = nullptr;
  TKxWaveformPage* waveform_ = nullptr;
  TKxHelpPage* help_page_ = nullptr;
  std::unique_ptr<QPrinter> printer_;  // kept, so the printer setup lasts
  int print_scaling_ = 0;              // fit: the whole picture on the page
  QLabel* status_panels_[3] = {};
  QLabel* live_label_ = nullptr;
  QAction* follow_end_ = nullptr;
  QAction* reload_when_changed_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  // The file as it was when the running load began.
  TKxDumpStamp stamp_at_load_;
  QString last_loaded_;
  TKxDumpFollow follow_;
  TKxInputHold input_hold_;
  // The watcher's news, gathered for a moment; the slow poll.
  QTimer follow_soon_;
  QTimer follow_poll_;
  // The dump changed while a read or a search ran: look again after it.
  bool look_again_ = false;
  int appends_shown_ = 0;
  QProgressBar* progress_bar_ = nullptr;
  QPushButton* cancel_button_ = nullptr;
};

// The window's entry points for the host: FormOpen creates the window once
// (a second call reuses it) and answers its callback table; FormClose
// destroys it.
const TFormOps* FormOpen(const THostOps* host);
void FormClose();
// The open window, or null.
TFormKelvoxDLL* FormWindow();

}  // namespace Kelvox
