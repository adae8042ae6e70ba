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

class TKxSimData;

// The processes attached to a value. A value that the simulator makes
// (TKxSimValue) keeps its list's pointer in itself; a dump's values, of
// which there are millions and which have none, keep a list in a table
// beside them by their address should a process come. A value with a list
// says so in its type word (kDataAttached), so a value without one never
// looks for it. A handle for one walk or change: it finds the list once.
class TKxAttached {
 public:
  using TList = std::vector<TKxProcessBase*>;
  using iterator = TList::iterator;
  using const_iterator = TList::const_iterator;

  inline explicit TKxAttached(TKxSimData& owner);

  iterator begin() { return list_ ? list_->begin() : None().begin(); }
  iterator end() { return list_ ? list_->end() : None().end(); }
  const_iterator begin() const { return list_ ? list_->cbegin() : None().cbegin(); }
  const_iterator end() const { return list_ ? list_->cend() : None().cend(); }
  bool empty() const { return !list_ || list_->empty(); }
  std::size_t size() const { return list_ ? list_->size() : 0; }
  TKxProcessBase* back() const { return list_->back(); }
  void push_back(TKxProcessBase* process);
  iterator erase(iterator at) { return list_->erase(at); }
  // A copy, for a walk during which processes may come and go.
  operator TList() const { return list_ ? *list_ : TList(); }
  // Every process, the list gone.
  TList Take();

 private:
  static TList& None() {
    static TList none;
    return none;
  }

  TKxSimData& owner_;
  TList* list_;
};

class TKxSimData : public TKxData {
 public:
  // A value of the type word and width in its initial state (Reset): nets
  // z, variables x, events 0, reals 0.0. The tag is not used.
  TKxSimData(uint32_t typeWord, uint32_t width, int tag = 0);
  ~TKxSimData() override;
  TKxSimData* SimData() override { return this; }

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

  TKxAttached Attached() { return TKxAttached(*this); }

 protected:
  friend class TKxAttached;
  // Where the list is: in the table beside the values here.
  virtual TKxAttached::TList* FindList();
  virtual TKxAttached::TList& MakeList();
  virtual void DropList();
  // Deletes the bit-event, port-link and wired processes made for the
  // value; the list is gone afterwards.
  void ReleaseProcesses();
};
static_assert(sizeof(void*) != 8 || sizeof(TKxSimData) == sizeof(TKxData), "no process list in a dump's value");

// A value the simulator makes: the processes waiting on it are looked up
// at every change, so it keeps its list's pointer in itself.
class TKxSimValue : public TKxSimData {
 public:
  using TKxSimData::TKxSimData;
  ~TKxSimValue() override { ReleaseProcesses(); }

 protected:
  TKxAttached::TList* FindList() override { return list_.get(); }
  TKxAttached::TList& MakeList() override;
  void DropList() override { list_.reset(); }

 private:
  std::unique_ptr<TKxAttached::TList> list_;
};

inline TKxAttached::TKxAttached(TKxSimData& owner)
    : owner_(owner), list_((owner.type & kDataAttached) ? owner.FindList() : nullptr) {}

// 1 rising, -1 falling, 0 no edge, from the previous and current state of
// one bit (0 -> x and 0 -> z rise; x/z -> 0 fall; x <-> z no edge).
int EdgeTest(const uint32_t* a, const uint32_t* b, const uint32_t* prevA, const uint32_t* prevB, uint32_t bit);

// True when any bit lowBit .. highBit differs between (a, b) and
// (prevA, prevB); false when lowBit lies above highBit.
bool RangeChanged(const uint32_t* a, const uint32_t* b, const uint32_t* prevA, const uint32_t* prevB,
                  uint32_t highBit, uint32_t lowBit);

}  // namespace Kelvox
