// The "Waveform" page: the grid of signal rows with the time axis, and
// under it the cursor choosers with their values, the scroll bar over the
// cursor strip, and the cursor and zoom buttons. The page turns its
// widgets' events into calls of its model and repaints what they changed.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "viewer/waveform/kx_waveform_grid.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

class TKxCursorChoosers;
class TKxCursorStrip;
class TKxViewerHost;
class TKxWaveButtonsPanel;
class TKxWaveScrollBar;
struct TKxDisplaySettings;
struct TKxTimeSettings;

class TKxWaveformPage : public QWidget {
  Q_OBJECT
 public:
  TKxWaveformPage(TKxViewerHost& host, const TKxTimeSettings& time, const TKxDisplaySettings& settings,
                  QWidget* parent = nullptr);
  ~TKxWaveformPage() override;

  // The window's hooks: the unit list filled again after a refresh, and
  // the save button enabled once rows exist.
  std::function<void()> fill_unit_list;
  std::function<void()> rows_added;

  // Rows for the chosen signals, after the chosen grid row or at the end.
  void AddSignals(const std::vector<TKxVar*>& chosen);
  // A new design is coming: no rows, no cursors, nothing recorded.
  void ResetView();
  // The rows made anew from their signals (after a reset of the kernel):
  // bit and element rows go, the cursors and the view stay.
  void RemakeRows();
  // After a load or a run: the recorded span becomes the view.
  void RefreshAfterRun();
  // The display unit or decimals changed: the cursor values and the axis.
  void RefreshTimeTexts();
  void LayoutFromTextHeight(int h);
  // A reloaded dump: the kept rows, view and cursors back (the names of
  // the signals that are gone come back).
  std::vector<std::string> RestoreKeptPage(const struct TKxKeptPage& kept);
  // A signal list's rows replace the page's, with their heights.
  void SetSignalRows(const std::vector<TKxVar*>& chosen, std::vector<int> heights);
  // Every row goes; the view and the cursors stay.
  void ClearRows();
  // The signals of the rows made from the hierarchy page, in order.
  std::vector<TKxVar*> RowSignals() const { return model_.rows.SignalVariables(); }

  // The parts, for the window and for tests.
  TKxWaveformModel& Model() { return model_; }
  TKxWaveformGrid* Grid() const { return grid_; }
  TKxWaveScrollBar* ScrollBar() const { return scroll_bar_; }
  TKxCursorStrip* CursorStrip() const { return strip_; }
  TKxCursorChoosers* Choosers() const { return choosers_; }
  TKxWaveButtonsPanel* Buttons() const { return buttons_; }

 public slots:
  void SpeedButtonZoomInClick();
  void SpeedButtonZoomOutClick();
  void SpeedButtonZoomFullClick();
  void SpeedButtonZoomAroundMouseUp(int modifiers);
  void SpeedButtonZoomRangeMouseUp(int modifiers);
  void SpeedButtonGoMouseUp(int modifiers);
  void SpeedButtonCrsrOffMouseUp(int modifiers);
  void SpeedButtonSnapClick();
  void ScrollBarWfScroll(int code, int position);

 private:
  void ButtonClicked(int button, int modifiers);
  void GridCommand(TKxGridCommand command);
  void WaveformClicked(int row, int x, int modifiers, Qt::MouseButton button);
  void AxisDragged(int x0, int x1);
  void WheelZoom(int x, bool in);
  // Every change of the visible range ends here: buttons, scroll bar,
  // ruler, then the waveform column alone or the whole grid.
  void RangeChanged(bool column_only);
  void FillCursorChoosers();
  void ShowCursorValues();
  void UpdateButtons();
  void SyncScrollBar();
  void CursorsChanged();

  TKxWaveformModel model_;
  const TKxDisplaySettings& settings_;
  TKxWaveformGrid* grid_ = nullptr;
  TKxWaveScrollBar* scroll_bar_ = nullptr;
  TKxCursorStrip* strip_ = nullptr;
  TKxCursorChoosers* choosers_ = nullptr;
  TKxWaveButtonsPanel* buttons_ = nullptr;
  QWidget* bottom_ = nullptr;
};

}  // namespace Kelvox
