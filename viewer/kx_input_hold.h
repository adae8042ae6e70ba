// TKxInputHold: while another thread reads into the kernel, what the user
// does waits. The window keeps painting, moving and resizing, but the
// clicks, keys, wheel turns and shortcuts given in that time, which could
// ask the kernel, are kept and handed on in order once the hold ends (a
// read of what a simulation appended lasts a few milliseconds).
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;

namespace Kelvox {

class TKxInputHold : public QObject {
 public:
  ~TKxInputHold() override;
  void Hold();
  // Ends the hold; the kept events are posted to their receivers.
  void Release();
  bool Holding() const { return holding_; }
  // Events kept so far (for tests).
  std::size_t Kept() const { return kept_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TKept {
    QPointer<QObject> target;
    std::unique_ptr<QEvent> event;
  };
  std::vector<TKept> kept_;
  bool holding_ = false;
};

}  // namespace Kelvox
