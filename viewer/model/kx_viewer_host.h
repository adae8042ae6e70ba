// TKxViewerHost: the viewer's one way to the kernel. Typed calls over the
// host's operation table and the one request record the window owns; the
// texts the kernel answers live in its buffers until the next query of the
// same kind, so every text is copied out here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/kx_host_protocol.h"
#include "kernel/history/kx_row_sweep.h"

namespace Kelvox {

class TKxModule;

// Navigation codes of modules.
inline constexpr int kNavigateTop = 0x700;
inline constexpr int kNavigateOutermost = 0x701;
inline constexpr int kNavigateParent = 0x702;
inline constexpr int kNavigateFirstChild = 0x703;
inline constexpr int kNavigateNextSibling = 0x704;

// Module text codes.
inline constexpr int kModuleName = 128;
inline constexpr int kModulePath = 130;
inline constexpr int kModuleKind = 0x10000000;

// A value to look for: its A and B planes and the bits that count, as many
// words each as the value's width needs; with differ, any other value.
struct TKxPlanePattern {
  std::vector<uint32_t> a, b, mask;
  bool differ = false;
};

class TKxViewerHost {
 public:
  explicit TKxViewerHost(const THostOps* ops = nullptr) : ops_(ops) {}
  void SetOps(const THostOps* ops) { ops_ = ops; }
  const THostOps* Ops() const { return ops_; }
  bool Connected() const { return ops_ != nullptr; }

  // The design tree.
  TKxModule* TopModule();
  TKxModule* Navigate(TKxModule* module, int code);
  std::string ModuleText(TKxModule* module, int code);
  TKxVar* FirstVariable(TKxModule* module);
  TKxVar* NextVariable(TKxVar* variable);

  // Variables. VarText answers false for a null text.
  bool VarText(TKxVar* variable, int code, int format, std::string& text);
  std::string VarName(TKxVar* variable);
  int VarValue(TKxVar* variable, int code, int arg = 0);
  TKxVar* FindVar(const std::string& name);

  // The design's time precision exponent (-9 for 1 ns).
  int Precision();
  // One console command line; the interpreter answers through the console.
  int ConsoleLine(const std::string& line);
  // Loads a VCD file: 0 on success. The whole load runs inside this call.
  int LoadVcd(const std::string& path);
  // Reads on in the loaded dump while it is being written (kAppend...).
  int AppendVcd();
  // A run-control command (the exit command among them).
  void RunControl(int sub_code);
  // The running load's progress record; null without a host.
  TKxLoadProgress* LoadProgress();

  // The value history (times are counts of precision steps). A time the
  // kernel does not have (no history, no record) answers false.
  // TimePointer codes: kTimeFirst, kTimeLast, kTimeCursor.
  bool HistoryTime(int code, uint64_t& t);
  // The value text in force at t (text code, format); false when none.
  bool ValueAtText(TKxVar* variable, uint64_t t, int code, int format, std::string& text);
  bool ElementValueAtText(TKxVar* array, TKxData* element, uint64_t t, int format, std::string& text);
  // A number of the value in force at t; kNoValueCode when there is none.
  int ValueAtNumber(TKxVar* variable, uint64_t t, int code, int arg);
  // The time of the change nearest to t; false without a history.
  bool NearestChange(TKxVar* variable, uint64_t t, uint64_t& change);
  // Starts (with an initial record) and ends a signal's history.
  void Watch(TKxVar* variable);
  void Unwatch(TKxVar* variable);
  // The largest (kRealLimitMax) or smallest (kRealLimitMin) real recorded.
  double RealLimit(TKxVar* variable, int which);
  // Arrays: their elements with a history, the ints kept under a key, and
  // the display ranges (true means the text was refused).
  std::vector<TKxData*> ArrayElements(TKxVar* array, int selection);
  std::vector<int> ArrayIndexList(TKxVar* array, int key);
  bool SetArrayRanges(TKxVar* array, const std::string& ranges);

  // Reading a history record by record: Select puts the read position on
  // the first record (or, with From, on the record a walk drawing from t on
  // must start with) and gives its time; FetchText and FetchNumber read the
  // record and move on; FetchReal reads it as a real without moving.
  bool Select(TKxVar* variable, uint64_t& first);
  bool SelectElement(TKxVar* array, TKxData* element, uint64_t& first);
  bool SelectFrom(TKxVar* variable, uint64_t t, uint64_t& first);
  bool SelectElementFrom(TKxVar* array, TKxData* element, uint64_t t, uint64_t& first);
  bool FetchText(int code, int format, std::string& text);
  int FetchNumber(int code, int arg);
  long double FetchReal();

  // The first (last: the last) time from..to at which the value of the
  // variable (or of the array element) becomes the pattern (or leaves it);
  // the history searches its records itself. False when there is none.
  bool FindValue(TKxVar* variable, TKxData* element, uint64_t from, uint64_t to, const TKxPlanePattern& pattern,
                 bool last, uint64_t& found);

  // A row's whole view in one request: what each pixel column shows of the
  // history of variable (of element, for an element row). Null without a
  // history; the answer stays valid until the next sweep.
  const TKxRowSweepAnswer* SweepRow(TKxVar* variable, TKxData* element, const TKxRowSweepRequest& request);

 private:
  intptr_t Query(int code);
  int Command(int code);
  long double QueryReal(int code);
  void Clear() { request_ = THostRequest{}; }
  // An answer of Query as the pointer it is.
  template <typename T>
  static T* As(intptr_t value) {
    return reinterpret_cast<T*>(value);
  }
  // The request's time words (obj2 or obj3 point here).
  uint32_t* TimeWords(uint64_t t);
  bool AnswerTime(intptr_t answer, uint64_t& t);
  bool AnswerText(intptr_t answer, std::string& text);

  const THostOps* ops_;
  THostRequest request_;
  std::string text_;  // the text word points here while a request runs
  uint32_t time_[2] = {0, 0};
};

// The answer of a number query at a time without a value.
inline constexpr int kNoValueCode = 4;

}  // namespace Kelvox
