#include "app/kx_load_messages.h"

#include <algorithm>

namespace Kelvox {

namespace {

constexpr std::size_t kKept = 65536;

std::string& Messages() {
  static std::string messages;
  return messages;
}

}  // namespace

void ClearLoadMessages() { Messages().clear(); }

void KeepLoadMessage(const char* text) {
  if (text && Messages().size() < kKept) Messages() += text;
}

// The line of the first error of either reader, else the first line of
// either (an FST file goes through both: the FST reader's messages begin
// "FST Reader", the VCD text it makes is read by the VCD reader).
std::string FirstReaderLine() {
  const std::string& messages = Messages();
  std::size_t at = std::min(messages.find("VCD Parser (error)"), messages.find("FST Reader (error)"));
  if (at == std::string::npos) at = std::min(messages.find("VCD Parser"), messages.find("FST Reader"));
  if (at == std::string::npos) return "the file is not a complete dump";
  const std::size_t end = messages.find('\n', at);
  return messages.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace Kelvox
