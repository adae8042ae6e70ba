/*
 * Gathers the kernel's text in one buffer shared by the whole process and picks from it the line
 * that explains a failed load.
 */
#include "app/kx_load_messages.h"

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
  // The size is tested before adding, so the last piece kept may run past the limit.
  if (text && Messages().size() < kKept) Messages() += text;
}

std::string FirstReaderLine() {
  const std::string& messages = Messages();
  const std::size_t at = messages.find("VCD Parser");
  if (at == std::string::npos) return "the file is not a complete VCD dump";
  const std::size_t end = messages.find('\n', at);
  return messages.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace Kelvox
