// LoadFst: an FST dump into the kernel, with the design, the histories and
// the messages the same dump gives as VCD.
//
// The FST library decodes the file in a process of its own, which writes
// the dump as VCD text into a pipe (kx_fst_vcd_text); the VCD reader reads
// the pipe as it comes, on this thread, while the library decodes the next
// blocks. The library is not built for damaged input: it may crash, loop
// or end its process on a bad block. In a process of its own that ends
// the decoding only, and the load keeps what was read before it, as a VCD
// cut at that point would.
#pragma once

namespace Kelvox {

class TKxVcdParser;

// As TKxVcdParser::Open, for an FST file. Its own messages begin "FST
// Reader"; a file the library cannot read at all gives -1 and no design,
// a decoding that broke off kLoadBrokenOff (kx_vcd_parser.h), a dump whose
// writer has not flushed anything yet kLoadNotWrittenYet and no design. A
// dump still being written loads up to its writer's last flush
// (kx_fst_writing.h).
int LoadFst(TKxVcdParser& parser, const char* path);

// The processor seconds the library may spend without output before the
// decoding counts as broken (a damaged block it goes round in circles on).
inline constexpr int kFstDefaultStallSeconds = 10;
// Tests of damaged files wait less; 0 or less: the default.
void SetFstStallSeconds(int seconds);

}  // namespace Kelvox
