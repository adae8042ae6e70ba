// Numbered error and warning reports of the kernel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernel/kx_codes.h"

namespace Kelvox {

// What a report needs of the simulator, which stands above the reports in
// the kernel's layers: the location line of the running process, and the
// end of the run after a fatal error. Whoever makes the simulator installs
// them for as long as it exists.
struct TKxReportHooks {
  void (*print_location)();
  void (*finish_run)();
};
// Installs the hooks; null removes them.
void SetReportHooks(const TKxReportHooks* hooks);

// Reports one fault: prints the numbered header and the location, counts the
// code, silences it after its third occurrence and finishes the simulation
// when the code is fatal. True tells the caller to print its two detail
// lines (" #message\n" and " ##consequence\n") now. Without a simulator
// (no hooks installed) nothing is reported, counted or printed: false.
bool kx_exception(uint32_t code);

// Reports one fault as kx_exception does and, when that says to, prints
// its two detail lines, " #message" and " ##consequence" (no second line
// for an empty consequence). The texts are printed as they are, never as
// formats.
void ReportFault(uint32_t code, std::string_view message, std::string_view consequence = {});

// Number of distinct error codes (bit 31 or 29 set) and warning codes
// counted since start or since the last ClearExceptionCounts.
std::size_t ErrorCodeCount();
std::size_t WarningCodeCount();
// How often a code has been reported (0 when never).
unsigned ExceptionOccurrences(uint32_t code);
void ClearExceptionCounts();

}  // namespace Kelvox
