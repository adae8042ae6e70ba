#include "viewer/model/kx_file_header.h"

namespace Kelvox {

std::string FileHeader() {
  return std::string(kFileHeaderTitle) + "\n" + kFileHeaderNotice + "\n" + kFileHeaderNote + "\n\n";
}

namespace {

bool LineIs(TKxLineReader& reader, const char* expected) {
  std::string line;
  bool line_fed = false;
  return reader.Next(line, line_fed) && line_fed && line == expected;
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
