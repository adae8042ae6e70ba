// libFuzzer target for the FST reader: every input is an FST file, loaded
// through the FST reader as the facade loads a file that looks like one.
// The FST library decodes it in a process of its own (kx_fst_reader.h):
// what is fuzzed here is everything around it, the decoding process's
// VCD text of whatever the library makes of a damaged file, the reading
// of that text, the end of a decoding that crashed or went round in
// circles, and the block walk, then a read on in the same file. The
// library's own faults end its process only. After each load the result
// must be one the reader documents, and every history is read back as the
// waveform view reads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/fst/kx_fst_append.h"
#include "kernel/fst/kx_fst_reader.h"
#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_result.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_parser.h"

namespace {

// KELVOX_FUZZ_ECHO=1 shows the reader's messages, to study one input.
void DiscardText(const char* text) {
  static const bool echo = std::getenv("KELVOX_FUZZ_ECHO") != nullptr;
  if (echo) std::fputs(text, stderr);
}

Kelvox::TKelvox& Kernel() {
  static Kelvox::TKelvox* kernel = [] {
    auto* k = new Kelvox::TKelvox(DiscardText, true);
    Kelvox::gKxSim->vcd_reader = new Kelvox::TKxVcdParser;
    // Well inside the fuzzer's own time limit per input.
    Kelvox::SetFstStallSeconds(2);
    return k;
  }();
  return *kernel;
}

const std::string& DumpPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kelvox_fuzz_" + std::to_string(getpid()) + ".fst";
  }();
  return path;
}

bool WriteDump(const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(DumpPath().c_str(), "wb");
  if (!file) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

// The results the reader documents; a failure is always counted.
void CheckResult(Kelvox::TKelvox& kernel, int result) {
  const int errors = kernel.QueryState(Kelvox::kQueryStateReaderErrors);
  if (errors < 0 || kernel.QueryState(Kelvox::kQueryStateReaderWarnings) < 0) __builtin_trap();
  switch (result) {
    case 0:
      return;
    case Kelvox::kLoadBrokenOff:
    case -1:
    case -2:
    case -11:
    case -100:
      if (errors == 0) __builtin_trap();
      return;
    case Kelvox::kLoadNotWrittenYet:  // a file like one its writer has only begun
      return;
    default:
      // The definitions the decoding writes are whole sections: no other
      // code of the VCD reader can come of them.
      __builtin_trap();
  }
}

void ReadBack(Kelvox::TKelvox& kernel) {
  Kelvox::TKxDump* history = kernel.GetDumpControl();
  if (!history) return;
  std::vector<Kelvox::TKxModule*> pending{Kelvox::gKxSim->top_module};
  while (!pending.empty()) {
    Kelvox::TKxModule* m = pending.back();
    pending.pop_back();
    if (m->next_sibling) pending.push_back(m->next_sibling);
    if (m->first_child) pending.push_back(m->first_child);
    for (Kelvox::TKxVar* v = m->variable_list; v; v = v->next) {
      if (history->Select(v)) continue;
      uint64_t last = 0;
      for (int n = 0; n < 100000; ++n) {
        const uint32_t* time = history->TimePointer(Kelvox::kTimeCursor);
        if (!time) break;
        last = static_cast<uint64_t>(time[1]) << 32 | time[0];
        Kelvox::TKxVar* value = history->Fetch(true);
        if (value) (void)value->GetString(Kelvox::kVarValueText, Kelvox::kFmtBinary | Kelvox::kFmtDigitsOnly);
      }
      history->ValueAt(v, last);
      history->NearestChange(v, last / 2);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kelvox::TKelvox& kernel = Kernel();
  if (!WriteDump(data, size)) return 0;
  Kelvox::VcdLoadOptions().keep_for_append = true;
  Kelvox::TKxVcdParser& parser = *Kelvox::gKxSim->vcd_reader;
  CheckResult(kernel, Kelvox::LoadFst(parser, DumpPath().c_str()));
  // Reading on in the same file from half its time: the new text goes
  // back in time, as a damaged block's might.
  if (parser.CanAppend()) {
    const int appended = Kelvox::AppendFst(parser, DumpPath().c_str(), Kelvox::gKxSim->Now() / 2);
    if (appended != Kelvox::kAppendRead && appended != Kelvox::kAppendReload) __builtin_trap();
  }
  ReadBack(kernel);
  std::remove(DumpPath().c_str());
  return 0;
}
