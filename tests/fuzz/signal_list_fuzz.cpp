// libFuzzer target for the signal list reader: every input is a signal
// list file, read against a made-up design in which two names of three
// exist.
//
// Each input is read twice: as it is (so that the header check is
// fuzzed), and behind a good header (so that mutations spend their time in
// the body). After each read:
// - the result must be one the reader documents: rows only from a loaded
//   file, one warning per "Can't find wire: ", the closing messages;
// - no message quotes more than a readable piece of a line;
// - the rows found are saved as a list and read again, which must give
//   the same rows with no warning;
// - every line scanned as "%s %d" agrees with the C library's sscanf
//   wherever that is defined (no zero byte, the number within an int).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/model/kx_file_header.h"
#include "viewer/model/kx_line_fields.h"
#include "viewer/model/kx_signal_list_file.h"

namespace {

using Kelvox::TKxSignalFileRead;
using Kelvox::TKxSignalFileStatus;
using Kelvox::TKxVar;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

uint32_t Hash(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

// Signals of the made-up design are addresses in this pool, one per name
// hash; they are compared, never followed.
alignas(64) char gPool[4096 * 64];

TKxVar* FakeFind(const std::string& name) {
  const uint32_t h = Hash(name);
  if (h % 3 == 0) return nullptr;
  return reinterpret_cast<TKxVar*>(&gPool[(h % 4096) * 64]);
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

void CheckMessages(const TKxSignalFileRead& read) {
  int not_found = 0;
  for (const std::string& m : read.messages) {
    // The longest prefix, a quoted line and its length note.
    Check(m.size() <= 32 + Kelvox::kQuotedLineLimit + 32);
    not_found += StartsWith(m, "Can't find wire: ");
  }
  Check(not_found == read.warnings);
  switch (read.status) {
    case TKxSignalFileStatus::kLoaded:
      Check(read.messages.size() >= 2);
      Check(read.messages[read.messages.size() - 2] == "Loaded signals from list.sig");
      Check(read.messages.back() == std::to_string(read.warnings) + " warning(s) ");
      break;
    case TKxSignalFileStatus::kCannotParse:
      Check(read.found.empty() && StartsWith(read.messages.back(), "Can't parse: "));
      break;
    case TKxSignalFileStatus::kForeign:
      Check(read.found.empty() && read.messages.size() == 1);
      break;
    case TKxSignalFileStatus::kCannotOpen:
      Check(false);  // a stream always opens
  }
  for (const Kelvox::TKxSignalListEntry& s : read.found)
    Check(s.variable && s.variable == FakeFind(s.name));
}

TKxSignalFileRead Read(const std::string& text) {
  std::istringstream in(text);
  TKxSignalFileRead read = Kelvox::ReadSignalList(in, "list.sig", FakeFind);
  CheckMessages(read);
  return read;
}

void CheckRoundTrip(const TKxSignalFileRead& read) {
  if (read.status != TKxSignalFileStatus::kLoaded) return;
  std::vector<std::string> messages;
  const std::string text = Kelvox::SignalListText(read.found, messages);
  Check(messages.empty());
  const TKxSignalFileRead again = Read(text);
  Check(again.status == TKxSignalFileStatus::kLoaded && again.warnings == 0);
  Check(again.found == read.found);
}

// "%s %d" as the C library scans it, where its result is defined.
void CheckAgainstSscanf(const std::string& line) {
  if (line.find('\0') != std::string::npos) return;
  std::string name;
  int height = 0;
  Kelvox::TKxLineFields fields(line);
  const bool ours = fields.Word(name) && fields.Int(height);
  std::vector<char> word(line.size() + 1);
  long long wide = 0;
  const int got = std::sscanf(line.c_str(), "%s %lld", word.data(), &wide);
  if (got < 2) {
    Check(!ours);
    return;
  }
  Check(name == word.data());
  // Past the int's range the C library's "%d" is undefined; ours refuses.
  // (The long long's own ends also stand for any number past them.)
  const bool fits = wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max();
  if (fits) {
    Check(ours && height == wide);
  } else {
    Check(!ours);
  }
}

void CheckLines(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    CheckAgainstSscanf(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(Read(input));
  CheckRoundTrip(Read(Kelvox::FileHeader() + input));
  CheckLines(input);
  return 0;
}
