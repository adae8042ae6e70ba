#include "kernel/vcd/kx_vcd_scanner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "kernel/kx_output.h"
#include "kernel/vcd/kx_vcd_chars.h"
#include "kernel/vcd/kx_vcd_progress.h"

namespace Kelvox {

namespace {

using namespace VcdChars;

// What ScanKeyword answers for a section that NextToken skips.
constexpr int8_t kSkippedSection = -1;


// Line feeds in [from, to), 16 bytes a step: each step subtracts the
// compare result (-1 per line feed) from byte counters, which are summed
// before they can overflow.
int64_t CountLineFeeds(const char* from, const char* to) {
  int64_t count = 0;
  const char* p = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (to - p >= 16) {
    __m128i counters = zero;
    for (int step = 0; step < 255 && to - p >= 16; ++step, p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(bytes, lf));
    }
    const __m128i sums = _mm_sad_epu8(counters, zero);
    count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
  }
#endif
  for (; p < to; ++p) count += *p == '\n';
  return count;
}

std::string_view LineAt(const char* from, const char* limit) {
  const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(limit - from));
  const char* stop = lf ? static_cast<const char*>(lf) : limit;
  if (stop > from && stop[-1] == '\r') --stop;
  return {from, static_cast<std::size_t>(stop - from)};
}

// Start of the line that ends just before `line_start` (which follows a
// line feed), never before `floor`.
const char* PreviousLineStart(const char* floor, const char* line_start) {
  const char* p = line_start - 1;  // the line feed that ends the previous line
  while (p > floor && p[-1] != '\n') --p;
  return p;
}

}  // namespace

TKxVcdScanner::TKxVcdScanner(std::size_t block_bytes)
    : capacity_(std::max(block_bytes, kMaxLineBytes)),
      block_(std::make_unique<char[]>(capacity_ + 1 + kScanPadding)) {
  begin_ = end_ = data_end_ = cursor_ = block_.get();
  counted_pos_ = block_.get();
  block_[0] = 0;
  section_.reserve(256);
}

TKxVcdScanner::~TKxVcdScanner() { CloseFile(); }

void TKxVcdScanner::Reset() {
  CloseFile();
  begin_ = end_ = data_end_ = cursor_ = block_.get();
  counted_pos_ = block_.get();
  block_[0] = 0;
  has_rest_ = eof_ = read_any_ = too_long_pending_ = cut_pending_ = cut_seen_ = quiet_cut_ = input_failed_ =
      cancelled_ = false;
  current_ = 0;
  kind_ = kVcdEndOfFile;
  text_ = word_ = key_ = {};
  section_.clear();
  lines_before_ = counted_lines_ = line_number_ = 0;
  for (std::string& line : previous_lines_) line.clear();
  for (std::string& line : lines_) line.clear();
  error_count_ = warning_count_ = reported_errors_ = 0;
  read_offset_ = block_offset_ = first_read_ = 0;
  progress_until_ = UINT64_MAX;
  log_ = nullptr;
  stop_ = nullptr;
  stopped_ = false;
  progress_source_ = nullptr;
  progress_total_ = 0;
}

