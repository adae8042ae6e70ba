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
  if (font == font_ && !measured_.empty()) return;
  font_ = font;
  metrics_ = QFontMetrics(font);
  baseline_ = 1 - metrics_.boundingRect("WpMgjq").top();
  ascent_ = metrics_.ascent();
  laid_out_.clear();
  narrowest_ = metrics_.horizontalAdvance(QChar(' '));
  for (char16_t c = 33; c < 127; ++c) narrowest_ = std::min(narrowest_, metrics_.horizontalAdvance(QChar(c)));
  narrowest_ = std::max(narrowest_, 1);
  measured_.clear();
}

TKxTextFit::TMeasured& TKxTextFit::Measured(const std::string& text) {
  auto found = measured_.find(text);
  if (found != measured_.end()) return found->second;
  if (measured_.size() >= kMostKept) measured_.clear();
  TMeasured m;
  m.text = QString::fromStdString(text);
  m.width = metrics_.horizontalAdvance(m.text);
  m.first = m.text.isEmpty() ? 0 : metrics_.horizontalAdvance(m.text.left(1));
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
  return *laid_out_.insert(text, laid_out);
}

const QString& TKxTextFit::Fit(const std::string& text, int width) {
  TMeasured& m = Measured(text);
  if (m.width <= width) return m.text;
  if (m.text.isEmpty() || m.first > width) return none_;
  if (m.cut_width != width) {
    m.cut = metrics_.elidedText(m.text, Qt::ElideRight, width);
    m.cut_width = width;
  }
  return m.cut;
}

}  // namespace Kelvox
