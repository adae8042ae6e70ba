// The "Waveform" page. It takes the signals chosen on the hierarchy page;
// rows, cursors and drawing are built on top of it.
#pragma once

#include <QWidget>

#include <vector>

namespace Kelvox {

class TKxVar;

class TKxWaveformPage : public QWidget {
  Q_OBJECT
 public:
  explicit TKxWaveformPage(QWidget* parent = nullptr);

  // Adds a row for each signal, in order.
  void AddSignals(const std::vector<TKxVar*>& chosen);
  // Every row destroyed; the view back to nothing.
  void ResetView();
  // After a load or a run: the recorded span becomes the view.
  void RefreshAfterRun();

  const std::vector<TKxVar*>& RowSignals() const { return rows_; }

 private:
  std::vector<TKxVar*> rows_;
};

}  // namespace Kelvox
