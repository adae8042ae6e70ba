// libFuzzer target for the VCD reader: every input is a VCD file, loaded
// through the facade as the viewer loads it.
//
// Each input is loaded three ways:
// - as it is;
// - behind blank lines that fill the first input block almost to its end,
//   so that the input straddles a block boundary (the reader keeps an
//   incomplete last line for the next read, and that bookkeeping only runs
//   on big files); the offset into the block varies with the input;
// - behind a fixed header that declares a variable of every kind under the
//   one-character codes, so that mutations spend their time in the value
//   section with codes that exist.
// After each load the result must be one the reader documents, every
// variable's history is read back as the waveform view reads it, and every
// variable is found again by the full name the program writes for it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_split_path.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_scanner.h"

namespace {

// KELVOX_FUZZ_ECHO=1 shows the reader's messages, to study one input.
void DiscardText(const char* text) {
  static const bool echo = std::getenv("KELVOX_FUZZ_ECHO") != nullptr;
  if (echo) std::fputs(text, stderr);
}

// One kernel for the whole run, as in the viewer: every load begins with
// the reader's reset, which is part of what is tested.
Kelvox::TKelvox& Kernel() {
  static Kelvox::TKelvox* kernel = [] {
    auto* k = new Kelvox::TKelvox(DiscardText, true);
    // The smallest block the reader accepts, so that padded inputs reach
    // the refill code with a file of one or two blocks.
    Kelvox::gKxSim->vcd_reader = new Kelvox::TKxVcdParser(Kelvox::TKxVcdScanner::kMaxLineBytes);
    return k;
  }();
  return *kernel;
}

const std::string& DumpPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kelvox_fuzz_" + std::to_string(getpid()) + ".vcd";
  }();
  return path;
}

bool WriteDump(const std::string& prefix, const uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(DumpPath().c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(prefix.data(), 1, prefix.size(), file) == prefix.size();
  if (size) ok = std::fwrite(data, 1, size, file) == size && ok;
  return std::fclose(file) == 0 && ok;
}

// Blank lines that end `shift` bytes before the end of the first block;
// the input follows them. White space between tokens means nothing, so
// the input keeps its meaning, only its line numbers change.
std::string BlockFiller(std::size_t shift) {
  const std::size_t total = Kelvox::TKxVcdScanner::kMaxLineBytes - shift;
  std::string text;
  text.reserve(total);
  while (text.size() + 80 < total) text.append(79, ' ') += '\n';
  text.append(total - text.size() - 1, ' ') += '\n';
  return text;
}

const char* const kHeader =
    "$timescale 1 ps $end\n"
    "$scope module top $end\n"
    "$var wire 1 ! w $end\n"
    "$var reg 8 \" r [7:0] $end\n"
    "$var reg 64 # r64 $end\n"
    "$var reg 100 $ r100 [0:99] $end\n"
    "$var integer 32 % i $end\n"
    "$var real 64 & f $end\n"
    "$var event 1 ' e $end\n"
    "$var parameter 4 ( p $end\n"
    "$var string 1 ) s $end\n"
    "$var time 64 * t $end\n"
    "$var real_parameter 64 + rp $end\n"
    "$var supply1 1 , vdd $end\n"
    "$var tri1 3 - pull [-1:-3] $end\n"
    "$scope task sub $end\n"
    "$var wire 1 ! w_alias $end\n"
    "$var event 1 . e2 $end\n"
    "$var parameter 1 / q $end\n"
    "$upscope $end\n"
    "$upscope $end\n"
    "$enddefinitions $end\n";

uint32_t Mix(const uint8_t* data, std::size_t size) {
  uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

// The results Open documents; anything else is a fault of the reader.
void CheckResult(Kelvox::TKelvox& kernel, int result) {
  const int errors = kernel.QueryState(Kelvox::kQueryStateReaderErrors);
  const int warnings = kernel.QueryState(Kelvox::kQueryStateReaderWarnings);
  if (errors < 0 || warnings < 0) __builtin_trap();
  switch (result) {
    case 0:
    case 1:
    case -3:
    case -4:
    case -5:
    case -6:
    case -7:
    case -8:
    case -12:
      return;
    case -1:
    case -2:
    case -11:
    case -100:
      if (errors == 0) __builtin_trap();  // these are always counted
      return;
    default:
      __builtin_trap();
  }
}

// Every variable is found by the full name the program writes for it: the
// variable found has that path (a namesake, when a scope holds two of one
// name, is as good).
void ExpectReachable(Kelvox::TKxVar* v) {
  const std::string full = v->GetString(Kelvox::kVarFullName);
  // A path of a tree deeper than the text buffer is cut; nothing to check.
  if (full.size() + 1 >= Kelvox::kVarTextCapacity) return;
  Kelvox::TKxVar* found = Kelvox::gKxSim->top_module->FindVariable(full.c_str());
  if (!found) __builtin_trap();
  if (found != v && !Kelvox::SameName(found->GetString(Kelvox::kVarFullName), full.c_str())) __builtin_trap();
}

// Every record of every history, as the waveform view walks it, and every
// variable's path.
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
      ExpectReachable(v);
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

void Load(Kelvox::TKelvox& kernel, const std::string& prefix, const uint8_t* data, std::size_t size) {
  if (!WriteDump(prefix, data, size)) return;
  CheckResult(kernel, kernel.LoadVcd(DumpPath().c_str()));
  ReadBack(kernel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kelvox::TKelvox& kernel = Kernel();
  Load(kernel, {}, data, size);
  static const bool plain_only = std::getenv("KELVOX_FUZZ_PLAIN") != nullptr;
  if (!plain_only) {
    Load(kernel, BlockFiller(Mix(data, size) % 512), data, size);
    Load(kernel, kHeader, data, size);
  }
  std::remove(DumpPath().c_str());
  return 0;
}
