// The waveform page in the window: cells kept as images that a cursor
// does not redraw, every pixel painted, what the colour dialog's Update
// repaints, and the waveform font with its rescaled columns.
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <functional>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/dialogs/kx_colour_box.h"
#include "viewer/dialogs/kx_settings_dialogs.h"
#include "viewer/kx_colour.h"
#include "viewer/waveform/kx_waveform_page.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Counts the paints of a widget.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

class WaveformDrawingTest : public ViewerFixture {
 protected:
  TKxWaveformPage* Page() { return window_->WaveformPage(); }
  TKxWaveformGrid* Grid() { return Page()->Grid(); }

  using ViewerFixture::Show;
  void Show(std::initializer_list<const char*> names) { Show(ExampleDump(), names); }
  // The waveform dialog from the View menu, with `edit` done in it before
  // Update is pressed.
  void ColourDialog(const std::function<void(TFormWfSettings&)>& edit) {
    QTimer::singleShot(0, [edit] {
      auto* dialog = qobject_cast<TFormWfSettings*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      edit(*dialog);
      dialog->ButtonUpdateClick();
    });
    window_->PopupMenuColorClick();
  }
  QColor WavePixel(int row, int dx, int dy) {
    const QRect cell = Grid()->CellRect(kColWave, row);
    return LogicalGrab(Grid()->viewport()).pixelColor(cell.left() + dx, cell.top() + dy);
  }
};

// A whole repaint draws the cells straight onto the screen; their images
// come once the view rests, and a cursor then copies them.
TEST_F(WaveformDrawingTest, CursorsAreDrawnOverTheKeptImages) {
  Show({"top.clk", "top.core.data", "top.temperature"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return Grid()->CellImages().Made() >= 3; }));
  Settle();
  const uint64_t made = Grid()->CellImages().Made();
  ASSERT_EQ(made, 3u);  // one image a row, however often the window painted
  const QRect cell = Grid()->CellRect(kColWave, 2);
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                    QPoint(cell.left() + cell.width() / 3, cell.center().y()));
  Settle();  // the repaint the cursor asks for is done
  ASSERT_TRUE(Page()->Model().cursors[0].active);
  EXPECT_EQ(Grid()->CellImages().Made(), made);  // no history read again
  const int x = Page()->Model().cursors[0].x;
  EXPECT_EQ(WavePixel(2, x, 2), QtColour(window_->Settings().cursor[0]));
  // A new view draws the cells anew; a cursor placed before their images
  // are made (or after) finds each made once, and is drawn over it.
  Page()->SpeedButtonZoomInClick();
  Settle();
  QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                    QPoint(cell.left() + cell.width() / 2, cell.center().y()));
  Settle();
  EXPECT_EQ(WavePixel(2, Page()->Model().cursors[0].x, 2), QtColour(window_->Settings().cursor[0]));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Grid()->CellImages().Made() >= made + 3; }));
  Settle();
  EXPECT_EQ(Grid()->CellImages().Made(), made + 3);
}

// Rows of a million pixels took 1.8 GB, a picture of each whole cell: a
// row is at most kRowHeightMax tall, and a picture holds only the part of
// its cell on the screen.
TEST_F(WaveformDrawingTest, APictureNeverExceedsTheVisibleGrid) {
  Show({"top.clk", "top.core.data"});
  TKxGridGeometry& grid = Page()->Model().grid;
  grid.SetHeight(1, 1000000);
  grid.SetHeight(2, 1000000);
  ASSERT_EQ(grid.Height(1), kRowHeightMax);
  const uint64_t made = Grid()->CellImages().Made();
  Grid()->InvalidateCells();
  Grid()->viewport()->update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Grid()->CellImages().Made() > made; }));
  const QSize largest = Grid()->CellImages().Largest();
  const QSize screen = Grid()->viewport()->size() * Grid()->viewport()->devicePixelRatioF();
  EXPECT_GT(largest.height(), 0);
  EXPECT_LE(largest.height(), screen.height());
  EXPECT_LE(largest.width(), screen.width());
}

