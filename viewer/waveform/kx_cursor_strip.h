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

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const TKxWaveformModel& model_;
};

}  // namespace Kelvox
