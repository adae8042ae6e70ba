// The protocol between the viewer window and the simulation host: the
// request record the window fills, the host's table of five operations and
// the window's table of three callbacks, and the request codes.
#pragma once

#include <cstdint>
#include <vector>

// What a load answers and the progress record it keeps: a front-end that
// starts loads needs these of the reader, and nothing else of it.
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_progress.h"

namespace Kelvox {

class TKxData;
class TKxVar;

// One record owned by the window and filled before each request. Times are
// passed as pointers to two unsigned 32-bit words, low word first.
struct THostRequest {
  void* obj = nullptr;    // a variable, module, process or list node
  void* obj2 = nullptr;   // a second object, or a time
  void* obj3 = nullptr;   // a third object, or a time
  int32_t code = 0;       // run-control command, property code or text kind
  int32_t arg = 0;        // flags or format argument
  const char* text = nullptr;  // path, command line or name
};

// The host's operation table, one static instance.
struct THostOps {
  // An object pointer, a text pointer or a number by code; 0 for an
  // unknown code.
  intptr_t (*Query)(int code, THostRequest* request);
  // A number by code; -1 for an unknown code.
  int (*Command)(int code, THostRequest* request);
  // A real by code; -1.0 for an unknown code.
  long double (*QueryReal)(int code, THostRequest* request);
  // The element values of an array variable (selection 16 all, 17 only those
  // with a history). Never null: an empty list when there are none.
  const std::vector<TKxData*>* (*ArrayElements)(TKxVar* array, int selection);
  // The ints an array keeps under key. Never null.
  const std::vector<int>* (*ArrayIndexList)(TKxVar* array, int key);
};

// What Query (kQueryFindValue) looks for (obj2 points here): in the history
// of element (null: the variable obj's own value), from time from to time
// to (word pairs, low word first), the first or (last not 0) the last time
// at which the value becomes the planes a and b (words each) under mask, or
// (differ not 0) leaves them.
struct THostValueSearch {
  TKxData* element = nullptr;
  uint32_t from[2] = {0, 0};
  uint32_t to[2] = {0, 0};
  const uint32_t* a = nullptr;
  const uint32_t* b = nullptr;
  const uint32_t* mask = nullptr;
  uint32_t words = 0;
  int32_t last = 0;
  int32_t differ = 0;
};

// The window's callback table.
struct TFormOps {
  void (*Status)(unsigned flags);        // shows the state
  void (*ConsoleText)(const char* text);  // appends to the console
  void (*AfterLoad)(int with_config);     // rebuilds the pages after a load
};

// Query (slot 0) codes.
inline constexpr int kQueryFindVar = 1;
inline constexpr int kQueryVarText = 3;
inline constexpr int kQueryVarTextWith = 4;
inline constexpr int kQueryNextVar = 6;
inline constexpr int kQueryModuleText = 9;
inline constexpr int kQueryNavigate = 10;
inline constexpr int kQueryBuses = 11;
inline constexpr int kQueryVariables = 12;
inline constexpr int kQueryBuses2 = 13;
inline constexpr int kQueryProcessText = 14;
inline constexpr int kQueryNextProcess = 15;
inline constexpr int kQueryModuleText2 = 16;
inline constexpr int kQuerySelect = 17;
inline constexpr int kQueryFetchText = 20;
inline constexpr int kQueryValueAtText = 21;
inline constexpr int kQueryValueAtDataText = 22;
inline constexpr int kQueryTimePointer = 25;
inline constexpr int kQueryNearestChange = 26;
inline constexpr int kQuerySelectData = 29;
// As 17 and 29, but the cursor starts where a walk that draws from time
// obj2 (resp. obj3) on has to start, so painting a view of a long history
// costs what is visible: obj, obj2 time / obj, obj2 value object, obj3 time.
inline constexpr int kQuerySelectAt = 30;
inline constexpr int kQuerySelectDataAt = 31;
// The VCD load's progress record (TKxLoadProgress): counts a front-end may
// read, and the cancel request it may set, from another thread while a
// load runs.
inline constexpr int kQueryLoadProgress = 32;
// A time at which a value becomes a given one (THostValueSearch in obj2),
// searched by the history itself: obj, obj2.
inline constexpr int kQueryFindValue = 33;
// The row sweep of a waveform row (kernel/history/kx_row_sweep.h): obj the
// variable, obj2 the value object of an element row (else null), obj3 the
// TKxRowSweepRequest; answers the TKxRowSweepAnswer, valid until the next
// sweep, or null when the value has no history.
inline constexpr int kQueryRowSweep = 34;

// Command (slot 1) codes.
inline constexpr int kCommandRunControl = 2;
inline constexpr int kCommandVarValue = 5;
inline constexpr int kCommandPrecision = 7;
inline constexpr int kCommandModuleValue = 8;
inline constexpr int kCommandFetchValue = 18;
inline constexpr int kCommandValueAtValue = 19;
inline constexpr int kCommandWatch = 27;
inline constexpr int kCommandUnwatch = 28;
inline constexpr int kCommandArrayRanges = 30;
inline constexpr int kCommandConsoleLine = 31;
// Loads the VCD file at text: the reader's result (0, -1, kLoadBrokenOff,
// kLoadCancelled, kLoadOutOfMemory, or a negative code of the definitions).
inline constexpr int kCommandLoadVcd = 64;
// Reads on in the loaded dump, which is still being written: the lines
// added since the last read (kAppendNothingNew, kAppendRead, or
// kAppendReload when it must be loaded whole).
inline constexpr int kCommandAppendVcd = 65;

// Run-control sub-codes of kCommandRunControl.
inline constexpr int kRunControlRun = 1;
inline constexpr int kRunControlStep = 2;
inline constexpr int kRunControlPause = 16;
inline constexpr int kRunControlAbort = 128;
inline constexpr int kRunControlReset = 256;
inline constexpr int kRunControlExit = 512;

// QueryReal (slot 2) codes.
inline constexpr int kQueryRealFetch = 23;
inline constexpr int kQueryRealLimit = 24;

// Status flags the host sends.
inline constexpr unsigned kStatusVcdNoDesign = 0x40010000;
inline constexpr unsigned kStatusBusy = 0x2000000;
inline constexpr unsigned kStatusClosing = 0x20000000;

}  // namespace Kelvox
