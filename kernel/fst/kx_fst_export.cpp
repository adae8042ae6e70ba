/*
 * Turns VCD text arriving through a pipe into calls on the FST library's writer. ExportFst runs
 * the text's producer on a second thread and ReadLines on the calling one, which hands each line
 * to a TConverter. The converter starts in definition mode, gathers words into sections and
 * registers variables, then switches to value changes at $enddefinitions. Value lines find their
 * variable by its VCD code, so declarations must come first. The producer's result is read only
 * after the join.
 */
#include "kernel/fst/kx_fst_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "fstapi.h"
#include "kernel/fst/kx_fst_kinds.h"

namespace Kelvox {

namespace {

// The time scale text of a VCD ("1 ns", "10ps") as a power of ten.
bool TimescaleExponent(std::string_view text, int& exponent) {
  std::string compact;
  // Blanks go first, so "1 ns", "1ns" and words rejoined by Joined read alike.
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') compact += c;
  std::size_t digits = 0;
  while (digits < compact.size() && compact[digits] >= '0' && compact[digits] <= '9') ++digits;
  const std::string number = compact.substr(0, digits), unit = compact.substr(digits);
  // A missing number counts as 1. Any number but 1, 10 or 100 gives a negative scale, which fails
  // every unit below and leaves exponent untouched. "10ps" gives scale 1 and power -12, so the
  // exponent is -11.
  int scale = number == "1" || number.empty() ? 0 : number == "10" ? 1 : number == "100" ? 2 : -100;
  static constexpr std::pair<std::string_view, int> kUnits[] = {{"s", 0},   {"ms", -3},  {"us", -6},
                                                                {"ns", -9}, {"ps", -12}, {"fs", -15}};
  for (const auto& [word, power] : kUnits) {
    if (unit != word || scale < 0) continue;
    exponent = power + scale;
    return true;
  }
  return false;
}

struct TVar {
  fstHandle handle = 0;
  uint32_t width = 1;
  bool real = false;
};

// The export's VCD text into an FST writer, line by line.
class TConverter {
 public:
  explicit TConverter(void* writer) : writer_(writer) {}

  void Line(std::string_view line) {
    if (!values_) {
      Header(line);
      return;
    }
    if (line.empty()) return;
    switch (line[0]) {
      case '#': {
        // strtoull needs a terminated string, which a view into the line is not, hence the copy.
        const uint64_t time = std::strtoull(std::string(line.substr(1)).c_str(), nullptr, 10);
        fstWriterEmitTimeChange(writer_, time);
        return;
      }
      case '0':
      case '1':
      case 'x':
      case 'z':
      case 'X':
      case 'Z':
        // A scalar has no blank between value and code: "1!" is value 1 for code "!".
        Scalar(line[0], line.substr(1));
        return;
      case 'b':
      case 'B':
        Vector(line.substr(1));
        return;
      case 'r':
      case 'R':
        Real(line.substr(1));
        return;
      case '$':
        Keyword(line);
        return;
      default:
        return;
    }
  }

 private:
  // The end of a $dumpall, $dumpon or $dumpoff section sets every event
  // back to 0 (the VCD export writes an empty $dumpall for it): in the FST
  // file that is a change of each event to 0, which reads back as the same
  // record.
  void Keyword(std::string_view line) {
    if (line.substr(0, 8) == "$dumpoff") {
      fstWriterEmitDumpActive(writer_, 0);
      resets_events_ = true;
    } else if (line.substr(0, 7) == "$dumpon" || line.substr(0, 8) == "$dumpall") {
      // Only $dumpon switches dumping back on; $dumpall shares just the event reset at its $end.
      if (line.substr(0, 7) == "$dumpon") fstWriterEmitDumpActive(writer_, 1);
      resets_events_ = true;
    } else if (line.substr(0, 9) == "$dumpvars") {
      // Events recorded among the initial values must keep them, so this section's $end resets
      // nothing.
      resets_events_ = false;
    } else if (line.substr(0, 4) == "$end") {
      if (resets_events_)
        for (const fstHandle event : events_) fstWriterEmitValueChange(writer_, event, "0");
      resets_events_ = false;
    }
  }

  // Definitions: words across lines, sections up to their $end.
  void Header(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      if (j > i) Word(line.substr(i, j - i));
      i = j;
    }
  }

