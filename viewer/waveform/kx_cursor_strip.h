// PaintBoxWfScroll: the strip under the scroll bar with the cursors'
// legend and a mark for each active cursor at its place in the recorded
// span.
#pragma once

#include <QWidget>

namespace Kelvox {

class TKxWaveformModel;

class TKxCursorStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TKxCursorStrip(const TKxWaveformModel& model, QWidget* parent = nullptr);

  // Wide enough for the legend.
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TKxWaveformModel& model_;
};

}  // namespace Kelvox
