/*
 * Measures texts and cuts them to a pixel width, keeping the results so that painting the same
 * text again costs a lookup. Fit gets the text's entry from Measured and returns the whole text, a
 * cut one or nothing; Static keeps the layout of a string to be drawn. The kept results hold for
 * one font, which is why SetFont drops them.
 */
#include "viewer/waveform/kx_text_fit.h"

#include <algorithm>

namespace Kelvox {

namespace {

// Kept measures of this many texts at most; a long session of ever new
// values starts over rather than growing without end.
constexpr std::size_t kMostKept = 50000;

}  // namespace

TKxTextFit::TKxTextFit() : metrics_(QFont()) { SetFont(QFont()); }

void TKxTextFit::SetFont(const QFont& font) {
  // The second test lets the constructor's call through: font_ already equals the default font
  // then, and returning would leave the advance table at zero.
  if (font == font_ && !measured_.empty()) return;
  font_ = font;
  metrics_ = QFontMetrics(font);
  // The top of the ink is negative above the baseline: a top of -11 gives an offset of 12.
  baseline_ = 1 - metrics_.boundingRect("WpMgjq").top();
  ascent_ = metrics_.ascent();
  laid_out_.clear();
  narrowest_ = metrics_.horizontalAdvance(QChar(' '));
  for (char16_t c = 33; c < 127; ++c) narrowest_ = std::min(narrowest_, metrics_.horizontalAdvance(QChar(c)));
  narrowest_ = std::max(narrowest_, 1);
  for (char16_t c = 32; c < 127; ++c) advance_[c] = metrics_.horizontalAdvance(QChar(c));
  ellipsis_ = metrics_.horizontalAdvance(QString(QChar(0x2026)));
  measured_.clear();
}

bool TKxTextFit::Ascii(const std::string& text) const {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

int TKxTextFit::AsciiWidth(const std::string& text, std::size_t n) const {
  int width = 0;
  for (std::size_t i = 0; i < n && i < text.size(); ++i) width += advance_[static_cast<unsigned char>(text[i])];
  return width;
}

QString TKxTextFit::AsciiCut(const std::string& text, int width) const {
  // The longest start that leaves room for the ellipsis, and a pixel
  // between the ellipsis and what follows the box.
  int used = ellipsis_ + 1;
  std::size_t n = 0;
  // With an ellipsis 9 wide, characters 6 wide and a width of 30, used goes 10, 16, 22, 28; a
  // fourth character would make 34, so three stay.
  while (n < text.size() && used + advance_[static_cast<unsigned char>(text[n])] <= width)
    used += advance_[static_cast<unsigned char>(text[n++])];
  if (n == 0 && used > width) return {};
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(n)) + QChar(0x2026);
}

TKxTextFit::TMeasured& TKxTextFit::Measured(const std::string& text) {
  auto found = measured_.find(text);
  if (found != measured_.end()) return found->second;
  // Clearing also ends the references handed out before, so a result of Fit has to be used before
  // another text is measured.
  if (measured_.size() >= kMostKept) measured_.clear();
  TMeasured m;
  m.text = QString::fromStdString(text);
  if (Ascii(text)) {
    m.width = AsciiWidth(text, text.size());
    m.first = AsciiWidth(text, 1);
  } else {
    m.width = metrics_.horizontalAdvance(m.text);
    m.first = m.text.isEmpty() ? 0 : metrics_.horizontalAdvance(m.text.left(1));
  }
  return measured_.emplace(text, std::move(m)).first->second;
}

const QStaticText& TKxTextFit::Static(const QString& text) {
  auto found = laid_out_.find(text);
  if (found != laid_out_.end()) return *found;
  if (static_cast<std::size_t>(laid_out_.size()) >= kMostKept) laid_out_.clear();
  QStaticText laid_out(text);
  laid_out.setTextFormat(Qt::PlainText);
  laid_out.setPerformanceHint(QStaticText::AggressiveCaching);
  laid_out.prepare(QTransform(), font_);
  // Use the reference before the next call: an insertion can move the values of a QHash.
  return *laid_out_.insert(text, laid_out);
}

const QString& TKxTextFit::Fit(const std::string& text, int width) {
  TMeasured& m = Measured(text);
  if (m.width <= width) return m.text;
  if (m.text.isEmpty() || m.first > width) return none_;
  // Only the last cut is kept, so one text shown at two widths in turn is cut again each time.
  if (m.cut_width != width) {
    m.cut = Ascii(text) ? AsciiCut(text, width) : metrics_.elidedText(m.text, Qt::ElideRight, width);
    m.cut_width = width;
  }
  return m.cut;
}

}  // namespace Kelvox
