// libFuzzer target for the view file reader: every input is a view file.
//
// Each input is read twice: as it is (so that the first line's check is
// fuzzed), and behind a good first line (so that mutations spend their
// time in the items). After each read:
// - a file that is not a view file gives one message and an empty view;
// - groups are balanced and nested no deeper than the limit, the row and
//   marker limits hold, every attribute lies in its range;
// - no message quotes more than a readable piece of a line;
// - the view written again reads back as the same view with no message
//   but the closing one, and writes the same text again.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "viewer/model/kx_view_file.h"

namespace {

using Kelvox::TKxView;
using Kelvox::TKxViewRead;
using Kelvox::TKxViewRow;
using Kelvox::TKxViewRowKind;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

TKxViewRead Read(const std::string& text) {
  std::istringstream in(text);
  return Kelvox::ReadView(in, "v.kvw");
}

void CheckView(const TKxView& view) {
  int depth = 0;
  for (const TKxViewRow& row : view.rows) {
    if (row.kind == TKxViewRowKind::kGroupBegin) ++depth;
    if (row.kind == TKxViewRowKind::kGroupEnd) --depth;
    Check(depth >= 0 && depth <= Kelvox::kViewGroupDepthLimit);
    Check(row.digits >= -1 && row.digits <= 15);
    Check(row.nameMode >= 0 && row.nameMode < 4 && (row.typeMode == 0 || row.typeMode == 1));
    Check(row.height >= 0 && row.height <= 10000);
    Check(row.kind != TKxViewRowKind::kSignal || !row.name.empty());
  }
  Check(depth == 0);
  Check(view.markers.size() <= Kelvox::kViewMarkerLimit);
  Check(!view.range || view.range->first < view.range->second);
  Check(view.valueCursor >= -1 && view.valueCursor < 4 && view.legendCursor >= 0 && view.legendCursor < 4);
}

void CheckRead(const TKxViewRead& read) {
  for (const std::string& m : read.messages) Check(m.size() <= 160 + 2 * Kelvox::kQuotedLineLimit);
  if (!read.ours) {
    Check(read.messages.size() == 1 && read.view == TKxView{});
    return;
  }
  CheckView(read.view);
  const std::string text = Kelvox::ViewText(read.view);
  const TKxViewRead again = Read(text);
  Check(again.ours && again.messages.size() == 1);
  Check(again.view == read.view);
  Check(Kelvox::ViewText(again.view) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckRead(Read(input));
  CheckRead(Read("Kelvox view 1\n" + input));
  return 0;
}
