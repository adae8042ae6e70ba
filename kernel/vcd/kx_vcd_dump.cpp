// The VCD writer's output: the size limit, time marks, value lines, the dump
// sections and the dump-command state machine.
#include "kernel/vcd/kx_vcd_dump.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_digits.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// The "%g" text of a real with `precision` digits when it reads back as the
// same value, else with `exact` digits, which always do: the short form
// keeps the usual look ("0.1"), the long one keeps every bit.
template <typename T>
std::size_t RealText(T value, int precision, int exact, char* out, std::size_t capacity) {
  // A double 0.1 reads back from 16 digits and stays "0.1"; 0.1 + 0.2 reads back as 0.3, a
  // different value, and so gets 17 digits, "0.30000000000000004". NaN never equals itself, hence
  // the separate isnan test.
  char* const end = out + capacity;
  auto written = std::to_chars(out, end, value, std::chars_format::general, precision);
  T back{};
  const auto read = std::from_chars(out, written.ptr, back);
  const bool same = read.ec == std::errc{} && (back == value || (std::isnan(back) && std::isnan(value)));
  if (!same) written = std::to_chars(out, end, value, std::chars_format::general, exact);
  return static_cast<std::size_t>(written.ptr - out);
}

// Bit i of the planes as a digit's number: 0 '0', 1 '1', 2 'x', 3 'z'.
unsigned DigitOf(const uint32_t* a, const uint32_t* b, uint32_t i) {
  const unsigned high = b ? (b[i >> 5] >> (i & 31)) & 1u : 0u;
  return ((a[i >> 5] >> (i & 31)) & 1u) | high << 1;
}

}  // namespace

uint32_t VcdShortestWidth(const uint32_t* a, const uint32_t* b, uint32_t width) {
  if (width <= 1) return width;
  const unsigned top = DigitOf(a, b, width - 1);
  if (top == 1) return width;  // a leading 1 would extend with 0
  // The highest bit below the top that differs from it, a word at a time:
  // a wide register is thousands of bits.
  const uint32_t fill_a = (top & 1u) ? ~0u : 0u, fill_b = (top & 2u) ? ~0u : 0u;
  const uint32_t below = width - 1;  // the bits under the top one
  int64_t differs = -1;
  for (int64_t word = (below - 1) >> 5; word >= 0; --word) {
    const uint32_t count = std::min<uint32_t>(32, below - static_cast<uint32_t>(word) * 32);
    const uint32_t mask = count == 32 ? ~0u : (1u << count) - 1;
    const uint32_t high = b ? b[word] : 0u;
    const uint32_t diff = ((a[word] ^ fill_a) | (high ^ fill_b)) & mask;
    if (diff) {
      differs = word * 32 + 31 - __builtin_clz(diff);
      break;
    }
  }
  if (differs < 0) return 1;  // one digit, extended over the whole width
  const uint32_t bit = static_cast<uint32_t>(differs);
  // Leading 0s go down to a 1; before an x or a z one 0 stays, as one x
  // or z stays before what differs from it.
  return top == 0 && DigitOf(a, b, bit) == 1 ? bit + 1 : bit + 2;
}

// Counts in base 94 over the printable characters '!' to '~', lowest digit first: 0 gives "!", 93
// gives "~" and 94 gives "!" followed by a double quote. Different indexes give different codes.
std::string VcdIdentifierCode(std::size_t index) {
  std::string code;
  do {
    code += static_cast<char>('!' + index % 94);
    index /= 94;
  } while (index > 0);
  return code;
}

TKxVcdDump::~TKxVcdDump() { CloseFile(); }

// ---- Setup ------------------------------------------------------------------

void TKxVcdDump::Attach(std::FILE* stream) {
  // The old stream is closed before the failure fields are reset, so an error from closing it is
  // not charged to the new one. The new stream is owned from here on: CloseFile closes it.
  CloseFile();
  file = stream;
  failed_ = false;
  failure_errno_ = 0;
}

bool TKxVcdDump::OpenFile(const char* path) {
  std::FILE* stream = path ? std::fopen(path, "wb") : nullptr;
  // A failed open returns before Attach, so a file already attached stays in use.
  if (!stream) return false;
  Attach(stream);
  return true;
}

void TKxVcdDump::AddVariable(TKxVar* variable, std::string code) {
  if (!variable) return;
  variable->flags |= kVarDumped;
  codes[variable] = std::move(code);
}

// ---- Text -------------------------------------------------------------------

