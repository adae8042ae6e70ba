// The "Quick Start" page: a picture of the part of the window a topic
// explains on the left, framed and scaled as a picture (so that it does
// not pass for the window itself), the topic's text on the right in the
// rest of the page's width.
#pragma once

#include <QWidget>

class QLabel;
class QPixmap;
class QScrollArea;
class QSplitter;
class QTextBrowser;

namespace Kelvox {

class TKxHelpPage : public QWidget {
  Q_OBJECT
 public:
  explicit TKxHelpPage(QWidget* parent = nullptr);
  ~TKxHelpPage() override;

  // Shows topic 0..3 with its text built anew.
  void ShowTopic(int topic);
  int Topic() const { return topic_; }
  // Lays the page out again without reloading the text.
  void LayoutPage();
  QTextBrowser* HelpMemo() const { return memo_; }
  QLabel* Picture() const { return picture_; }
  // The text of a topic as shown (markers replaced).
  static QString TopicHtml(int topic, double points);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QScrollArea* scroll_;
  QLabel* picture_;
  QSplitter* splitter_;
  QTextBrowser* memo_;
  int topic_ = 0;
  QPixmap* full_ = nullptr;  // the topic's picture at its own size
  int splitter_pane_ = -1;   // the picture side's width the user chose; -1 none
};

}  // namespace Kelvox
