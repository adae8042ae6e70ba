/*
 * Counts each reported code in one of two process-wide maps and prints its header and location for
 * the first three occurrences, provided hooks are installed. ReportFault adds its detail lines
 * only when kx_exception returns true, so silencing a code silences the whole report.
 * ClearExceptionCounts empties both maps, after which silenced codes print again.
 */
#include "kernel/kx_exception.h"

#include <map>

#include "kernel/kx_output.h"

namespace Kelvox {

namespace {

using TOccurrenceMap = std::map<uint32_t, unsigned>;

const TKxReportHooks* gHooks = nullptr;

TOccurrenceMap& ErrorMap() {
  static TOccurrenceMap map;
  return map;
}

TOccurrenceMap& WarningMap() {
  static TOccurrenceMap map;
  return map;
}

// Bit 31 or bit 29 makes an error: 0x20000001 is one, while 0x40000001 counts as a warning.
bool IsErrorCode(uint32_t code) { return (code & 0xA0000000u) != 0; }

TOccurrenceMap& MapFor(uint32_t code) { return IsErrorCode(code) ? ErrorMap() : WarningMap(); }

}  // namespace

void SetReportHooks(const TKxReportHooks* hooks) { gHooks = hooks; }

bool kx_exception(uint32_t code) {
  const TKxReportHooks* hooks = gHooks;
  if (!hooks) return false;
  // Counted before the limit is tested, so ExceptionOccurrences keeps rising for silenced codes.
  const unsigned n = ++MapFor(code)[code];
  if (n > 3) return false;

  if (code & 0x80000000u) {
    print_message("#error(%Xh):\n", code);
  } else if (code & 0x40000000u) {
    print_message("#warning(%Xh):\n", code);
  } else if (kx_exception(kInvalidExceptionCode)) {
    print_message(" #invalid argument to kx_exception(), %Xh\n", code);
    print_message(" -#assumed fatal error\n");
    // Bit 29 makes the run end below: 0x5 becomes 0xA0000005, but its count stays under 0x5.
    code = (code & 0x0FFFFFFFu) | 0xA0000000u;
  }

  hooks->print_location();
  if (n == 3) print_message("** this exception has occurred 3 times and will not be displayed again**\n");
  if (code & 0x20000000u) {
    print_message("#simulation will be finished\n");
    hooks->finish_run();
  }
  return true;
}

void ReportFault(uint32_t code, std::string_view message, std::string_view consequence) {
  if (!kx_exception(code)) return;
  // The precision bounds the read, since a string_view need not end in NUL.
  print_message(" #%.*s\n", static_cast<int>(message.size()), message.data());
  if (!consequence.empty())
    print_message(" ##%.*s\n", static_cast<int>(consequence.size()), consequence.data());
}

std::size_t ErrorCodeCount() { return ErrorMap().size(); }
std::size_t WarningCodeCount() { return WarningMap().size(); }

unsigned ExceptionOccurrences(uint32_t code) {
  const TOccurrenceMap& map = MapFor(code);
  const auto it = map.find(code);
  return it == map.end() ? 0 : it->second;
}

void ClearExceptionCounts() {
  ErrorMap().clear();
  WarningMap().clear();
}

}  // namespace Kelvox
