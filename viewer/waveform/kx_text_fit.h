// Value texts of the waveform cells, measured once per text and font: a
// text that does not fit its box is cut and ends in "…", and a box too
// narrow for the text's first character shows none of it.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace Kelvox {

class TKxTextFit {
 public:
  TKxTextFit();
  // Forgets every measure when the font is another one.
  void SetFont(const QFont& font);
  const QFontMetrics& Metrics() const { return metrics_; }
  // How far below a text line's top the baseline lies, for a line of the
  // text height ("WpMgjq" plus 2) with the ink in its middle.
  int BaselineOffset() const { return baseline_; }
  // The narrowest character any text can start with.
  int NarrowestCharacter() const { return narrowest_; }
  // The text as it shows in `width` pixels; empty for none.
  const QString& Fit(const std::string& text, int width);

 private:
  struct TMeasured {
    QString text;
    int width = 0;
    int first = 0;  // the first character's width
  };
  const TMeasured& Measured(const std::string& text);

  QFont font_;
  QFontMetrics metrics_;
  int baseline_ = 0;
  int narrowest_ = 1;
  std::unordered_map<std::string, TMeasured> measured_;
  std::map<std::pair<std::string, int>, QString> cut_;
  const QString none_;
};

}  // namespace Kelvox