bool TKxVcdDump::Admits(std::size_t length) {
  // With limit 100 and 95 written, 5 more bytes are admitted, but 10 are refused and raise written
  // to 105; from then on this test refuses even a single byte.
  if (written >= limit) return false;
  // A text that crosses the limit is dropped and counted, so that the
  // limit stays passed and nothing more is written.
  const bool crosses = written + length > limit;
  written += length;
  return !crosses;
}

void TKxVcdDump::EmitLarge(std::string_view text) {
  Flush();
  if (text.size() <= kBufferBytes) {
    std::memcpy(buffer_.get(), text.data(), text.size());
    used_ = text.size();
  } else if (!failed_ && std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
    NoteFailure();
  }
}

void TKxVcdDump::Flush() {
  if (!file || used_ == 0) return;
  // After a failed write the file is lost anyway: the rest is not offered.
  if (failed_) {
    used_ = 0;
    return;
  }
  if (std::fwrite(buffer_.get(), 1, used_, file) != used_) NoteFailure();
  used_ = 0;
}

void TKxVcdDump::NoteFailure() {
  // Only the first errno is kept, as later failures are often just its consequences.
  if (!failed_) failure_errno_ = errno;
  failed_ = true;
}

uint64_t TKxVcdDump::Clock() const {
  if (clock_) return *clock_;
  return gKxSim ? gKxSim->Now() : 0;
}

void TKxVcdDump::WriteTimeMark() {
  // Room for '#', the up to 20 digits of a 64-bit time and the newline; to_chars is stopped one
  // byte early so that the newline fits.
  char text[24];
  text[0] = '#';
  char* end = std::to_chars(text + 1, text + sizeof text - 1, Clock()).ptr;
  *end++ = '\n';
  WriteText({text, static_cast<std::size_t>(end - text)});
  time_mark_written = true;
}

// ---- Value lines ------------------------------------------------------------

const std::string* TKxVcdDump::CodeOf(TKxVar* variable, uint32_t error) {
  const auto found = codes.find(variable);
  if (found != codes.end()) return &found->second;
  ReportFault(error, "fault in VCD data structure", "abort");
  return nullptr;
}

void TKxVcdDump::WriteValue(TKxVar* variable) {
  if (!active) return;
  if (!time_mark_written) WriteTimeMark();
  const std::string* code = CodeOf(variable, kFatalVcdData2);
  if (!code) return;
  TKxData* data = variable->data;
  if (data && data->IsLogic() && data->A()) {
    WriteLogicValue(*code, data->A(), data->B(), variable->width, variable->LsbPosition());
  } else if (data && data->IsReal()) {
    WriteRealValue(*code, data->Class(), data->ExtendedSlot(0));
  } else {
    ReportFault(kFatalDumpVariable, "dump variable corrupted", "abort");
  }
}

void TKxVcdDump::WriteLogicValue(std::string_view code, const uint32_t* a, const uint32_t* b, uint32_t width,
                                 uint32_t from_bit) {
  if (!active) return;
  if (!time_mark_written) WriteTimeMark();
  if (from_bit == 0) {
    WriteDigits(code, a, b, width);
    return;
  }
  // A variable that starts higher in its storage (a port slice): its bits
  // are moved down first.
  const std::size_t words = MwWordCount(from_bit + width);
  std::vector<uint32_t> own_a(a, a + words), own_b(words, 0);
  if (b) own_b.assign(b, b + words);
  MwShiftRight(own_a.data(), own_a.data(), words, from_bit);
  MwShiftRight(own_b.data(), own_b.data(), words, from_bit);
  WriteDigits(code, own_a.data(), own_b.data(), width);
}

// Gives the place for length bytes in the buffer, flushing first if the rest is too small, or null
// when even an empty buffer could not hold them. used_ is not advanced: the caller does that once
// the bytes are in place.
char* TKxVcdDump::Room(std::size_t length) {
  if (length > kBufferBytes - used_) Flush();
  return length <= kBufferBytes ? buffer_.get() + used_ : nullptr;
}

void TKxVcdDump::WriteDigits(std::string_view code, const uint32_t* a, const uint32_t* b, uint32_t width) {
  static constexpr char kDigit[4] = {'0', '1', 'x', 'z'};
  const uint32_t shown = shortest_values_ ? VcdShortestWidth(a, b, width) : width;
  const std::size_t digits = width == 1 ? 1 : shown + 2;
  const std::size_t length = digits + code.size() + 1;
  if (!active || (limit_on && !Admits(length)) || !file) return;
  // The line is made in the output buffer: no copy of it.
  char* line = Room(length);
  if (!line) {
    line_.resize(length);
    line = line_.data();
  }
  if (width == 1) {
    line[0] = kDigit[(a[0] & 1u) | ((b ? b[0] & 1u : 0u) << 1)];
  } else {
    line[0] = 'b';
    BinaryDigits(a, b, shown, line + 1, shown + 1);
    line[shown + 1] = ' ';
  }
  std::memcpy(line + digits, code.data(), code.size());
  line[length - 1] = '\n';
  if (line == line_.data())
    EmitLarge(line_);
  else
    used_ += length;
}