  // The first word after a closed section names the next one, and the rest collect until $end.
  // This state outlives a line, so a definition may span several lines or share one.
  void Word(std::string_view word) {
    if (section_.empty()) {
      section_ = word;
      words_.clear();
      return;
    }
    if (word != "$end") {
      words_.emplace_back(word);
      return;
    }
    Section();
    section_.clear();
  }

  std::string Joined(std::size_t from) const {
    std::string text;
    for (std::size_t i = from; i < words_.size(); ++i) text += (text.empty() ? "" : " ") + words_[i];
    return text;
  }

  void Section() {
    // The size checks guard the indexing: a scope needs kind and name, a variable needs type,
    // width, code and name. A shorter section is dropped.
    if (section_ == "$scope" && words_.size() >= 2) {
      fstWriterSetScope(writer_, static_cast<fstScopeType>(FstScopeKind(words_[0])), words_[1].c_str(),
                        nullptr);
    } else if (section_ == "$upscope") {
      fstWriterSetUpscope(writer_);
    } else if (section_ == "$var" && words_.size() >= 4) {
      Declare();
    } else if (section_ == "$timescale") {
      int exponent = 0;
      if (TimescaleExponent(Joined(0), exponent)) fstWriterSetTimescale(writer_, exponent);
    } else if (section_ == "$date") {
      fstWriterSetDate(writer_, Joined(0).c_str());
    } else if (section_ == "$version") {
      fstWriterSetVersion(writer_, Joined(0).c_str());
    } else if (section_ == "$enddefinitions") {
      // Line tests this flag once per line, so value parsing begins with the line after the
      // closing $end.
      values_ = true;
    }
  }

  void Declare() {
    unsigned kind = FstVarKind(words_[0]);
    const uint32_t width = static_cast<uint32_t>(std::strtoul(words_[1].c_str(), nullptr, 10));
    const std::string& code = words_[2];
    // A range may stand as a word of its own, so everything after the code belongs to the name:
    // "data [7:0]" is two words here.
    std::string name = Joined(3);
    // A parameter without a range that is 64 wide holds a real: the VCD
    // writer names no other type for it.
    if (kind == 2 && width == 64 && words_.size() == 4) kind = 4;
    TVar var;
    var.real = FstIsRealKind(kind);
    var.width = var.real ? 64 : width == 0 ? 1 : width;
    const auto known = vars_.find(code);
    // A code declared before names the same signal under another scope or name. Passing its handle
    // makes the new variable an alias that shares its changes; 0 asks for a new one.
    const fstHandle alias = known == vars_.end() ? 0 : known->second.handle;
    // The writer takes a real's length in bytes, 8 for a double, but a logic variable's in bits.
    var.handle = fstWriterCreateVar(writer_, static_cast<fstVarType>(kind), FST_VD_IMPLICIT,
                                    var.real ? 8 : var.width, name.c_str(), alias);
    // The first declaration keeps deciding width and realness for the code, and an aliased event
    // is not listed twice for the reset.
    if (known != vars_.end()) return;
    vars_.emplace(code, var);
    if (kind == 0) events_.push_back(var.handle);
  }

  const TVar* Find(std::string_view code) {
    // The map is keyed by strings, so the view is copied into a buffer kept between calls, which
    // spares an allocation for most changes.
    key_.assign(code);
    const auto found = vars_.find(key_);
    return found == vars_.end() ? nullptr : &found->second;
  }

  static char Digit(char c) {
    switch (c) {
      case 'X':
        return 'x';
      case 'Z':
        return 'z';
      case '0':
      case '1':
      case 'x':
      case 'z':
        return c;
      default:
        return 'x';
    }
  }

  void Scalar(char value, std::string_view code) {
    const TVar* var = Find(code);
    // A real's change is read by the library as the bytes of a double, so digits must not reach
    // it.
    if (!var || var->real) return;
    Emit(*var, std::string_view(&value, 1));
  }

  void Vector(std::string_view rest) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return;
    const TVar* var = Find(rest.substr(blank + 1));
    if (!var || var->real) return;
    Emit(*var, rest.substr(0, blank));
  }

