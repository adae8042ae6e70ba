// The main window's tool bar, menus and status bar.
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QCursor>
#include <QMenu>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include "viewer/kx_about_box.h"
#include "viewer/kx_main_window.h"
#include "viewer/model/kx_help_text.h"

namespace Kelvox {

namespace {

// Builds the window's four drop-down menus, its tool bar and its status bar, and keeps the widgets
// in members that other methods later fill, show or hide. MakeMenus has to run before MakeToolBar,
// which hands the finished menus to the tool buttons. MakeDumpWatch later appends to the View menu
// and the status bar, so both must exist by then. User choices go straight to the window's slots,
// except the run buttons, which pass a code to the host.
QToolButton* MenuButton(const QString& name, QMenu* menu) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setMenu(menu);
  button->setPopupMode(QToolButton::InstantPopup);
  // The menu's own arrow would widen the button past its measure.
  button->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
  // While the menu is open the button misses the mouse leaving it, and
  // would stay framed after the menu closed.
  QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
    // The zero delay lets the menu finish closing before the mouse is looked at. With the button
    // as context, the call is dropped if the button is destroyed first.
    QTimer::singleShot(0, button, [button] {
      // A mouse still over the button keeps its frame, as the normal hover would.
      if (button->rect().contains(button->mapFromGlobal(QCursor::pos()))) return;
      button->setAttribute(Qt::WA_UnderMouse, false);
      button->update();
    });
  });
  return button;
}

// The button comes back without a parent; adding it to a layout gives it an owner. The style is
// passed in because a free function has no widget to ask for it.
QToolButton* RunButton(const QString& name, const QString& hint, QStyle::StandardPixmap icon, QStyle* style) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setToolTip(hint);
  button->setIcon(style->standardIcon(icon));
  // An explicit hide holds when the parent panel is shown, so the button stays out of sight until
  // it is made visible itself.
  button->setVisible(false);
  return button;
}

}  // namespace

