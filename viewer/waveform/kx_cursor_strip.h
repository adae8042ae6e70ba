// PaintBoxWfScroll: the strip under the scroll bar with the cursors'
// legend and a mark for each active cursor at its place in the recorded
// span. The legend also chooses the cursor that a click without Alt,
// Shift or Ctrl places (window managers often take Alt with a click): a
// click on a cursor's name picks it, and a frame shows the one picked.
#pragma once

#include <QWidget>

#include <array>

namespace Kelvox {

class TKxWaveformModel;

class TKxCursorStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TKxCursorStrip(const TKxWaveformModel& model, QWidget* parent = nullptr);

  // Wide enough for the legend.
  QSize minimumSizeHint() const override;

 signals:
  void PlainCursorChosen(int c);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::array<int, 5> LegendWidths() const;

  const TKxWaveformModel& model_;
};

}  // namespace Kelvox