namespace {

// The size a progress display can measure against; 0 for a pipe or a
// device, whose end is known only when it comes.
uint64_t RegularFileSize(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<uint64_t>(info.st_size);
}

bool IsDirectory(std::FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool TKxVcdScanner::OpenFile(const char* path) {
  CloseFile();
  errno = 0;
  file_ = path ? std::fopen(path, "rb") : nullptr;
  if (file_ && IsDirectory(file_)) {
    // Opening a directory works on Linux; reading it does not.
    std::fclose(file_);
    file_ = nullptr;
    errno = EISDIR;
  }
  TKxLoadProgress& progress = VcdLoadProgress();
  progress.bytes_read.store(0, std::memory_order_relaxed);
  progress.total_bytes.store(file_ ? RegularFileSize(file_) : 0, std::memory_order_relaxed);
  read_offset_ = block_offset_ = 0;
  return file_ != nullptr;
}

bool TKxVcdScanner::OpenStream(std::FILE* stream, uint64_t total, const std::atomic<uint64_t>* progress) {
  CloseFile();
  file_ = stream;
  progress_source_ = progress;
  progress_total_ = progress ? total : 0;
  TKxLoadProgress& load = VcdLoadProgress();
  load.bytes_read.store(0, std::memory_order_relaxed);
  load.total_bytes.store(progress_total_, std::memory_order_relaxed);
  read_offset_ = block_offset_ = 0;
  return file_ != nullptr;
}

bool TKxVcdScanner::OpenPart(const char* path, uint64_t offset, uint64_t first_block_end) {
  CloseFile();
  file_ = path ? std::fopen(path, "rb") : nullptr;
  if (!file_) return false;
  if (fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    CloseFile();
    return false;
  }
  read_offset_ = block_offset_ = offset;
  first_read_ = first_block_end > offset ? first_block_end - offset : 0;
  LoadLinesBefore(offset);
  return true;
}

void TKxVcdScanner::ResetForResume() {
  const int errors = error_count_, warnings = warning_count_, reported = reported_errors_;
  Reset();
  error_count_ = errors;
  warning_count_ = warnings;
  reported_errors_ = reported;
  quiet_cut_ = true;
}

bool TKxVcdScanner::Resume(const char* path, uint64_t offset, int64_t lines) {
  ResetForResume();
  if (!OpenPart(path, offset, 0)) return false;
  lines_before_ = lines;
  return true;
}

bool TKxVcdScanner::ResumeStream(std::FILE* stream, uint64_t offset, int64_t lines) {
  ResetForResume();
  file_ = stream;
  if (!file_) return false;
  read_offset_ = block_offset_ = offset;
  lines_before_ = lines;
  return true;
}

// The two lines that end before offset (the nearer first), as the lines
// kept from the blocks before; none at the start of the file. Each is at
// most kMaxLineBytes long, or the reader would have stopped there.
void TKxVcdScanner::LoadLinesBefore(uint64_t offset) {
  for (std::string& line : previous_lines_) line.clear();
  const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(offset, 2 * (kMaxLineBytes + 1)));
  if (want == 0) return;
  std::string window(want, '\0');
  const ssize_t got = pread(fileno(file_), window.data(), want, static_cast<off_t>(offset - want));
  if (got != static_cast<ssize_t>(want)) return;
  const char* const floor = window.data();
  const char* line = floor + want;  // the start of the line after the ones wanted
  for (std::string& kept : previous_lines_) {
    if (line == floor) break;
    const char* start = PreviousLineStart(floor, line);
    kept = std::string(LineAt(start, line));
    line = start;
  }
}

std::vector<uint64_t> TKxVcdScanner::BlockStarts(const char* path, uint64_t until) const {
  std::vector<uint64_t> starts{0};
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return starts;
  const uint64_t size = RegularFileSize(file);
  // A full block ends behind its last line feed (FindRest); the next one
  // starts there. Only the bytes before a block's end are read to find it.
  std::string tail;
  for (uint64_t start = 0; start + capacity_ <= size && start <= until;) {
    const uint64_t end = start + capacity_;
    uint64_t next = 0;
    for (uint64_t from = end; from > start && next == 0;) {
      const std::size_t step = static_cast<std::size_t>(std::min<uint64_t>(from - start, 4096));
      tail.resize(step);
      if (pread(fileno(file), tail.data(), step, static_cast<off_t>(from - step)) != static_cast<ssize_t>(step))
        break;
      if (const void* lf = memrchr(tail.data(), '\n', step))
        next = from - step + static_cast<uint64_t>(static_cast<const char*>(lf) - tail.data()) + 1;
      from -= step;
    }
    // A block without a line feed ends the input (a line too long).
    if (next == 0 || next >= size) break;
    starts.push_back(next);
    start = next;
  }
  std::fclose(file);
  return starts;
}

void TKxVcdScanner::CountProgressUntil(uint64_t offset) {
  const uint64_t counted_to = std::min(read_offset_, progress_until_);
  if (counted_to > offset) VcdLoadProgress().bytes_read.fetch_sub(counted_to - offset, std::memory_order_relaxed);
  progress_until_ = offset;
}

const char* TKxVcdScanner::PlaceOf(uint64_t offset) const {
  if (offset < block_offset_) return begin_;
  const uint64_t in = offset - block_offset_;
  if (in > static_cast<uint64_t>(end_ - begin_)) return end_ + 1;
  return begin_ + in;
}

void TKxVcdScanner::AddCounts(int errors, int warnings) {
  error_count_ = static_cast<int>(std::min<int64_t>(int64_t{error_count_} + errors, INT_MAX));
  warning_count_ = static_cast<int>(std::min<int64_t>(int64_t{warning_count_} + warnings, INT_MAX));
}

void TKxVcdScanner::Say(const char* text) {
  if (log_)
    log_->Text(text);
  else
    KxOutput().Write(text);
}

void TKxVcdScanner::CloseFile() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// ---------------------------------------------------------------------------
// Blocks

int TKxVcdScanner::FillBuffer() {
  if (!Refill()) {
    current_ = 0;
    return -1;
  }
  current_ = *cursor_++;
  return 1;
}

char TKxVcdScanner::ReadChar() {
  if (cursor_ < end_) return current_ = *cursor_++;
  if (FillBuffer() < 0) return 0;
  return current_;
}

// Moves the pending rest to the buffer start and reads behind it until the
// buffer is full or the file ends. The views of the last token are copied
// out first, since the block they point into is overwritten. False at the
// end of the input; the last block then stays for the error context.
bool TKxVcdScanner::Refill() {
  cursor_ = end_;
  if (too_long_pending_) {
    ReportLineTooLong();
    return false;
  }
  if (cut_pending_) {
    ReportCutLastLine();
    return false;
  }
  if (!file_ || eof_) return false;
  if (StopRequested() || CancelRequested()) return false;
  PreserveViews();
  std::size_t rest = 0;
  if (has_rest_) {
    *end_ = saved_char_;
    rest = static_cast<std::size_t>(data_end_ - end_);
  }
  // Bookkeeping of the block being left, committed only when data follows.
  const int64_t lines_left = CountLinesTo(end_);
  std::string saved[2] = {previous_lines_[0], previous_lines_[1]};
  if (read_any_) SaveLinesBefore(end_);

  if (rest) std::memmove(begin_, end_, rest);
  std::size_t want = capacity_ - rest;
  if (first_read_) {
    want = static_cast<std::size_t>(std::min<uint64_t>(want, first_read_));
    first_read_ = 0;
  }
  const uint64_t start_offset = read_offset_ - rest;
  const std::size_t got = ReadFully(begin_ + rest, want);
  if (input_failed_) return false;
  if (got == 0 && rest == 0) {
    previous_lines_[0].swap(saved[0]);
    previous_lines_[1].swap(saved[1]);
    eof_ = true;
    return false;
  }
  if (read_any_) lines_before_ += lines_left;
  read_any_ = true;
  block_offset_ = start_offset;
  counted_pos_ = begin_;
  counted_lines_ = 0;
  data_end_ = begin_ + rest + got;
  *data_end_ = 0;
  end_ = data_end_;
  has_rest_ = false;
  if (got < want) eof_ = true;
  if (!FindRest(got, want)) return false;
  if (!CheckLineLengths()) return false;
  cursor_ = begin_;
  return true;
}

bool TKxVcdScanner::StopRequested() {
  if (!stop_ || !stop_->load(std::memory_order_relaxed)) return false;
  eof_ = stopped_ = true;
  return true;
}

// A cancel request ends the input like a read error: the block is not read,
// the load fails, and the reader throws away what it built.
bool TKxVcdScanner::CancelRequested() {
  if (!VcdLoadProgress().cancel.load(std::memory_order_relaxed)) return false;
  Say("VCD Parser: loading cancelled\n");
  CountError();
  input_failed_ = eof_ = cancelled_ = true;
  return true;
}

std::size_t TKxVcdScanner::ReadFully(char* to, std::size_t want) {
  std::size_t got = 0;
  while (got < want) {
    const std::size_t n = std::fread(to + got, 1, want - got, file_);
    got += n;
    if (n == 0) break;
  }
  // Scanners that read parts of one file count only their own part.
  const uint64_t counted =
      read_offset_ < progress_until_ ? std::min<uint64_t>(got, progress_until_ - read_offset_) : 0;
  read_offset_ += got;
  if (progress_source_)
    VcdLoadProgress().bytes_read.store(
        std::min(progress_source_->load(std::memory_order_relaxed), progress_total_),
        std::memory_order_relaxed);
  else
    VcdLoadProgress().bytes_read.fetch_add(counted, std::memory_order_relaxed);
  if (std::ferror(file_)) {
    std::clearerr(file_);
    Say("VCD Parser: file read error\n");
    CountError();
    input_failed_ = eof_ = true;
  }
  return got;
}

// A full block that does not end in a line feed keeps its last, incomplete
// line for the next read. False (reported) when the block holds no line
// feed at all.
bool TKxVcdScanner::FindRest(std::size_t got, std::size_t want) {
  if (got < want) {
    DropCutLastLine();
    return true;
  }
  if (data_end_[-1] == '\n') return true;
  const void* lf = memrchr(begin_, '\n', static_cast<std::size_t>(data_end_ - begin_));
  if (!lf) {
    end_ = begin_;
    ReportLineTooLong();
    return false;
  }
  end_ = static_cast<char*>(const_cast<void*>(lf)) + 1;
  saved_char_ = *end_;
  *end_ = 0;
  has_rest_ = true;
  return true;
}

namespace {
bool IsCutBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// At the end of the input, a last line without its line feed is what a cut
// leaves (a simulator killed, or still writing): "#310000" cut to "#3", or
// "1=#" cut to "1=", would set another time or another variable. The line
// is not read, and the input counts as broken off there; white space after
// the last line feed is no cut.
void TKxVcdScanner::DropCutLastLine() {
  if (data_end_ == begin_ || data_end_[-1] == '\n') return;
  const void* lf = memrchr(begin_, '\n', static_cast<std::size_t>(data_end_ - begin_));
  char* start = lf ? static_cast<char*>(const_cast<void*>(lf)) + 1 : begin_;
  const bool blank = std::all_of(start, data_end_, IsCutBlank);
  if (blank) return;
  // A section's "$end" closes what it ends whole, with or without the line
  // feed after it.
  std::string_view last(start, static_cast<std::size_t>(data_end_ - start));
  while (!last.empty() && IsCutBlank(last.back())) last.remove_suffix(1);
  if (last == "$end" || (last.size() > 4 && last.substr(last.size() - 4) == "$end" &&
                         IsCutBlank(last[last.size() - 5])))
    return;
  end_ = start;
  *end_ = 0;
  cut_pending_ = true;
}

// Said when the reading reaches the cut, after what stands before it.
void TKxVcdScanner::ReportCutLastLine() {
  cut_pending_ = false;
  cut_seen_ = true;
  if (quiet_cut_) {
    eof_ = true;
    return;
  }
  Say("VCD Parser: the last line has no line feed (the dump was cut there); it is not read\n");
  CountError();
  input_failed_ = eof_ = true;
}

// Every line of the block must fit in kMaxLineBytes. Lines before the first
// one that does not are still read; the input ends at that line.
bool TKxVcdScanner::CheckLineLengths() {
  const char* p = begin_;
  while (static_cast<std::size_t>(end_ - p) >= kMaxLineBytes) {
    const void* lf = memrchr(p, '\n', kMaxLineBytes);
    if (!lf) break;
    p = static_cast<const char*>(lf) + 1;
  }
  const bool line_fits = static_cast<std::size_t>(end_ - p) < kMaxLineBytes;
  const bool rest_fits = !has_rest_ || static_cast<std::size_t>(data_end_ - end_) < kMaxLineBytes;
  if (line_fits && rest_fits) return true;
  // Cut the visible data before the long line; the rest is dropped.
  if (has_rest_) *end_ = saved_char_;
  has_rest_ = false;
  end_ = const_cast<char*>(line_fits ? static_cast<const char*>(end_) : p);
  *end_ = 0;
  too_long_pending_ = true;
  if (end_ > begin_) return true;
  ReportLineTooLong();
  return false;
}

void TKxVcdScanner::ReportLineTooLong() {
  too_long_pending_ = false;
  Say("VCD Parser: line too long\n");
  char text[80];
  std::snprintf(text, sizeof text, "VCD Parser: maximum line length in bytes is %d\n",
                static_cast<int>(kMaxLineBytes + 1));
  Say(text);
  CountError();
  input_failed_ = eof_ = true;
  cursor_ = end_;
}

// Keeps the two lines that end the block being left (nearest first); a
// block of one line keeps the nearer of the lines kept before it.
void TKxVcdScanner::SaveLinesBefore(const char* end) {
  if (end <= begin_) return;
  const char* last = end;
  if (last[-1] == '\n') --last;  // now at the line feed ending the last line, or at end
  const char* start = last;
  while (start > begin_ && start[-1] != '\n') --start;
  std::string nearest(LineAt(start, end));
  if (start > begin_) {
    const char* before = PreviousLineStart(begin_, start);
    previous_lines_[1] = std::string(LineAt(before, start));
  } else {
    previous_lines_[1] = std::move(previous_lines_[0]);
  }
  previous_lines_[0] = std::move(nearest);
}

void TKxVcdScanner::PreserveViews() {
  auto keep = [this](std::string_view& view, std::string& store) {
    if (view.data() >= block_.get() && view.data() <= block_.get() + capacity_) {
      store.assign(view);
      view = store;
    }
  };
  keep(text_, text_store_);
  keep(word_, word_store_);
  keep(key_, key_store_);
}

// Line feeds in the current block before pos; counted on from where the
// previous question stopped, since errors come in input order.
int64_t TKxVcdScanner::CountLinesTo(const char* pos) {
  if (pos < counted_pos_) {
    counted_pos_ = begin_;
    counted_lines_ = 0;
  }
  counted_lines_ += CountLineFeeds(counted_pos_, pos);
  counted_pos_ = pos;
  return counted_lines_;
}

void TKxVcdScanner::NoteLinesRead(const char* from, const char* to, int64_t lines) {
  if (from < counted_pos_ || to < from || to > end_) return;
  CountLinesTo(from);
  counted_pos_ = to;
  counted_lines_ += lines;
}

// ---------------------------------------------------------------------------
// Error context

void TKxVcdScanner::NoteLine() {
  for (std::string& line : lines_) line.clear();
  if (!read_any_) {
    line_number_ = 0;
    return;
  }
  const char* pos = std::clamp<const char*>(cursor_, begin_, end_);
  const char* start = pos;
  bool beyond = false;
  if (pos == end_ && pos > begin_ && pos[-1] == '\n') {
    beyond = has_rest_ || !eof_;
    if (beyond) {
      // The cursor stands at the start of a line the next block brings;
      // what of it is buffered is the pending rest.
      line_number_ = lines_before_ + CountLinesTo(end_) + 1;
      if (has_rest_) {
        lines_[0] = saved_char_;
        lines_[0].append(end_ + 1, data_end_);
        if (!lines_[0].empty() && lines_[0].back() == '\r') lines_[0].pop_back();
      }
    } else {
      // Behind the file's last line feed: still on the last line.
      --start;
    }
  }
  if (!beyond) {
    while (start > begin_ && start[-1] != '\n') --start;
    line_number_ = lines_before_ + CountLinesTo(start) + 1;
    lines_[0] = LineAt(start, end_);
  }
  const char* line = start;
  for (int back = 1; back <= 2; ++back) {
    if (line == begin_) {
      // The remaining lines ended the previous block.
      for (int older = 0; back <= 2; ++back, ++older) lines_[back] = previous_lines_[older];
      break;
    }
    const char* before = PreviousLineStart(begin_, line);
    lines_[back] = LineAt(before, line);
    line = before;
  }
}

std::string TKxVcdScanner::Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c)
      out += c;
    else
      out += "\\0";
  }
  return out;
}

