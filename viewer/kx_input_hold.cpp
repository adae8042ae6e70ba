#include "viewer/kx_input_hold.h"

#include <QCoreApplication>
#include <QEvent>

namespace Kelvox {

namespace {

// Plenty for the length of a hold; mouse moves in a row are kept as one.
constexpr std::size_t kMostKept = 4096;

// Input as it reaches a window from the platform: kept at that level, so
// that it is routed to its widget (grabs, focus) when handed on.
bool WindowInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
  }
}

// What cannot wait (a drag's data lives only while it is over the window)
// or is only worth something now (a tooltip) is turned down.
bool Refused(QEvent::Type type) {
  switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::ToolTip:
    case QEvent::WhatsThis: return true;
    default: return false;
  }
}

}  // namespace

TKxInputHold::~TKxInputHold() {
  if (holding_) QCoreApplication::instance()->removeEventFilter(this);
}

void TKxInputHold::Hold() {
  releasing_ = false;  // a release under way waits for the next one
  if (holding_) return;
  holding_ = true;
  QCoreApplication::instance()->installEventFilter(this);
}

void TKxInputHold::Release() {
  if (!holding_ || releasing_) return;
  releasing_ = true;
  PostKept();
}

void TKxInputHold::PostKept() {
  std::vector<TKept> kept = std::move(kept_);
  kept_.clear();
  for (TKept& k : kept) {
    if (!k.target) continue;
    posted_.insert(k.event.get());
    QCoreApplication::postEvent(k.target, k.event.release());
  }
  QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

void TKxInputHold::customEvent(QEvent* event) {
  if (event->type() != QEvent::User || !holding_) return;
  // Everything posted before the mark has arrived, or its receiver is gone.
  posted_.clear();
  if (!releasing_) return;  // held again meanwhile
  if (!kept_.empty()) {
    PostKept();
    return;
  }
  releasing_ = false;
  holding_ = false;
  QCoreApplication::instance()->removeEventFilter(this);
}

bool TKxInputHold::eventFilter(QObject* watched, QEvent* event) {
  if (posted_.erase(event)) return false;
  const QEvent::Type type = event->type();
  // A shortcut goes to its action before any window sees the key.
  const bool keep = type == QEvent::Shortcut || (watched->isWindowType() && WindowInput(type));
  if (!keep) {
    if (Refused(type) && watched->isWindowType()) {
      event->ignore();
      return true;
    }
    return false;
  }
  if (type == QEvent::MouseMove && !kept_.empty() && kept_.back().target == watched &&
      kept_.back().event->type() == QEvent::MouseMove) {
    kept_.back().event.reset(event->clone());
  } else if (kept_.size() < kMostKept) {
    kept_.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
  }
  event->accept();
  return true;
}

}  // namespace Kelvox
