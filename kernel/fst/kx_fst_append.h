// AppendFst: the value changes an FST dump gained after the last time
// read, decoded in a process of their own as a load's are
// (kx_fst_reader.h), appended to the histories through the VCD reader.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxVcdParser;

// After a LoadFst (or AppendFst) that kept what reading on needs
// (TKxVcdParser::CanAppend): the changes after time `after` read on.
// kAppendRead, or kAppendReload when the dump must be loaded whole
// instead (kx_vcd_load_result.h).
int AppendFst(TKxVcdParser& parser, const char* path, uint64_t after);

}  // namespace Kelvox
