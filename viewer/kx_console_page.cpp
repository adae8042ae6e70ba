/*
 * Joins a read-only text display with an input line. Enter in the line emits lineEntered, and
 * EditCinKeyPress parses the text and either clears the page or calls the quit or send_command
 * callback. In the other direction, ConsoleText splits kernel text into lines and AddConsoleLine
 * passes one through; both end in AppendLines, the one place where text enters the display.
 * has_lines_ is shared by appending, clearing and reading back, and must stay in step with the
 * document.
 */
#include "viewer/kx_console_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "viewer/kx_colour.h"

namespace Kelvox {

void TKxConsoleInputLine::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Copied before clear empties the line. The history keeps a trimmed version, while the
      // signal carries the text exactly as typed.
      const QString typed = text();
      history_.Add(typed.trimmed().toStdString());
      clear();
      emit lineEntered(typed);
      return;
    }
    case Qt::Key_Up:
      setText(QString::fromStdString(history_.Up(text().toStdString())));
      return;
    case Qt::Key_Down:
      setText(QString::fromStdString(history_.Down()));
      return;
    default:
      QLineEdit::keyPressEvent(event);
  }
}

TKxConsolePage::TKxConsolePage(QWidget* parent) : QWidget(parent) {
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("MemoCout");
  memo_->setReadOnly(true);
  // Otherwise the document would record each appended text as an undo step.
  memo_->setUndoRedoEnabled(false);
  memo_->setFrameShape(QFrame::NoFrame);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setMinimumHeight(100);
  memo_->setToolTip("Console display");
  memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

  panel_edit_ = new QWidget(this);
  panel_edit_->setObjectName("PanelEdit");
  panel_edit_->setAutoFillBackground(true);
  QPalette strip = panel_edit_->palette();
  strip.setColor(QPalette::Window, Qt::white);
  panel_edit_->setPalette(strip);
  prompt_ = new QLabel(" >", panel_edit_);
  input_ = new TKxConsoleInputLine(panel_edit_);
  input_->setObjectName("EditCin");
  input_->setFrame(false);
  auto* strip_layout = new QHBoxLayout(panel_edit_);
  strip_layout->setContentsMargins(0, 2, 0, 0);
  strip_layout->setSpacing(2);
  strip_layout->addWidget(prompt_);
  strip_layout->addWidget(input_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(memo_, 1);
  layout->addWidget(panel_edit_);
  // Focus given to the page goes on to the input line, so typing can start at once.
  setFocusProxy(input_);
  connect(input_, &TKxConsoleInputLine::lineEntered, this, &TKxConsolePage::EditCinKeyPress);
}

// The strip is 2 pixels taller than the input, which its top margin uses up: for h = 16 the input
// is 18 and the strip 20.
void TKxConsolePage::LayoutFromTextHeight(int h) {
  panel_edit_->setFixedHeight(h + 4);
  input_->setFixedHeight(h + 2);
}

void TKxConsolePage::SetColours(int32_t text, int32_t background) {
  QPalette p = memo_->palette();
  p.setColor(QPalette::Base, QtColour(background));
  p.setColor(QPalette::Text, QtColour(text));
  memo_->setPalette(p);
}

void TKxConsolePage::SetConsoleFont(const QFont& font) {
  memo_->setFont(font);
  input_->setFont(font);
  prompt_->setFont(font);
}

void TKxConsolePage::SetInputEnabled(bool enabled) { input_->setEnabled(enabled); }

void TKxConsolePage::ConsoleText(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Texts longer than one split's limit arrive when a load's messages are
  // collected: each piece is split as the kernel gave it.
  while (start < text.size() || lines.empty()) {
    // A full piece is cut after its last line feed, so that a line is not broken between two
    // pieces: with that line feed at index 90, take is 91 and the next piece starts at the
    // following line. A full piece without a line feed, or a shorter last one, is taken whole.
    // Empty text passes through once, because lines is still empty, and then leaves at the zero
    // take.
    const std::string_view piece = std::string_view(text).substr(start, kConsoleTextLimit);
    const std::size_t lf = piece.rfind('\n');
    const std::size_t take = (piece.size() == kConsoleTextLimit && lf != std::string_view::npos) ? lf + 1 : piece.size();
    for (std::string& line : SplitConsoleText(piece.substr(0, take))) lines.push_back(std::move(line));
    start += take;
    if (take == 0) break;
  }
  AppendLines(lines);
}

void TKxConsolePage::AddConsoleLine(const QString& line) { AppendLines({line.toStdString()}); }

// One insertion for many lines: the document lays out once, and a view
// that was at the bottom stays there.
void TKxConsolePage::AppendLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The line feed goes before a line, not after it, so the display does not end in a blank line.
    // Only the very first line on an empty page goes without.
    if (i > 0 || has_lines_) joined += '\n';
    joined += VisibleControls(lines[i]);
  }
  has_lines_ = true;
  QScrollBar* bar = memo_->verticalScrollBar();
  // Must be measured before the insertion, which raises the maximum. A distance of up to 2 still
  // counts as the bottom: with a maximum of 40, that is 38 and above.
  const bool at_bottom = bar->value() >= bar->maximum() - 2;
  // Read-only stops the user's edits, not those made through a cursor on the document.
  QTextCursor cursor(memo_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString::fromUtf8(joined.data(), static_cast<qsizetype>(joined.size())));
  if (at_bottom) bar->setValue(bar->maximum());
}

void TKxConsolePage::Clear() {
  memo_->clear();
  // Makes the next line start without a line feed in front, as on a new page.
  has_lines_ = false;
}
QStringList TKxConsolePage::Lines() const {
  QStringList lines;
  // Without this a cleared page would report one empty line.
  if (!has_lines_) return lines;
  for (QTextBlock block = memo_->document()->begin(); block.isValid(); block = block.next()) lines << block.text();
  return lines;
}

void TKxConsolePage::EditCinKeyPress(const QString& typed) {
  const TKxConsoleInput input = ParseConsoleInput(typed.toStdString());
  switch (input.action) {
    case TKxConsoleAction::kClear:
      Clear();
      break;
    case TKxConsoleAction::kQuit:
      // Calling an empty std::function throws, so a callback that was not set is skipped.
      if (quit) quit();
      break;
    case TKxConsoleAction::kCommand:
      if (send_command) send_command(input.line);
      break;
  }
}

}  // namespace Kelvox
