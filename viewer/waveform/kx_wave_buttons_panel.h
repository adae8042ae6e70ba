// The buttons at the right of the waveform page's bottom panel: Go and Off,
// Full and Snap, a range between two cursors and the view around one, zoom
// in and out, and the previous and next change of the selected rows. The cursor buttons report the modifiers held when the mouse
// was let go: they pick the cursor.
#pragma once

#include <QToolButton>
#include <QWidget>

namespace Kelvox {

struct TKxWaveButtons;

// A tool button that reports the modifiers of the release that clicked it.
class TKxModifierButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TKxModifierButton(QWidget* parent = nullptr);
 signals:
  void ReleasedWith(int modifiers);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int modifiers_ = 0;  // of the release that clicks; none from the keyboard
};

class TKxWaveButtonsPanel : public QWidget {
  Q_OBJECT
 public:
  enum Button { Go, Off, Full, Snap, Range, Around, ZoomIn, ZoomOut, PreviousChange, NextChange, Count };

  explicit TKxWaveButtonsPanel(QWidget* parent = nullptr);

  void Apply(const TKxWaveButtons& states);
  void ShowSnap(bool on);
  void LayoutFromTextHeight(int h);
  TKxModifierButton* Get(Button b) const { return buttons_[b]; }

 signals:
  void Clicked(int button, int modifiers);

 private:
  TKxModifierButton* buttons_[Count] = {};
};

}  // namespace Kelvox