// The window fills beneath the grid only what the cells and their lines
// leave: a pixel that neither covers keeps what was under it before.
TEST_F(WaveformDrawingTest, EveryPixelOfTheGridIsPainted) {
  Show({"top.clk", "top.core.data", "top.temperature"});
  TKxGridGeometry& grid = Page()->Model().grid;
  const QColor unpainted(255, 0, 255);
  // Empty rows below the signals; then rows taller than the window, the
  // last cut off at its bottom.
  for (int tall : {0, 400}) {
    if (tall) {
      grid.SetHeight(1, tall);
      grid.SetHeight(2, tall);
      Grid()->InvalidateCells();
    }
    QWidget* viewport = Grid()->viewport();
    const qreal ratio = viewport->devicePixelRatioF();
    QImage image(viewport->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(unpainted);
    viewport->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    int left = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) left += image.pixelColor(x, y) == unpainted;
    }
    EXPECT_EQ(left, 0) << "rows " << tall << " high";
  }
}

TEST_F(WaveformDrawingTest, UpdateRepaintsOnlyWhatChanged) {
  Show({"top.clk", "top.core.data"});
  // The paints that showing the rows asked for come first, then the
  // counting; after each dialog, whatever it posted is delivered before the
  // paints are counted.
  Settle();
  TPaintCounter paints(Grid()->viewport());
  const uint64_t generation = Grid()->CellImages().Generation();
  ColourDialog([](TFormWfSettings&) {});
  Settle();
  EXPECT_FALSE(window_->Settings().changed);
  EXPECT_EQ(paints.count, 0);
  EXPECT_EQ(Grid()->CellImages().Generation(), generation);

  // Lock row sizes alone: rows keep their heights, nothing is repainted.
  ColourDialog([](TFormWfSettings& d) { d.LockRowSizes()->setChecked(true); });
  Settle();
  EXPECT_TRUE(window_->Settings().lock_row_sizes);
  EXPECT_EQ(paints.count, 0);
  TKxGridGeometry& grid = Page()->Model().grid;
  const int height = grid.Height(1);
  const QPoint border(grid.ColumnLeft(kColSignal) + 10, grid.RowTop(1) + height);
  QTest::mousePress(Grid()->viewport(), Qt::LeftButton, {}, border);
  QTest::mouseMove(Grid()->viewport(), border + QPoint(0, 15));
  QTest::mouseRelease(Grid()->viewport(), Qt::LeftButton, {}, border + QPoint(0, 15));
  EXPECT_EQ(grid.Height(1), height);

  // New colours: the cells are drawn anew in them, the cursors take theirs.
  ColourDialog([](TFormWfSettings& d) {
    d.Box("Background")->SetColour(0xC0C0C0);
    d.Box("Cursor 0")->SetColour(0x00FFFF);
  });
  Settle();
  EXPECT_TRUE(window_->Settings().changed);
  EXPECT_GT(paints.count, 0);
  EXPECT_GT(Grid()->CellImages().Generation(), generation);
  EXPECT_EQ(Page()->Model().cursors[0].colour, 0x00FFFF);
  EXPECT_EQ(WavePixel(1, 5, 1), QColor(0xC0, 0xC0, 0xC0));
}

TEST_F(WaveformDrawingTest, AWaveformFontRescalesTheSignalAndValueColumns) {
  Show({"top.clk"});
  TKxGridGeometry& grid = Page()->Model().grid;
  grid.SetWidth(kColSignal, 100);
  grid.SetWidth(kColValue, 80);
  const QString text = "Here is some text, blah";
  const int before = QFontMetrics(Grid()->font()).horizontalAdvance(text);
  QFont larger = Grid()->font();
  larger.setPixelSize(QFontInfo(larger).pixelSize() * 2);
  Grid()->SetWaveformFont(larger);
  const int after = QFontMetrics(larger).horizontalAdvance(text);
  EXPECT_EQ(grid.Width(kColSignal), 100 * after / before);
  EXPECT_EQ(grid.Width(kColValue), 80 * after / before);
  EXPECT_EQ(grid.DefaultRowHeight(), Grid()->TextHeight() + kRowTextPadding);
  EXPECT_EQ(Grid()->TextHeight(), QFontMetrics(larger).boundingRect("WpMgjq").height() + 2);
  // A font set as such (from a configuration) keeps the widths.
  QFont other = larger;
  other.setPixelSize(QFontInfo(larger).pixelSize() - 4);
  Grid()->setFont(other);
  EXPECT_EQ(grid.Width(kColSignal), 100 * after / before);
}

}  // namespace
}  // namespace KelvoxTest
