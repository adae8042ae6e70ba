// libFuzzer target for the readers of value names: every input is read as
// a translate file and as a dump header with enum tables. After each read:
// - every line is either a name or a skipped line, the problems listed are
//   few and short, and every name is short and free of control bytes;
// - the value of every line that gave a name finds a name again;
// - every typed variable of the header has a name and a table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "viewer/model/kx_dump_enums.h"
#include "viewer/model/kx_text_file.h"
#include "viewer/model/kx_translate_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckTranslate(std::string_view input) {
  const Kelvox::TKxTranslateRead read = Kelvox::ParseTranslateText(input, "fuzz.txt");
  Check(read.names != nullptr);
  // Lines: one more than the line feeds, unless the text ends with one.
  std::size_t lines = 0;
  for (const char c : input) lines += c == '\n';
  if (!input.empty() && input.back() != '\n') ++lines;
  Check(read.names->Size() + read.skipped <= lines);
  Check(read.problems.size() <= Kelvox::kTranslateProblemsListed);
  for (const std::string& p : read.problems) Check(p.size() <= 64 + Kelvox::kQuotedLineLimit + 32);
}

void CheckNames(std::string_view input) {
  const Kelvox::TKxTranslateRead read = Kelvox::ParseTranslateText(input, "fuzz.txt");
  // Read again line by line: each line that the whole text named finds its
  // name (the first one given for its value).
  std::size_t at = 0;
  while (at < input.size()) {
    const std::size_t end = input.find('\n', at);
    const std::string_view line =
        input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    at = end == std::string_view::npos ? input.size() : end + 1;
    const Kelvox::TKxTranslateRead one = Kelvox::ParseTranslateText(line, "line.txt");
    if (one.names->Size() != 1) continue;
    const std::size_t begin = line.find_first_not_of(" \t\r\v\f");
    const std::size_t stop = line.find_first_of(" \t\r\v\f", begin);
    const std::string_view value = line.substr(begin, stop - begin);
    const std::string* name = read.names->Find(value, 2);
    Check(name != nullptr);
    Check(name->size() <= Kelvox::kValueNameLimit);
    for (const char c : *name) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
  }
}

void CheckEnums(std::string_view input) {
  for (const Kelvox::TKxDumpEnum& e : Kelvox::ScanDumpEnums(input)) {
    Check(e.names != nullptr && e.names->Numeric());
    Check(!e.path.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckTranslate(input);
  CheckNames(input);
  CheckEnums(input);
  CheckEnums("$attrbegin misc 07 " + std::string(input));
  return 0;
}
