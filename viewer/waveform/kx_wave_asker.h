// The waveform page's questions as the platform's boxes: a single-line
// input dialog, a message box with OK, one with OK and Cancel, the
// fixed-point dialog, the file dialog and the colour dialog.
#pragma once

#include "viewer/waveform/model/kx_wave_prompts.h"

class QWidget;

namespace Kelvox {

class TKxQtAsker : public TKxAsker {
 public:
  explicit TKxQtAsker(QWidget* parent) : parent_(parent) {}
  bool Ask(const TKxPrompt& prompt, std::string& answer) override;
  void Tell(const std::string& message) override;
  bool Confirm(const std::string& question) override;
  bool AskFixedPoint(TKxFixedPoint& choice) override;
  bool AskOpenFile(const std::string& caption, const std::string& filter, std::string& path) override;
  bool AskColour(uint32_t& colour) override;

 private:
  QWidget* parent_;
};

}  // namespace Kelvox
