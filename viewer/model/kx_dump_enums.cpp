#include "viewer/model/kx_dump_enums.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "viewer/model/kx_text_file.h"

namespace Kelvox {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

class TWords {
 public:
  explicit TWords(std::string_view text) : text_(text) {}
  // The next word; empty at the end.
  std::string_view Next() {
    while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    const std::size_t begin = at_;
    while (at_ < text_.size() && !IsSpace(text_[at_])) ++at_;
    return text_.substr(begin, at_ - begin);
  }
  // The words up to the next "$end" (which is read too); false at the end
  // of the text without one.
  bool UpToEnd(std::vector<std::string_view>& words) {
    words.clear();
    for (std::string_view w = Next(); !w.empty(); w = Next()) {
      if (w == "$end") return true;
      words.push_back(w);
    }
    return false;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool IsBitString(std::string_view value) {
  if (value.empty()) return false;
  for (const char c : value)
    if (c != '0' && c != '1') return false;
  return true;
}

// A table: NAME COUNT LABEL... VALUE... HANDLE. Null when the words are
// not one.
std::shared_ptr<TKxValueNames> Table(const std::vector<std::string_view>& w, std::string_view& handle) {
  // "misc", "07", the name, the count.
  if (w.size() < 5) return nullptr;
  std::size_t count = 0;
  for (const char c : w[3]) {
    if (c < '0' || c > '9' || count > w.size()) return nullptr;
    count = count * 10 + static_cast<std::size_t>(c - '0');
  }
  if (w[3].empty() || w.size() != 4 + 2 * count + 1) return nullptr;
  auto names = std::make_shared<TKxValueNames>(true);
  names->source = std::string(w[2]);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view value = w[4 + count + i];
    if (!IsBitString(value)) return nullptr;
    names->Add(value, std::string(w[4 + i]), 2);
  }
  handle = w.back();
  return names;
}

}  // namespace

std::vector<TKxDumpEnum> ScanDumpEnums(std::string_view header) {
  std::vector<TKxDumpEnum> found;
  std::map<std::string, std::shared_ptr<const TKxValueNames>, std::less<>> tables;
  std::vector<std::string> scopes;
  std::shared_ptr<const TKxValueNames> next;  // the type of the next variable
  TWords words(header);
  std::vector<std::string_view> w;
  for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
    if (word == "$enddefinitions") break;
    if (word.empty() || word[0] != '$' || word == "$end") continue;
    if (!words.UpToEnd(w)) break;
    if (word == "$scope") {
      scopes.emplace_back(w.size() >= 2 ? w[1] : std::string_view());
    } else if (word == "$upscope") {
      if (!scopes.empty()) scopes.pop_back();
    } else if (word == "$var") {
      if (next && w.size() >= 4) {
        std::string path;
        for (const std::string& scope : scopes) path += scope + ".";
        found.push_back({path + std::string(w[3]), next});
      }
      next = nullptr;
    } else if (word == "$attrbegin" && w.size() >= 4 && w[0] == "misc" && w[1] == "07") {
      if (w[2] == "\"\"") {
        const auto it = w.size() == 4 ? tables.find(w[3]) : tables.end();
        next = it == tables.end() ? nullptr : it->second;
      } else {
        std::string_view handle;
        if (std::shared_ptr<TKxValueNames> table = Table(w, handle))
          tables[std::string(handle)] = std::move(table);
      }
    }
  }
  return found;
}

namespace {

// The definitions' text, a piece at a time, up to "$enddefinitions" (kept
// across pieces by their last bytes) or the limit: `keep` collects it,
// else it is only looked through for an attribute. A text with a 0 byte is
// no VCD (an FST file, say): nothing.
bool ReadHeader(std::ifstream& in, bool keep, std::string& text) {
  constexpr std::string_view kEnd = "$enddefinitions", kAttribute = "$attrbegin";
  std::string tail;
  char piece[65536];
  std::size_t read = 0;
  while (read < kDumpHeaderLimit && in.read(piece, sizeof piece).gcount() > 0) {
    const std::string_view got(piece, static_cast<std::size_t>(in.gcount()));
    read += got.size();
    if (got.find('\0') != std::string_view::npos) return false;
    if (keep) text.append(got);
    const std::string window = tail + std::string(got.substr(0, kEnd.size()));
    const bool ends = window.find(kEnd) != std::string::npos || got.find(kEnd) != std::string_view::npos;
    if (!keep && (window.find(kAttribute) != std::string::npos || got.find(kAttribute) != std::string_view::npos))
      return true;
    if (ends) return keep;
    tail = std::string(got.substr(got.size() - std::min(got.size(), kEnd.size())));
  }
  return keep;
}

}  // namespace

std::vector<TKxDumpEnum> ReadDumpEnums(const std::string& path) {
  // A pipe's bytes went to the load: only a file is read again.
  std::ifstream in;
  if (OpenForRead(path, in) != TKxReadOpen::kOpened) return {};
  // No table, no work: most dumps have none, and a netlist's definitions
  // are tens of megabytes, not copied to find that out.
  std::string text;
  if (!ReadHeader(in, false, text)) return {};
  in.clear();
  in.seekg(0);
  if (!ReadHeader(in, true, text)) return {};
  return ScanDumpEnums(text);
}

}  // namespace Kelvox
