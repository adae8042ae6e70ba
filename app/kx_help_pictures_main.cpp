// Makes the help page's pictures from the program itself: the window on
// the bundled example dump, each page as the user sees it. Run by
// tools/make_help_pictures.sh; the pictures are committed.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTreeView>

#include <cstdio>
#include <string>

#include "viewer/kx_hierarchy_page.h"
#include "viewer/kx_main_window.h"
#include "viewer/kx_module_tree_model.h"
#include "viewer/kx_signal_grid_model.h"
#include "viewer/kx_viewer_start.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace {

// Twenty rounds of handling events with 5 ms of sleep between them, about a tenth of a second in
// all. The pauses let timers and events that come due a little later be handled too, which a
// single round would miss.
void Settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
}

// Events must keep running while the load goes on, so the wait is made of Settle calls. After
// about 30 seconds it gives up and returns false. True says only that loading has ended, not that
// the dump was good.
bool WaitLoaded(Kelvox::TFormKelvoxDLL& window) {
  QElapsedTimer timer;
  timer.start();
  while (window.Loading() && timer.elapsed() < 30000) Settle();
  return !window.Loading();
}

bool Save(QWidget& widget, const std::string& path) {
  // A resize or a page change made just before has to reach the layout first, or the picture would
  // show the old state.
  Settle();
  if (widget.grab().save(QString::fromStdString(path))) return true;
  std::fprintf(stderr, "can't write %s\n", path.c_str());
  return false;
}

// The core module's signals on the waveform page, a cursor in the middle.
void FillWaveformPage(Kelvox::TFormKelvoxDLL& window) {
  Kelvox::TKxHierarchyPage& page = *window.HierarchyPage();
  Kelvox::TKxModuleTreeModel& tree = *page.TreeModel();
  const QModelIndex root = tree.index(0, 0);
  const QModelIndex top = tree.index(0, 0, root);
  page.TreeViewHierarchy()->expand(root);
  page.TreeViewHierarchy()->expand(top);
  // The scope is looked for by its displayed name, one level below the first module, so the
  // pictures depend on an example dump that has a "core" there.
  for (int r = 0; r < tree.rowCount(top); ++r) {
    const QModelIndex child = tree.index(r, 0, top);
    if (child.data().toString() == "core") {
      page.TreeViewHierarchy()->setCurrentIndex(child);
      page.SelectModuleNode(tree.Node(child));
    }
  }
  Kelvox::TKxSignalGridModel& grid = *page.GridModel();
  // Selects whole rows from the first on, nine at most: with 4 visible rows these are rows 0 to 3,
  // with 30 rows 0 to 8.
  page.StringGridHierarchy()->selectionModel()->select(
      QItemSelection(grid.index(0, 0), grid.index(std::min(grid.VisibleRows(), 9) - 1, 0)),
      QItemSelectionModel::ClearAndSelect);
  page.SpeedButtonToWaveformClick();
  Kelvox::TKxWaveformModel& model = window.WaveformPage()->Model();
  model.PlaceCursor(0, Kelvox::TKxUInt64(700u), -1);
  // The cursor was placed on the model directly, so the page's time texts are brought up to date
  // by hand.
  window.WaveformPage()->RefreshTimeTexts();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvox_help_pictures EXAMPLE.vcd OUT_DIR\n");
    return 2;
  }
  // Qt picks its platform while the application object is built, so this must stand before it. No
  // display is needed then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(QFont("DejaVu Sans", 9));
  Kelvox::TFormKelvoxDLL* window = Kelvox::StartViewer();
  if (!window) return 1;
  window->resize(580, 460);
  window->OpenVcdFile(argv[1]);
  if (!WaitLoaded(*window)) return 1;
  const std::string out = argv[2];
  FillWaveformPage(*window);
  QTabWidget& pages = *window->PageControl();
  // The results are joined with &=, which does not short-circuit: a picture that can't be written
  // doesn't keep the later ones from being tried, but the exit status becomes 1.
  bool ok = true;
  pages.setCurrentIndex(0);
  ok &= Save(*window, out + "/general.png");
  ok &= Save(*window, out + "/console.png");
  pages.setCurrentIndex(1);
  ok &= Save(*window, out + "/hierarchy.png");
  // The waveform page gets a taller window than the others. Save lets the new size settle before
  // it takes the picture.
  window->resize(580, 800);
  pages.setCurrentIndex(2);
  ok &= Save(*window, out + "/waveform.png");
  Kelvox::StopViewer();
  return ok ? 0 : 1;
}
