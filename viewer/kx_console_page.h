// The "Console" page: every text the kernel prints, and one input line for
// console commands ("cls" and "quit" are the page's own).
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "viewer/model/kx_console_lines.h"

class QLabel;

namespace Kelvox {

// The input line: Enter sends, Up and Down recall earlier lines.
class TKxConsoleInputLine : public QLineEdit {
  Q_OBJECT
 public:
  explicit TKxConsoleInputLine(QWidget* parent = nullptr) : QLineEdit(parent) {}
  TKxInputHistory& History() { return history_; }

 signals:
  void lineEntered(const QString& line);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TKxInputHistory history_;
};

class TKxConsolePage : public QWidget {
  Q_OBJECT
 public:
  explicit TKxConsolePage(QWidget* parent = nullptr);

  // Where typed commands go, and the exit command.
  std::function<void(const std::string& line)> send_command;
  std::function<void()> quit;

  // Kernel text, split into lines at its line feeds.
  void ConsoleText(const std::string& text);
  // One line of the window's own, shown as given.
  void AddConsoleLine(const QString& line);
  void Clear();
  // The console colours as 0x00BBGGRR words, and the window font.
  void SetColours(int32_t text, int32_t background);
  void SetConsoleFont(const QFont& font);
  void SetInputEnabled(bool enabled);
  // The input strip's heights from the text height h.
  void LayoutFromTextHeight(int h);

  QPlainTextEdit* MemoCout() const { return memo_; }
  TKxConsoleInputLine* EditCin() const { return input_; }
  // The console's lines as shown.
  QStringList Lines() const;

 private slots:
  void EditCinKeyPress(const QString& typed);

 private:
  void AppendLines(const std::vector<std::string>& lines);

  QPlainTextEdit* memo_;
  QWidget* panel_edit_;
  QLabel* prompt_;
  TKxConsoleInputLine* input_;
  bool has_lines_ = false;  // the empty document holds one empty block
};

}  // namespace Kelvox
