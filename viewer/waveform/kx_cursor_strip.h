// PaintBoxWfScroll: the strip under the scroll bar with the cursors'
// legend and a mark for each active cursor at its place in the recorded
// span. The legend is a row of toggle buttons, one a cursor in its
// colour, that chooses the cursor a click without Alt, Shift or Ctrl
// places (window managers often take Alt with a click); the one chosen
// stays pressed.
#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QToolButton;

namespace Kelvox {

class TKxWaveformModel;

class TKxCursorStrip : public QWidget {
  Q_OBJECT
 public:
  explicit TKxCursorStrip(const TKxWaveformModel& model, QWidget* parent = nullptr);

  // Wide enough for the legend.
  QSize minimumSizeHint() const override;
  QToolButton* LegendButton(int c) const { return buttons_[static_cast<std::size_t>(c)]; }

 signals:
  void PlainCursorChosen(int c);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The buttons' colours, from the model.
  void SyncLegend();

  const TKxWaveformModel& model_;
  std::array<QToolButton*, 4> buttons_{};
  QButtonGroup* group_ = nullptr;
};

}  // namespace Kelvox