// The menus are children of the window, which deletes them. Actions with a shortcut are also added
// to the window itself, so that the keys belong to the window and not just to a popup.
void TFormKelvoxDLL::MakeMenus() {
  menu_open_ = new QMenu(this);
  menu_open_->setObjectName("PopupMenuFileOpen");
  open_vcd_ = menu_open_->addAction("Open VCD File...", this, &TFormKelvoxDLL::OpenVCDClick);
  open_vcd_->setShortcut(QKeySequence::Open);
  // A hidden action is also disabled, so its shortcut does nothing until it is shown.
  open_vcd_->setVisible(false);  // shown by the first VCD-mode state
  addAction(open_vcd_);
  QAction* reload = menu_open_->addAction("Reload VCD File", this, &TFormKelvoxDLL::ReloadVCDClick);
  reload->setShortcuts({QKeySequence("Ctrl+R"), QKeySequence(Qt::Key_F5)});
  reload->setStatusTip("Read the dump again from disk");
  addAction(reload);
  menu_recent_ = menu_open_->addMenu("Open Recent");
  // The list is rebuilt from the settings each time it opens, so it needs no update when a dump is
  // added, and its entries are disabled while a load runs.
  connect(menu_recent_, &QMenu::aboutToShow, this, &TFormKelvoxDLL::FillRecentMenu);
  QAction* open_view = menu_open_->addAction("Open View...", this, &TFormKelvoxDLL::OpenViewClick);
  open_view->setStatusTip("Load a view: rows, range, cursors and markers");
  QAction* signals_file = menu_open_->addAction("Open Signal File...", this, &TFormKelvoxDLL::OpenSignalFileClick);
  signals_file->setStatusTip("Load signal list");
  QAction* config = menu_open_->addAction("Open Configuration...", this, &TFormKelvoxDLL::OpenSetupFileClick);
  config->setStatusTip("Load font/color setup");
  menu_open_->addSeparator();
  QAction* exit = menu_open_->addAction("Exit", this, &TFormKelvoxDLL::MenuItemExitClick);
  exit->setShortcut(QKeySequence::Quit);
  addAction(exit);

  menu_save_ = new QMenu(this);
  menu_save_->setObjectName("PopupMenuFileSave");
  QAction* save_view = menu_save_->addAction("Save View...", this, &TFormKelvoxDLL::SaveViewClick);
  save_view->setShortcut(QKeySequence::Save);
  save_view->setStatusTip("Save the rows, range, cursors and markers");
  addAction(save_view);
  menu_save_->addAction("Save View As GTKWave...", this, &TFormKelvoxDLL::SaveViewGtkwaveClick)
      ->setStatusTip("Save the view as a GTKWave save file (.gtkw)");
  // This has to come before the next line, which needs save_view_on_exit_ to exist. The View menu
  // is not made yet at this point.
  MakeViewActions();
  menu_save_->addAction(save_view_on_exit_);
  menu_save_->addSeparator();
  menu_save_->addAction("Save Signals...", this, &TFormKelvoxDLL::SaveSignals1Click);
  menu_save_->addAction("Save Configuration...", this, &TFormKelvoxDLL::SaveConfiguration1Click);
  menu_save_->addSeparator();
  menu_save_->addAction("Print Waveforms", this, &TFormKelvoxDLL::PopupMenuPrintClick);

  menu_view_ = new QMenu(this);
  menu_view_->setObjectName("PopupMenuView");
  menu_view_->addAction("Font...", this, &TFormKelvoxDLL::PopupMenuFontClick);
  menu_view_->addAction("Console Colors...", this, &TFormKelvoxDLL::PopupMenuCosoleColorClick);
  menu_view_->addAction("Waveform Font...", this, &TFormKelvoxDLL::PopupMenuWfFontClick);
  menu_view_->addAction("Waveform Colors...", this, &TFormKelvoxDLL::PopupMenuColorClick);
  menu_view_->addSeparator();
  QAction* find_signals = menu_view_->addAction("Find Signals...", this, &TFormKelvoxDLL::ShowSignalSearch);
  find_signals->setShortcut(QKeySequence("Ctrl+Shift+F"));
  find_signals->setStatusTip("Find signals anywhere in the design");
  addAction(find_signals);

  menu_help_ = new QMenu(this);
  menu_help_->setObjectName("PopupMenuHelp");
  for (int topic = 0; topic < kHelpTopics; ++topic) {
    // The topic is captured by value: each action keeps its own index after the loop has ended.
    menu_help_->addAction(kHelpTopic[topic].menu_text, this, [this, topic] { ShowHelpTopic(topic); });
  }
  menu_help_->addSeparator();
  menu_help_->addAction("About...", this, [this] {
    // The box lives on the stack and exec() blocks until it is closed, so it is destroyed as the
    // handler returns.
    TFormKelvoxDLLAboutBox about(this);
    about.exec();
  });
}

