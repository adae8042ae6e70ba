#include "host/kx_callback_sets.h"

namespace Kelvox {

namespace {

TKxCallbackSet<TKxTextSink>& TextSinks() {
  static TKxCallbackSet<TKxTextSink> set;
  return set;
}

TKxCallbackSet<TKxStatusSink>& StatusSinks() {
  static TKxCallbackSet<TKxStatusSink> set;
  return set;
}

// Filled at start-up and emptied at shutdown; the host itself never calls
// these (the window decides when to rebuild after a load).
TKxCallbackSet<TKxAfterLoadSink>& AfterLoadSinks() {
  static TKxCallbackSet<TKxAfterLoadSink> set;
  return set;
}

}  // namespace

bool AddTextSink(TKxTextSink fn) { return TextSinks().Add(fn); }
bool AddStatusSink(TKxStatusSink fn) { return StatusSinks().Add(fn); }
bool AddAfterLoadSink(TKxAfterLoadSink fn) { return AfterLoadSinks().Add(fn); }

void CallTextSinks(const char* text) { TextSinks().Call(text); }
void CallStatusSinks(unsigned flags) { StatusSinks().Call(flags); }

void ClearCallbackSets() {
  TextSinks().Clear();
  StatusSinks().Clear();
  AfterLoadSinks().Clear();
}

}  // namespace Kelvox