bool TKxVcdScanner::AdmitError() {
  if (reported_errors_ >= kMaxReportedErrors) {
    if (reported_errors_ == kMaxReportedErrors)
      KxOutput().Write("VCD Parser: further errors are counted but not shown\n");
    reported_errors_ = kMaxReportedErrors + 1;
    return false;
  }
  ++reported_errors_;
  return true;
}

void TKxVcdScanner::WriteError(std::string_view text, int64_t line_number, const std::string_view context[3]) {
  std::string out = "VCD Parser (error): ";
  out += text;
  out += '\n';
  for (int back = 2; back >= 0; --back) {
    out += "line ";
    out += std::to_string(line_number - back);
    out += ": ";
    // A context line is file text and may hold 0 bytes.
    const std::string_view line = context[back];
    out += Printable(line.substr(0, kMaxContextChars));
    if (line.size() > kMaxContextChars) out += "...";
    out += '\n';
  }
  KxOutput().Write(out.c_str());
}

void TKxVcdScanner::ReportError(const char* text) {
  if (log_) {
    NoteLine();
    log_->Error(text ? text : "", line_number_, lines_, kMaxContextChars);
    return;
  }
  if (!AdmitError()) return;
  NoteLine();
  const std::string_view context[3] = {lines_[0], lines_[1], lines_[2]};
  WriteError(text ? text : "", line_number_, context);
}

