// TKxSimData: the value storage of every declared net and variable. It is a
// TKxData that also knows the processes attached to the value: bit-event
// processes waiting for an edge or a change of its bits, the port-link
// process carrying it to connected variables, and for wand, wor and tri
// nets the wired-logic process combining its drivers. The list does not own
// the processes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/values/kx_data.h"

namespace Kelvox {

// Process classes of attached processes (low bits of the process flags).
inline constexpr uint32_t kAttachedBitEvent = 2;
inline constexpr uint32_t kAttachedPortLink = 3;
inline constexpr uint32_t kAttachedWired = 4;

// Event masks of bit-event processes (process flag bits).
inline constexpr uint32_t kEventRising = 0x2000;
inline constexpr uint32_t kEventFalling = 0x4000;
inline constexpr uint32_t kEventRange = 0x8000;
inline constexpr uint32_t kEventMaskAll = 0xE000;

// The processes attached to a value: a list made when the first one comes.
// A dump's values have none, and a million empty lists would cost a
// million times what a pointer does.
class TKxAttached {
 public:
  using TList = std::vector<TKxProcessBase*>;
  using iterator = TList::iterator;
  using const_iterator = TList::const_iterator;

  iterator begin() { return list_ ? list_->begin() : None().begin(); }
  iterator end() { return list_ ? list_->end() : None().end(); }
  const_iterator begin() const { return list_ ? list_->cbegin() : None().cbegin(); }
  const_iterator end() const { return list_ ? list_->cend() : None().cend(); }
  bool empty() const { return !list_ || list_->empty(); }
  std::size_t size() const { return list_ ? list_->size() : 0; }
  TKxProcessBase* back() const { return list_->back(); }
  void push_back(TKxProcessBase* process) {
    if (!list_) list_ = std::make_unique<TList>();
    list_->push_back(process);
  }
  iterator erase(iterator at) { return list_->erase(at); }
  // A copy, for a walk during which processes may come and go.
  operator TList() const { return list_ ? *list_ : TList(); }
  // Every process, the list left empty.
  TList Take() {
    TList taken = list_ ? std::move(*list_) : TList();
    list_.reset();
    return taken;
  }

 private:
  static TList& None() {
    static TList none;
    return none;
  }

  std::unique_ptr<TList> list_;
};

class TKxSimData : public TKxData {
 public:
  // A value of the type word and width in its initial state (Reset): nets
  // z, variables x, events 0, reals 0.0. The tag is not used.
  TKxSimData(uint32_t typeWord, uint32_t width, int tag = 0);
  ~TKxSimData() override;

  // The port-link process (created on the first call, the variable joining
  // it on later calls).
  TKxProcessBase* AttachPortLink(TKxVar* variable) override;
  // The attached bit-event process for (mask, high bit, low bit), made on
  // first use; a negative bit matches any.
  TKxProcessBase* BitEvent(uint32_t eventMask, int highBit, int lowBit) override;
  TKxProcessBase* WiredProcess() override;
  // Attaches the one wired-logic process of a wand, wor or tri net.
  void CreateWiredProcess(TKxVar* variable) override;
  void AddProcess(TKxProcessBase* process) override;
  // Wired storage: to the wired process's drivers; otherwise this list.
  void AddDriver(TKxProcessBase* driver) override;
  void RemoveProcess(TKxProcessBase* entry) override;
  // Removes the process from the list, or from a bit-event process's
  // waiters; false when something was detached.
  bool Detach(TKxProcessBase* process) override;

  // Previous A and B planes: S0 and S1 for storage without strength (the
  // change detection keeps the previous value there).
  const uint32_t* PreviousA() const { return HasStrength() ? nullptr : S0(); }
  const uint32_t* PreviousB() const { return HasStrength() ? nullptr : S1(); }

  TKxAttached attached;
};

// 1 rising, -1 falling, 0 no edge, from the previous and current state of
// one bit (0 -> x and 0 -> z rise; x/z -> 0 fall; x <-> z no edge).
int EdgeTest(const uint32_t* a, const uint32_t* b, const uint32_t* prevA, const uint32_t* prevB, uint32_t bit);

// True when any bit lowBit .. highBit differs between (a, b) and
// (prevA, prevB); false when lowBit lies above highBit.
bool RangeChanged(const uint32_t* a, const uint32_t* b, const uint32_t* prevA, const uint32_t* prevB,
                  uint32_t highBit, uint32_t lowBit);

}  // namespace Kelvox
