/*
 * Shows a help topic as a scaled picture beside its text, both read from Qt resources. ShowTopic
 * loads the pair and hands over to LayoutPage, which divides the width and redraws the picture
 * from full_. They share splitter_pane_: at -1 HelpPageLayout decides the split, while a value
 * from 0 up means the user dragged the handle. A new topic or a resize of the page sets it back to
 * -1.
 */
#include "viewer/kx_help_page.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSplitter>
#include <QTextBrowser>

#include "viewer/model/kx_help_text.h"

namespace Kelvox {

namespace {

// The two lists run in parallel: topic 0 pairs the text quick_start with the picture general.
// Raising kHelpTopics without adding a name to both leaves a null pointer in the last place.
constexpr const char* kTopicFiles[kHelpTopics] = {"quick_start", "console", "hierarchy", "waveform"};
constexpr const char* kPictureFiles[kHelpTopics] = {"general", "console", "hierarchy", "waveform"};

QString Resource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

TKxHelpPage::TKxHelpPage(QWidget* parent) : QWidget(parent) {
  // Made first, since ShowTopic at the end of the constructor assigns through this pointer.
  full_ = new QPixmap;
  picture_ = new QLabel;
  picture_->setObjectName("HelpPicture");
  picture_->setFrameShape(QFrame::Box);
  picture_->setLineWidth(1);
  picture_->setAlignment(Qt::AlignCenter);
  scroll_ = new QScrollArea;
  scroll_->setObjectName("ScrollBoxHelp");
  scroll_->setWidget(picture_);
  scroll_->setWidgetResizable(false);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // A darker ground sets the picture off as a picture.
  scroll_->setBackgroundRole(QPalette::Mid);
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
  splitter_->setStretchFactor(1, 1);
  connect(splitter_, &QSplitter::splitterMoved, this, [this](int pos) {
    splitter_pane_ = pos;
    LayoutPage();
  });
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter_);
  ShowTopic(0);
}

QString TKxHelpPage::TopicHtml(int topic, double points) {
  if (topic < 0 || topic >= kHelpTopics) return {};
  const QString text = Resource(QString(":/kelvox/help/%1.html").arg(kTopicFiles[topic]));
  return QString::fromStdString(ReplaceSizeMarkers(text.toStdString(), points));
}

void TKxHelpPage::ShowTopic(int topic) {
  topic_ = topic >= 0 && topic < kHelpTopics ? topic : 0;
  // pointSizeF is -1 for a font sized in pixels; 9 points stands in then.
  const double points = memo_->font().pointSizeF() > 0 ? memo_->font().pointSizeF() : 9.0;
  memo_->setHtml(TopicHtml(topic_, points));
  memo_->moveCursor(QTextCursor::Start);
  *full_ = QPixmap(QString(":/kelvox/help/%1.png").arg(kPictureFiles[topic_]));
  splitter_pane_ = -1;  // the new picture takes its share again
  LayoutPage();
}

TKxHelpPage::~TKxHelpPage() { delete full_; }

// The picture's side takes its share of the page, the picture scaled into
// it; the text takes the rest. After the user moved the splitter, the
// picture fits the side they chose.
void TKxHelpPage::LayoutPage() {
  const int page = width();
  if (page <= 0) return;
  const TKxHelpLayout share = HelpPageLayout(page, full_->width(), full_->height());
  int pane = share.picture_pane;
  const QList<int> sizes = splitter_->sizes();
  if (splitter_pane_ >= 0 && sizes.size() == 2) pane = std::min(sizes[0], page);
  // The text side gets at least 1, since QSplitter hides a side of size 0.
  if (splitter_pane_ < 0 && sizes.size() == 2) splitter_->setSizes({pane, std::max(page - pane, 1)});
  // HelpPageLayout takes a page width, so the pane is turned into the page of which it would be
  // two fifths: a pane of 400 asks for a page of 1000.
  const TKxHelpLayout fit = HelpPageLayout(pane * 5 / 2, full_->width(), full_->height());
  if (full_->isNull() || fit.picture_width <= 0) {
    picture_->clear();
    picture_->resize(1, 1);
    return;
  }
  // Drawn at the screen's pixel density, so a HiDPI screen shows it sharp.
  const qreal ratio = devicePixelRatioF();
  const QSize drawn(fit.picture_width, fit.picture_height);
  // At a ratio of 2, a picture drawn 300 by 200 is scaled to 600 by 400 pixels, and
  // setDevicePixelRatio brings it back to 300 by 200 on the page.
  QPixmap scaled = full_->scaled(drawn * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  scaled.setDevicePixelRatio(ratio);
  picture_->setPixmap(scaled);
  const int frame = 2 * picture_->frameWidth();
  picture_->resize(drawn + QSize(frame, frame));
}

void TKxHelpPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  splitter_pane_ = -1;
  LayoutPage();
}

}  // namespace Kelvox
