#include "viewer/waveform/kx_waveform_page.h"

namespace Kelvox {

TKxWaveformPage::TKxWaveformPage(QWidget* parent) : QWidget(parent) {}

void TKxWaveformPage::AddSignals(const std::vector<TKxVar*>& chosen) {
  rows_.insert(rows_.end(), chosen.begin(), chosen.end());
  update();
}

void TKxWaveformPage::ResetView() {
  rows_.clear();
  update();
}

void TKxWaveformPage::RefreshAfterRun() { update(); }

}  // namespace Kelvox
