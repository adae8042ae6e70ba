// TKxInputHold: while another thread reads into the kernel, what the user
// does waits. The window keeps painting, moving and resizing, but the
// clicks, keys, wheel turns and shortcuts given in that time, which could
// ask the kernel, are kept and handed on in order once the hold ends (a
// read of what a simulation appended lasts a few milliseconds).
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <unordered_set>
#include <vector>

class QEvent;

namespace Kelvox {

class TKxInputHold : public QObject {
 public:
  ~TKxInputHold() override;
  void Hold();
  // Ends the hold: the kept events are posted to their receivers, and
  // input that comes before they have all arrived waits behind them.
  void Release();
  bool Holding() const { return holding_; }
  // Events kept so far (for tests).
  std::size_t Kept() const { return kept_.size(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The mark posted behind the kept events: the hold ends when nothing
  // came in the meantime.
  void customEvent(QEvent* event) override;

 private:
  struct TKept {
    QPointer<QObject> target;
    std::unique_ptr<QEvent> event;
  };
  void PostKept();

  std::vector<TKept> kept_;
  // Kept events handed on and not yet arrived: they pass.
  std::unordered_set<const QEvent*> posted_;
  bool holding_ = false;
  bool releasing_ = false;
};

}  // namespace Kelvox