void TKxVcdScanner::WriteLogged(const TKxVcdMessageLog& log, const TKxVcdLogEntry& entry, int64_t line_base) {
  if (!AdmitError() || entry.kind != TKxVcdLogEntry::TKind::kError) return;
  const std::string_view context[3] = {log.ContextOf(entry, 0), log.ContextOf(entry, 1), log.ContextOf(entry, 2)};
  WriteError(log.TextOf(entry), line_base + entry.number, context);
}

void TKxVcdScanner::ReportErrorf(const char* format, ...) {
  char message[kMaxMessageChars + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  ReportError(message);
}

// ---------------------------------------------------------------------------
// Section texts

int TKxVcdScanner::ReadSectionText() {
  section_.clear();
  auto collect = [this](const char* from, const char* to) {
    const std::size_t room = kMaxSectionChars - section_.size();
    section_.append(from, std::min(room, static_cast<std::size_t>(to - from)));
  };
  for (;;) {
    const char* p = cursor_;
    const void* found = std::memchr(p, '$', static_cast<std::size_t>(end_ - p));
    if (!found) {
      collect(p, end_);
      if (!Refill()) {
        ReportError("can't find $end");
        return -1;
      }
      continue;
    }
    const char* dollar = static_cast<const char*>(found);
    collect(p, dollar);
    if (end_ - dollar >= 4 && std::memcmp(dollar + 1, "end", 3) == 0) {
      const char* after = dollar + 4;
      cursor_ = const_cast<char*>(after);
      if (after < end_ && !IsSpace(*after)) {
        ReportError("$end?");
        return -1;
      }
      if (after < end_) current_ = *cursor_++;  // the character after "$end"
      text_ = section_;
      return 0;
    }
    collect(dollar, dollar + 1);
    cursor_ = const_cast<char*>(dollar + 1);
  }
}

// ---------------------------------------------------------------------------
// Tokens

bool TKxVcdScanner::SkipSpace() {
  for (;;) {
    if (SkipSpaceOnLine()) return true;
    if (!Refill()) return false;
  }
}

// Skips white space within the buffer: false when the buffer ran out.
bool TKxVcdScanner::SkipSpaceOnLine() {
  const char* p = cursor_;
  while (IsSpace(*p)) ++p;
  cursor_ = const_cast<char*>(p);
  return p < end_;
}

// The word at the cursor; the cursor moves behind the white-space character
// that ends it. at_end: nothing followed the word in the input.
std::string_view TKxVcdScanner::CutWord(bool& at_end) {
  const char* start = cursor_;
  const char* p = FindWordEndCandidate(start);
  while (!kWordEnd[static_cast<unsigned char>(*p)]) p = FindWordEndCandidate(p + 1);
  // A 0 inside the data is part of no word; it ends this one like a blank.
  at_end = p >= end_;
  cursor_ = const_cast<char*>(at_end ? p : p + 1);
  if (!at_end) current_ = *p;
  return {start, static_cast<std::size_t>(p - start)};
}

bool TKxVcdScanner::NextWord(std::string_view& word, bool& at_end) {
  if (!SkipSpace()) {
    at_end = true;
    return false;
  }
  word_ = word = CutWord(at_end);
  return true;
}

int8_t TKxVcdScanner::Fail(const char* text) {
  ReportError(text);
  CountError();
  return kind_ = kVcdError;
}

int8_t TKxVcdScanner::NextToken(bool value_section) {
  for (;;) {
    if (!SkipSpace()) return kind_ = kVcdEndOfFile;
    token_start_ = cursor_;
    const char c = *cursor_;
    if (kScalar[static_cast<unsigned char>(c)]) return ScanScalar(c);
    switch (c) {
      case 'b':
      case 'B':
        return ScanVector();
      case 'r':
      case 'R':
        return ScanReal();
      case 's':
      case 'S':
        return ScanString();
      case '#':
        return ScanTime();
      case '$': {
        const int8_t kind = ScanKeyword(value_section);
        if (kind != kSkippedSection) return kind;
        continue;  // an attribute section, skipped
      }
      default:
        return ScanUnknown();
    }
  }
}

// The identifier code after a value, with or without white space between.
// A code is missing only when the input ends before one: the file was cut
// behind the value.
int8_t TKxVcdScanner::ScanCode() {
  key_ = {};
  if (IsSpace(*cursor_) && !SkipSpace()) return Fail("missing identifier code");
  bool at_end = false;
  key_ = CutWord(at_end);
  if (key_.empty() && at_end) return Fail("missing identifier code");
  return kind_;
}

int8_t TKxVcdScanner::ScanScalar(char value) {
  text_ = {cursor_, 1};
  current_ = value;
  ++cursor_;
  kind_ = kVcdValue;
  return ScanCode();
}

// After "b" and a blank, one word alone on the rest of the line: the value
// is empty (a zero-width variable's) and the word is its code.
bool TKxVcdScanner::EmptyVectorAhead() const {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  const char* p = cursor_;
  if (p >= end_ || !blank(*p)) return false;
  while (p < end_ && blank(*p)) ++p;
  const char* word = p;
  while (p < end_ && !kWordEnd[static_cast<unsigned char>(*p)]) ++p;
  if (p == word) return false;
  while (p < end_ && blank(*p)) ++p;
  return p >= end_ || *p == '\n';
}

int8_t TKxVcdScanner::ScanVector() {
  ++cursor_;
  if (EmptyVectorAhead()) {
    word_ = text_ = {cursor_, 0};
    kind_ = kVcdValue;
    return ScanCode();
  }
  if (!SkipSpace()) return Fail("can't parse vector");
  bool at_end = false;
  const std::string_view digits = CutWord(at_end);
  if (at_end || digits.empty()) return Fail("can't parse vector");
  word_ = text_ = digits;
  kind_ = kVcdValue;
  return ScanCode();
}

int8_t TKxVcdScanner::ScanReal() {
  ++cursor_;
  if (!SkipSpace()) return Fail("can't parse real value\n");
  bool at_end = false;
  const std::string_view number = CutWord(at_end);
  if (at_end) return Fail("can't parse real value\n");
  word_ = text_ = number;
  kind_ = kVcdRealValue;
  return ScanCode();
}

int8_t TKxVcdScanner::ScanString() {
  ++cursor_;
  if (!SkipSpace()) return Fail("can't parse string value\n");
  bool at_end = false;
  const std::string_view text = CutWord(at_end);
  if (at_end) return Fail("can't parse string value\n");
  word_ = text_ = text;
  kind_ = kVcdStringValue;
  return ScanCode();
}

int8_t TKxVcdScanner::ScanTime() {
  ++cursor_;
  if (!SkipSpace()) return Fail("can't parse #simtime\n");
  bool at_end = false;
  // A mark that the end of the file ends, instead of a line feed, is
  // complete: the last line of a dump still being written.
  const std::string_view digits = CutWord(at_end);
  if (digits.empty()) return Fail("can't parse #simtime\n");
  word_ = text_ = digits;
  return kind_ = kVcdTime;
}

int8_t TKxVcdScanner::ScanKeyword(bool /*value_section*/) {
  ++cursor_;
  if (!SkipSpace()) return Fail("can't parse $keyword");
  bool at_end = false;
  const std::string_view word = CutWord(at_end);
  word_ = word;
  struct Keyword {
    std::string_view text;
    int8_t kind;
  };
  static constexpr Keyword kKeywords[] = {
      {"end", kVcdEnd},         {"var", kVcdVar},
      {"scope", kVcdScope},     {"upscope", kVcdUpscope},
      {"comment", kVcdComment}, {"date", kVcdDate},
      {"version", kVcdVersion}, {"timescale", kVcdTimescale},
      {"enddefinitions", kVcdEnddefinitions},
      {"dumpon", kVcdDumpon},   {"dumpoff", kVcdDumpoff},
      {"dumpvars", kVcdDumpvars}, {"dumpall", kVcdDumpall},
  };
  for (const Keyword& keyword : kKeywords) {
    if (word != keyword.text) continue;
    kind_ = keyword.kind;
    if (kind_ == kVcdVar) {
      std::string_view type;
      bool type_at_end = false;
      if (!at_end) NextWord(type, type_at_end);
      text_ = type;
    }
    return kind_;
  }
  // Attributes of IEEE 1800 producers carry nothing the viewer shows.
  if (word == "attrbegin" || word == "attrend") {
    if (ReadSectionText() != 0) return kind_ = kVcdError;
    return kSkippedSection;
  }
  ReportErrorf("can't parse '$%.*s'", static_cast<int>(word.size()), word.data());
  CountError();
  return kind_ = kVcdError;
}

// The message names the bad character and the rest of its line; a 0 byte
// is shown as "\0" so that the message keeps its closing quote.
int8_t TKxVcdScanner::ScanUnknown() {
  const char c = *cursor_;
  std::string_view rest = LineAt(cursor_ + 1, end_);
  rest = rest.substr(0, std::min<std::size_t>(rest.size(), kMaxMessageChars));
  const std::string shown = Printable(std::string(1, c) + std::string(rest));
  ReportErrorf("can't parse '%s'\n", shown.c_str());
  CountError();
  return kind_ = kVcdError;
}

}  // namespace Kelvox