  // The digits at the variable's width, extended as VCD extends them: by 0,
  // or by x or z when the first digit is one.
  void Emit(const TVar& var, std::string_view digits) {
    // The library reads exactly width characters with no terminator, so value_ must be filled to
    // that length.
    value_.assign(var.width, '0');
    // Keeps digits[0] valid when no digit stands before the blank; the whole value then becomes x.
    if (digits.empty()) digits = "x";
    const std::size_t n = std::min<std::size_t>(digits.size(), var.width);
    const char fill = Digit(digits[0]) == 'x' || Digit(digits[0]) == 'z' ? Digit(digits[0]) : '0';
    for (std::size_t i = 0; i < var.width - n; ++i) value_[i] = fill;
    // Aligned to the right: at width 8, "101" has n = 3 and becomes 00000101; at width 4, "x1"
    // becomes xxx1. Excess digits are lost on the left, so "1101" at width 2 becomes 01.
    for (std::size_t i = 0; i < n; ++i) value_[var.width - n + i] = Digit(digits[digits.size() - n + i]);
    fstWriterEmitValueChange(writer_, var.handle, value_.data());
  }

  void Real(std::string_view rest) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return;
    const TVar* var = Find(rest.substr(blank + 1));
    if (!var || !var->real) return;
    const double value = std::strtod(std::string(rest.substr(0, blank)).c_str(), nullptr);
    // For a real the writer expects the address of a double, not text.
    fstWriterEmitValueChange(writer_, var->handle, &value);
  }

  void* writer_;
  bool values_ = false;
  std::string section_;
  std::vector<std::string> words_;
  std::unordered_map<std::string, TVar> vars_;
  std::vector<fstHandle> events_;
  bool resets_events_ = false;
  std::string key_;
  std::string value_;
};

// Reads a stream to its end, line by line, into the converter (null: the
// lines are only read, so that the writing side can finish).
void ReadLines(std::FILE* in, TConverter* converter) {
  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t length;
  // getline reuses and grows one buffer, so a line's view is valid only until the next turn; what
  // the converter keeps, it copies.
  while ((length = ::getline(&line, &capacity, in)) >= 0) {
    std::string_view text(line, static_cast<std::size_t>(length));
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (converter) converter->Line(text);
  }
  std::free(line);
}

}  // namespace

bool IsFstPath(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  // tolower is undefined for negative values, which a plain char beyond ASCII may have.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".fst";
}

TKxVcdExportResult ExportFst(const TKxVcdExportRequest& request) {
  TKxVcdExportResult result;
  int fds[2];
  // Close-on-exec keeps a program started meanwhile from inheriting the write end, which would
  // hold back the end of file ReadLines waits for.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    result.message = std::string("can't export: ") + std::strerror(errno);
    return result;
  }
  std::FILE* out = ::fdopen(fds[1], "wb");
  std::FILE* in = ::fdopen(fds[0], "rb");
  if (!out || !in) {
    result.message = std::string("can't export: ") + std::strerror(errno);
    // A stream that opened owns its descriptor, so each end is closed once, through the stream or
    // directly.
    if (out)
      std::fclose(out);
    else
      ::close(fds[1]);
    if (in)
      std::fclose(in);
    else
      ::close(fds[0]);
    return result;
  }
  // The writer beside the target, under a name of its own until complete.
  const std::string part = request.path + ".part-" + std::to_string(::getpid());
  void* writer = fstWriterCreate(part.c_str(), 1);
  if (writer) {
    fstWriterSetPackType(writer, FST_WR_PT_LZ4);
    fstWriterSetParallelMode(writer, 1);
  }
  std::thread text([&] { result = ExportVcdToStream(request, out); });
  TConverter converter(writer);
  // The pipe is drained even without a writer: otherwise the text thread could block on a full
  // pipe and the join would never return.
  ReadLines(in, writer ? &converter : nullptr);
  text.join();
  std::fclose(in);
  if (!writer) {
    // A failure of the text export keeps its own message.
    if (result.ok) result.message = "can't write " + request.path + ": " + std::strerror(errno);
    result.ok = false;
    return result;
  }
  // Asked before the close, which frees the writer.
  const bool seek_failed = fstWriterGetFseekFailed(writer) != 0;
  fstWriterClose(writer);
  if (!result.ok || seek_failed) {
    if (result.ok) result.message = "can't write " + request.path;
    result.ok = false;
    std::remove(part.c_str());
    return result;
  }
  // The part file lies in the target's directory, so the rename replaces an existing target in one
  // step, and a failed export leaves that target as it was.
  if (std::rename(part.c_str(), request.path.c_str()) != 0) {
    result.message = "can't write " + request.path + ": " + std::strerror(errno);
    result.ok = false;
    std::remove(part.c_str());
  }
  return result;
}

}  // namespace Kelvox