// Returns a panel without a parent, which the caller must place in the window.
QWidget* TFormKelvoxDLL::MakeToolBar() {
  auto* panel = new QWidget;
  panel->setObjectName("PanelTop");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(0);
  tool_buttons_[0] = MenuButton("SpeedButtonLoad", menu_open_);
  tool_buttons_[0]->setToolTip("Load signals/cofiguration");
  tool_buttons_[0]->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  tool_buttons_[1] = MenuButton("SpeedButtonSave", menu_save_);
  tool_buttons_[1]->setToolTip("Save signals/configuration");
  tool_buttons_[1]->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  tool_buttons_[2] = MenuButton("SpeedButtonView", menu_view_);
  tool_buttons_[2]->setText("View");
  tool_buttons_[3] = MenuButton("SpeedButtonHelp", menu_help_);
  tool_buttons_[3]->setText("Help");
  // Slot order is the order from left to right, and each slot must be filled before this loop.
  for (QToolButton* button : tool_buttons_) row->addWidget(button);
  // The stretch takes the spare width and pushes the simulation controls to the right edge.
  row->addStretch(1);

  auto* sim = new QWidget;
  sim->setObjectName("PanelSimControl");
  auto* sim_row = new QHBoxLayout(sim);
  sim_row->setContentsMargins(0, 0, 0, 0);
  sim_row->setSpacing(0);
  time_label_ = new QLabel;
  time_label_->setObjectName("LabelSimTime");
  time_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  unit_list_ = new QComboBox;
  unit_list_->setObjectName("ComboBoxUnit");
  unit_list_->setToolTip("Display time unit");
  // The first item added becomes current, so this list starts at index 0 with a blank, while the
  // precision list starts empty at index -1.
  unit_list_->addItem("");
  precision_list_ = new QComboBox;
  precision_list_->setObjectName("ComboBoxPrecision");
  precision_list_->setToolTip("Display time precision");
  // The activated signal comes only from a user's choice, so code can change either list without
  // running these slots.
  connect(unit_list_, &QComboBox::activated, this, &TFormKelvoxDLL::ComboBoxUnitChange);
  connect(precision_list_, &QComboBox::activated, this, &TFormKelvoxDLL::ComboBoxPrecisionChange);
  sim_row->addWidget(time_label_);
  sim_row->addSpacing(2);
  sim_row->addWidget(unit_list_);
  sim_row->addWidget(precision_list_);
  sim_row->addSpacing(11);
  QStyle* s = style();
  run_buttons_[0] = RunButton("SpeedButtonRun", "Run until next breakpoint", QStyle::SP_MediaPlay, s);
  run_buttons_[1] = RunButton("SpeedButtonStep", "Run until next time event", QStyle::SP_MediaSkipForward, s);
  run_buttons_[2] = RunButton("SpeedButtonPause", "Pause simulation", QStyle::SP_MediaPause, s);
  run_buttons_[3] = RunButton("SpeedButtonReset", "Reset design", QStyle::SP_BrowserReload, s);
  run_buttons_[4] = RunButton("SpeedButtonAbort", "Abort simulation", QStyle::SP_MediaStop, s);
  // Codes and buttons are paired by index: button 2, pause, sends kRunControlPause. Reordering one
  // array means reordering the other.
  const int codes[5] = {kRunControlRun, kRunControlStep, kRunControlPause, kRunControlReset, kRunControlAbort};
  for (int i = 0; i < 5; ++i) {
    const int code = codes[i];
    connect(run_buttons_[i], &QToolButton::clicked, this, [this, code] { host_.RunControl(code); });
    sim_row->addWidget(run_buttons_[i]);
  }
  row->addWidget(sim);
  return panel;
}

void TFormKelvoxDLL::MakeStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(true);
  for (int i = 0; i < 3; ++i) {
    status_panels_[i] = new QLabel;
    status_panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    status_panels_[i]->setFrameShape(QFrame::Panel);
    status_panels_[i]->setFrameShadow(QFrame::Sunken);
  }
  status_panels_[0]->setMinimumWidth(20);
  // The Ignored policy keeps a long text from widening the window; the panel may shrink to the 20
  // pixels set above.
  status_panels_[0]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  status_panels_[2]->setText(" Error Reported");
  progress_bar_ = new QProgressBar;
  progress_bar_->setObjectName("LoadProgress");
  // Progress counts in thousandths: a value of 250 fills a quarter of the bar.
  progress_bar_->setRange(0, 1000);
  progress_bar_->setTextVisible(false);
  progress_bar_->setMaximumWidth(160);
  progress_bar_->setVisible(false);
  cancel_button_ = new QPushButton("Cancel");
  cancel_button_->setObjectName("LoadCancel");
  cancel_button_->setToolTip("Stop loading this file");
  cancel_button_->setVisible(false);
  connect(cancel_button_, &QPushButton::clicked, this, &TFormKelvoxDLL::CancelLoad);
  // Only this panel stretches. MakeDumpWatch inserts its label at index 3, between the cancel
  // button and panel 1, so a widget added earlier in this order would shift that place.
  bar->addWidget(status_panels_[0], 1);
  bar->addWidget(progress_bar_);
  bar->addWidget(cancel_button_);
  bar->addWidget(status_panels_[1]);
  bar->addWidget(status_panels_[2]);
}

}  // namespace Kelvox
