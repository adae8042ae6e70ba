// BecomeDecodingProcess: what a process forked to run the FST library on a
// file does first, for a load and for a read on alike.
#pragma once

namespace Kelvox {

// The library is not built for damaged input: a crash, an exit or a stall
// on a bad block must end this process alone, quietly. So: a reader that
// went away is a failed write, not a crash; no core file; the system's own
// end on a crash, not the handlers of the program it was forked from (a
// crash report, a fuzzer's, a sanitizer's: those are for the program's own
// faults); the process ends with the loading one; and the library's
// messages go nowhere, as they would land in the middle of the console's
// text.
void BecomeDecodingProcess();

}  // namespace Kelvox
