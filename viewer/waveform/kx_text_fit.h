// Value texts of the waveform cells, measured once per text and font: a
// text that does not fit its box is cut and ends in "…", and a box too
// narrow for the text's first character shows none of it.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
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
  // The text's width, measured once.
  int Width(const std::string& text) { return Measured(text).width; }
  // The text as it shows in `width` pixels; empty for none.
  const QString& Fit(const std::string& text, int width);
  // The text laid out once, to be drawn with QPainter::drawStaticText at
  // the top of its line less Ascent () plus BaselineOffset ().
  const QStaticText& Static(const QString& text);
  int Ascent() const { return ascent_; }

 private:
  struct TMeasured {
    QString text;
    int width = 0;
    int first = 0;  // the first character's width
    // The text as last cut, and for which width: a text is cut to the
    // same width paint after paint.
    int cut_width = -1;
    QString cut;
  };
  TMeasured& Measured(const std::string& text);

  // A text of printable ASCII measured by its characters' advances (the
  // value texts are, and shaping each new one anew costs more than the
  // rest of a cursor's repaint); others by the font.
  bool Ascii(const std::string& text) const;
  int AsciiWidth(const std::string& text, std::size_t n) const;
  QString AsciiCut(const std::string& text, int width) const;

  QFont font_;
  QFontMetrics metrics_;
  int advance_[128] = {};
  int ellipsis_ = 0;
  int baseline_ = 0;
  int ascent_ = 0;
  int narrowest_ = 1;
  QHash<QString, QStaticText> laid_out_;
  std::unordered_map<std::string, TMeasured> measured_;
  const QString none_;
};

}  // namespace Kelvox
