// libFuzzer target for the VCD reader: every input is a VCD file, loaded
// through the facade as the viewer loads it.
//
// Each input is loaded twice: once as it is, and once behind blank lines
// that fill the first input block almost to its end, so that the input
// itself straddles a block boundary (the reader keeps an incomplete last
// line for the next read, and that bookkeeping only runs on big files).
// The offset into the block varies with the input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

uint32_t Mix(const uint8_t* data, std::size_t size) {
  uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Kelvox::TKelvox& kernel = Kernel();
  if (WriteDump({}, data, size)) kernel.LoadVcd(DumpPath().c_str());
  static const bool plain_only = std::getenv("KELVOX_FUZZ_PLAIN") != nullptr;
  if (plain_only) return 0;
  if (WriteDump(BlockFiller(Mix(data, size) % 512), data, size)) kernel.LoadVcd(DumpPath().c_str());
  std::remove(DumpPath().c_str());
  return 0;
}
