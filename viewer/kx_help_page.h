// The "Quick Start" page: a picture of the part of the window a topic
// explains on the left, the topic's text on the right, a splitter between.
#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;
class QSplitter;
class QTextBrowser;

namespace Kelvox {

class TKxHelpPage : public QWidget {
  Q_OBJECT
 public:
  explicit TKxHelpPage(QWidget* parent = nullptr);

  // Shows topic 0..3 with its text built anew.
  void ShowTopic(int topic);
  int Topic() const { return topic_; }
  // Lays the page out again without reloading the text.
  void LayoutPage();
  QTextBrowser* HelpMemo() const { return memo_; }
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
};

}  // namespace Kelvox
