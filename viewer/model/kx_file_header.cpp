/*
 * Writes the common file header and checks it against the same constants, so the two stay in step.
 */
#include "viewer/model/kx_file_header.h"

#include <string_view>

namespace Kelvox {

std::string FileHeader() {
  return std::string(kFileHeaderTitle) + "\n" + kFileHeaderNotice + "\n" + kFileHeaderNote + "\n\n";
}

namespace {

// A fixed line: read no further than its length, and judged.
bool LineIs(TKxLineReader& reader, std::string_view expected) {
  std::string line;
  bool line_fed = false;
  // The length limit keeps a foreign file with one huge line from being read whole; a line cut
  // short by it does not match.
  return reader.NextAtMost(line, line_fed, expected.size()) && line_fed && line == expected;
}

}  // namespace

bool CheckFileHeader(TKxLineReader& reader) {
  if (!LineIs(reader, kFileHeaderTitle) || !LineIs(reader, kFileHeaderNotice)) return false;
  std::string skipped;
  bool line_fed = false;
  if (!reader.Next(skipped, line_fed) || !line_fed) return false;
  return LineIs(reader, "");
}

}  // namespace Kelvox
