/*
 * Shows one help topic at a time, a scrollable picture on the left and its text on the right of a
 * splitter. ShowTopic loads both from the program's resources, with the text's size markers
 * replaced to suit the memo's font. LayoutPage limits the text's width after a topic change, a
 * splitter move or a resize.
 */
#include "viewer/kx_help_page.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QTextBrowser>

#include "viewer/model/kx_help_text.h"

namespace Kelvox {

namespace {

// Both tables are indexed by the topic number and must keep the same order. Topic 0 has different
// names for its text and its picture.
constexpr const char* kTopicFiles[kHelpTopics] = {"quick_start", "console", "hierarchy", "waveform"};
constexpr const char* kPictureFiles[kHelpTopics] = {"general", "console", "hierarchy", "waveform"};
constexpr int kMemoWidth = 370;

// A resource that cannot be opened gives an empty string, so the topic's text is then blank.
QString Resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

TKxHelpPage::TKxHelpPage(QWidget* parent) : QWidget(parent) {
  picture_ = new QLabel;
  picture_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  scroll_ = new QScrollArea;
  scroll_->setObjectName("ScrollBoxHelp");
  scroll_->setWidget(picture_);
  scroll_->setWidgetResizable(false);
  memo_ = new QTextBrowser;
  memo_->setObjectName("HelpMemo");
  memo_->setReadOnly(true);
  // The text is read, not copied: no selection.
  memo_->setTextInteractionFlags(Qt::NoTextInteraction);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QPalette cream = memo_->palette();
  cream.setColor(QPalette::Base, QColor(0xFF, 0xFB, 0xF0));
  memo_->setPalette(cream);
  splitter_ = new QSplitter(Qt::Horizontal);
  splitter_->setObjectName("TabSheetHelpSplitter");
  splitter_->addWidget(scroll_);
  splitter_->addWidget(memo_);
  splitter_->setStretchFactor(0, 1);
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { LayoutPage(); });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
  // Has to come last, since it uses the memo, the picture and the splitter made above.
  ShowTopic(0);
}

QString TKxHelpPage::TopicHtml(int topic, double points) {
  if (topic < 0 || topic >= kHelpTopics) return {};
  const QString text = Resource(QString(":/kelvox/help/%1.html").arg(kTopicFiles[topic]));
  return QString::fromStdString(ReplaceSizeMarkers(text.toStdString(), points));
}

void TKxHelpPage::ShowTopic(int topic) {
  // A number out of range falls back to topic 0, whereas TopicHtml gives an empty text for it.
  topic_ = topic >= 0 && topic < kHelpTopics ? topic : 0;
  // Qt reports a point size of -1 for a font set in pixels; 9 points are used then.
  const double points = memo_->font().pointSizeF() > 0 ? memo_->font().pointSizeF() : 9.0;
  memo_->setHtml(TopicHtml(topic_, points));
  memo_->moveCursor(QTextCursor::Start);
  const QPixmap picture(QString(":/kelvox/help/%1.png").arg(kPictureFiles[topic_]));
  picture_->setPixmap(picture);
  // The scroll area does not resize its widget, so the label must take the picture's size itself
  // for scrolling to reach the whole of it.
  picture_->resize(picture.isNull() ? QSize(1, 1) : picture.size());
  LayoutPage();
}

// The text keeps its width while the page is wide enough, and gives way
// when it is not.
void TKxHelpPage::LayoutPage() {
  const int client = width();
  const int memo = std::min(kMemoWidth, std::max(client - 2, 0));
  QList<int> sizes = splitter_->sizes();
  // Acts only when the text is wider than the page less 2 pixels. For a page of 300, memo is
  // min(370, 298) = 298 and the picture is left 2; on a page of 1000, a text of 370 is not
  // touched.
  if (sizes.size() == 2 && sizes[1] > client - 2) splitter_->setSizes({client - memo, memo});
}

void TKxHelpPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A text of no width, as before the first layout, gets its standard width back: a page of 1000
  // is split into 630 and 370.
  if (splitter_->sizes().value(1) == 0) splitter_->setSizes({std::max(width() - kMemoWidth, 0), kMemoWidth});
  LayoutPage();
}

}  // namespace Kelvox