void TKxVcdDump::WriteRealValue(std::string_view code, uint32_t real_class, long double value) {
  if (!active) return;
  if (!time_mark_written) WriteTimeMark();
  char number[64];
  std::size_t length;
  // The value goes back to its own type first, so that the read-back test runs at that precision:
  // a float 0.1 passes with 6 digits, but widened it would not.
  if (real_class & kDataSingle)
    length = RealText(static_cast<float>(value), 6, 9, number, sizeof number);
  else if (real_class & kDataExtended)
    length = RealText(value, 6, 21, number, sizeof number);
  else
    length = RealText(static_cast<double>(value), 16, 17, number, sizeof number);
  line_.assign("r");
  line_.append(number, length);
  line_ += ' ';
  line_ += code;
  line_ += '\n';
  WriteText(line_);
}

// ---- Sections ---------------------------------------------------------------

void TKxVcdDump::BeginSection(int kind) {
  if (!time_mark_written) WriteTimeMark();
  WriteText(kind == kSectionDumpvars ? "$dumpvars\n" : kind == kSectionDumpon ? "$dumpon\n" : "$dumpall\n");
}

void TKxVcdDump::WriteSection(int kind) {
  BeginSection(kind);
  for (auto& entry : codes) WriteValue(entry.first);
  EndSection();
}

void TKxVcdDump::WriteDumpOff() {
  if (!time_mark_written) WriteTimeMark();
  WriteText("$dumpoff\n");
  for (auto& [variable, code] : codes) {
    TKxData* data = variable->data;
    // Reals are passed over, having no x state. For a vector one x is enough, since readers extend
    // it to the full width.
    if (!data || !data->IsLogic()) continue;
    line_.assign(variable->width == 1 ? "x" : "bx ");
    line_ += code;
    line_ += '\n';
    WriteText(line_);
  }
  WriteText("$end\n");
}

// ---- Commands ---------------------------------------------------------------

void TKxVcdDump::EndStep() {
  if (!file || !(commands & kDumpCommandMask)) return;
  uint32_t state = commands & kDumpStateMask;
  const uint32_t pending = commands & kDumpCommandMask;
  const auto start = [this] {
    active = true;
    WriteHeader();
    if (!time_mark_written) WriteTimeMark();
    WriteSection(kSectionDumpvars);
  };
  const auto dump_on = [this, &state] {
    active = true;
    if (!time_mark_written) WriteTimeMark();
    WriteSection(kSectionDumpon);
    state = kDumpDumping;
  };
  const auto dump_off = [this, &state] {
    WriteDumpOff();
    state = kDumpDumpingOff;
    active = false;
  };
  switch (state) {
    case kDumpVarsRequested:
      if (pending & kDumpCommandVars) start();
      if (pending & kDumpCommandAll) {
        state = kDumpDumping;
        WriteSection(kSectionDumpall);
      }
      if (pending & kDumpCommandOff) dump_off();
      if (pending & kDumpCommandOn) dump_on();
      break;
    case kDumpDumping:
      if (pending & kDumpCommandAll) WriteSection(kSectionDumpall);
      if (pending & kDumpCommandOff) dump_off();
      break;
    case kDumpDumpingOff:
      if (pending & kDumpCommandOn) dump_on();
      break;
    default:
      if (pending & kDumpCommandVars)
        start();
      else
        ReportFault(kWarnDumpvarsNotCalled, "dumpvars() not called", "dump operation ignored");
      break;
  }
  commands = state;
}

void TKxVcdDump::CloseFile() {
  if (!file) return;
  Flush();
  // fclose can still fail on data the C library held back, so its result counts as a write failure
  // too. Clearing file makes a second call, such as the destructor's, do nothing.
  if (std::fclose(file) != 0) NoteFailure();
  file = nullptr;
}

void TKxVcdDump::CloseDump() {
  // The file is closed first, while the buffered text is still there to be flushed. failed_ and
  // failure_errno_ are left alone, so an error from closing can still be seen until the next
  // Attach.
  CloseFile();
  used_ = 0;
  codes.clear();
  held_scopes_.clear();
  commands = 0;
  limit_on = false;
  limit = 0;
  written = 0;
  active = false;
  time_mark_written = false;
}

}  // namespace Kelvox
