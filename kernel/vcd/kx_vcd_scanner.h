// TKxVcdScanner: the input layer of the VCD reader. It reads the file in
// large blocks that always end on a line boundary, cuts the blocks into
// tokens by pointer scanning, collects section texts up to "$end", and
// reports errors with the three lines around the cursor.
//
// Line bookkeeping costs nothing while all is well: the line number and the
// context lines are worked out from the buffer only when an error is
// reported, with the lines counted so far and the two lines that ended the
// previous block kept at each refill.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/vcd/kx_vcd_message_log.h"
#include "kernel/vcd/kx_vcd_token.h"

namespace Kelvox {

class TKxVcdScanner {
 public:
  // An input line, with its line feed, must fit in this many bytes.
  static constexpr std::size_t kMaxLineBytes = 102912;
  // Section texts are kept up to this many characters; the rest is dropped.
  static constexpr std::size_t kMaxSectionChars = 102912;
  // Composed messages are cut to this many characters.
  static constexpr std::size_t kMaxMessageChars = 513;
  // A dump of millions of bad lines (a signal whose declaration is
  // missing, say) must not bury the console: after this many error
  // messages in one load the errors are only counted.
  static constexpr int kMaxReportedErrors = 100;
  // Context lines are shown up to this many characters; a line may be
  // 100 kB long, and every error on it would show it whole three times.
  static constexpr std::size_t kMaxContextChars = 1024;
  // A block stays in the core's cache from the read that fills it (the
  // copy out of the page cache then writes cached memory) to the parse,
  // where larger blocks were measured slower; 128 kB read as fast as 512 kB
  // on one thread and on eight, and a load in parts holds a block for
  // every part while it reads.
  static constexpr std::size_t kDefaultBlockBytes = std::size_t{128} << 10;

  // block_bytes: size of one read; at least kMaxLineBytes is used.
  explicit TKxVcdScanner(std::size_t block_bytes = kDefaultBlockBytes);
  ~TKxVcdScanner();
  TKxVcdScanner(const TKxVcdScanner&) = delete;
  TKxVcdScanner& operator=(const TKxVcdScanner&) = delete;

  // Closes a file left open and empties the buffer; line number, error and
  // warning counts start again at 0.
  void Reset();
  // Opens the file for reading; false when it cannot be opened.
  bool OpenFile(const char* path);
  // Reads stream instead of a file, and closes it at the end. The load's
  // progress is what progress says of total (null: nothing is said).
  bool OpenStream(std::FILE* stream, uint64_t total, const std::atomic<uint64_t>* progress);
  void CloseFile();

  // ---- A part of the file ---------------------------------------------------
  // Opens the file to read it from offset on, as one of the scanners that
  // read the parts of one dump at once. Line numbers count from the part's
  // first line as line 1; the two lines before offset are read for the
  // context of a message on the part's first lines; the load's progress is
  // not reset. The first read ends at first_block_end, where the block of a
  // scanner reading the whole file ends (BlockStarts), so that both cut the
  // file into the same blocks from there on: where a block ends shows in
  // the context lines of a message.
  bool OpenPart(const char* path, uint64_t offset, uint64_t first_block_end);
  // Opens the file again to read on from offset, where an earlier read
  // ended at the file's end after `lines` line feeds: the counts of errors
  // and warnings go on, the line numbers too. A last line without its line
  // feed is then no cut but a line still being written: it is left for the
  // next read, without a message.
  bool Resume(const char* path, uint64_t offset, int64_t lines);
  // As Resume, for text that another reader makes as it goes (an FST
  // dump's): the stream holds what follows offset; the scanner closes it.
  bool ResumeStream(std::FILE* stream, uint64_t offset, int64_t lines);
  // The input was read to its end: the end of the file, or the start of a
  // last line cut short (CutAtEnd), at OffsetOf(End()).
  bool AtEndOfInput() const { return eof_ && cursor_ >= end_ && !has_rest_; }
  bool CutAtEnd() const { return cut_seen_; }
  // Where a scanner of this block size that reads path from its start
  // begins its blocks, in order, up to the first one past `until`.
  std::vector<uint64_t> BlockStarts(const char* path, uint64_t until) const;
  // The size of one read.
  std::size_t BlockBytes() const { return capacity_; }
  // Bytes read at or past this file offset are left out of the progress,
  // also those already read.
  void CountProgressUntil(uint64_t offset);
  // Messages and counts go into log instead of the output (null: the
  // output). Errors are kept there with their lines as this scanner counts
  // them; WriteLogged writes them.
  void SetLog(TKxVcdMessageLog* log) { log_ = log; }
  // A request of the loader to stop this scanner: the input ends at the
  // next block, without a message.
  void SetStop(const std::atomic<bool>* stop) { stop_ = stop; }
  bool Stopped() const { return stopped_; }
  // Writes a logged error (kError or kMoreErrors) as ReportError would
  // have, its line numbers counted on from line_base, under this scanner's
  // limit of shown errors.
  void WriteLogged(const TKxVcdMessageLog& log, const TKxVcdLogEntry& entry, int64_t line_base);
  // Adds counts of a log to this scanner's.
  void AddCounts(int errors, int warnings);
  // The file offset of a place in the buffer, and the place of a file
  // offset: in the buffer, Cursor () of the block's start for an offset
  // before it, End () + 1 for one past it.
  uint64_t OffsetOf(const char* p) const { return block_offset_ + static_cast<uint64_t>(p - begin_); }
  const char* PlaceOf(uint64_t offset) const;
  // Lines read before pos, a place in the buffer (line feeds before it
  // since the scanner's start).
  int64_t LinesTo(const char* pos) { return lines_before_ + CountLinesTo(pos); }
  // Skips white space, reading on into the next blocks: false at the end of
  // the input. The cursor then stands on the next token's first character.
  bool SkipBlanks() { return SkipSpace(); }

  // Reads the next block into the buffer: 1 and the first character read
  // (current character, cursor behind it), or -1 at the end of the input.
  int FillBuffer();
  // The character at the cursor, which then advances; 0 at the end of the
  // input.
  char ReadChar();
  // Works out the line number and the context lines for the cursor.
  void NoteLine();
  // "VCD Parser (error): <text>" and the three context lines. Not counted.
  // Past kMaxReportedErrors messages, one notice says that no more follow.
  void ReportError(const char* text);
  // ReportError with a message composed from `format` (a literal of ours;
  // user text only ever enters through its arguments).
  void ReportErrorf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Collects the text after the current character up to the next "$end"
  // and makes it the token text: 0, or -1 after an error was reported.
  int ReadSectionText();
  // Reads the next token and returns its kind (also kept in Kind()).
  // value_section: the caller is in the value-change section.
  int8_t NextToken(bool value_section);
  // Skips white space and cuts the next word (for scope types and names):
  // false at the end of the input. `at_end` tells whether the input ended
  // right after the word.
  bool NextWord(std::string_view& word, bool& at_end);

  // The value section's fast path reads whole lines straight from the
  // buffer: the unread data runs from Cursor() to End(), which holds a 0,
  // and Advance moves the cursor past what was consumed.
  const char* Cursor() const { return cursor_; }
  const char* End() const { return end_; }
  void Advance(const char* to) { cursor_ = const_cast<char*>(to); }
  // The fast path read [from, to) of the buffer and met `lines` line feeds
  // there: the line count for messages takes them instead of looking for
  // them again. Ignored when the count has gone past from already.
  void NoteLinesRead(const char* from, const char* to, int64_t lines);

  // Makes the token NextToken read last the next one again: the cursor
  // goes back to its first character (a token never spans blocks).
  void PutBackToken() { cursor_ = token_start_; }

  int8_t Kind() const { return kind_; }
  // Value digits (scalar: the one character; vector: the digits after "b"),
  // time digits, real number word, section text or $var type word. Valid
  // until the next token.
  std::string_view Text() const { return text_; }
  // The last word cut out of the input.
  std::string_view Word() const { return word_; }
  // The identifier code of the last value change.
  std::string_view Key() const { return key_; }
  const std::string& SectionText() const { return section_; }

  int ErrorCount() const { return error_count_; }
  int WarningCount() const { return warning_count_; }
  // The counts stop at the largest int: a file of billions of bad lines
  // must not wrap them round to a small or negative number.
  void CountError() {
    if (log_)
      log_->CountError();
    else
      Saturate(error_count_);
  }
  void CountWarning() {
    if (log_)
      log_->CountWarning();
    else
      Saturate(warning_count_);
  }
  // True when reading stopped early on a read error or a line too long.
  bool InputFailed() const { return input_failed_; }
  // True when reading stopped on a cancel request (see TKxLoadProgress).
  bool Cancelled() const { return cancelled_; }

  // After NoteLine: the current line number and the lines 0, -1, -2.
  int64_t LineNumber() const { return line_number_; }
  const std::string& ContextLine(int back) const { return lines_[back]; }

  // The text with every 0 byte written as "\0", for messages: a 0 would
  // end the message text there, with the rest of it and its line feed.
  static std::string Printable(std::string_view text);

 private:
  // As Reset, keeping the counts of errors and warnings said so far, and
  // a cut at the end of what is read on taken quietly: it is read again.
  void ResetForResume();
  bool Refill();
  bool StopRequested();
  bool CancelRequested();
  // A message of the scanner's own, to the log or the output.
  void Say(const char* text);
  // Counts an error message against kMaxReportedErrors: false when it is
  // not to be shown (the notice that no more are shown goes out once).
  bool AdmitError();
  void WriteError(std::string_view text, int64_t line, const std::string_view context[3]);
  void LoadLinesBefore(uint64_t offset);
  std::size_t ReadFully(char* to, std::size_t want);
  bool FindRest(std::size_t got, std::size_t want);
  void DropCutLastLine();
  void ReportCutLastLine();
  bool CheckLineLengths();
  void ReportLineTooLong();
  void SaveLinesBefore(const char* end);
  void PreserveViews();
  int64_t CountLinesTo(const char* pos);

  bool SkipSpace();
  bool SkipSpaceOnLine();
  std::string_view CutWord(bool& at_end);
  int8_t ScanScalar(char value);
  int8_t ScanVector();
  bool EmptyVectorAhead() const;
  int8_t ScanReal();
  int8_t ScanString();
  int8_t ScanTime();
  int8_t ScanKeyword(bool value_section);
  int8_t ScanCode();
  int8_t ScanUnknown();
  int8_t Fail(const char* text);
  static void Saturate(int& count) {
    if (count < INT_MAX) ++count;
  }

  std::size_t capacity_;
  std::unique_ptr<char[]> block_;
  char* begin_;              // first byte of the data
  char* end_;                // end of the whole lines in the buffer; *end_ is 0
  char* data_end_;           // end of the data read, pending rest included
  char* cursor_;             // next character to read
  char saved_char_ = 0;      // the character that stood at end_ before the 0
  bool has_rest_ = false;    // an incomplete last line waits at end_
  bool eof_ = false;
  bool read_any_ = false;
  bool too_long_pending_ = false;
  bool input_failed_ = false;
  bool cut_pending_ = false;  // the input's last line had no line feed
  bool cut_seen_ = false;     // and the reading got there
  bool quiet_cut_ = false;    // Resume: such a line is still being written
  bool cancelled_ = false;
  std::FILE* file_ = nullptr;
  char current_ = 0;
  // File offsets: of the next byte to read, of the buffer's first byte, and
  // past which bytes read are not progress. first_read_: the size of a
  // part's first read (0: a whole block).
  uint64_t read_offset_ = 0;
  uint64_t block_offset_ = 0;
  uint64_t progress_until_ = UINT64_MAX;
  uint64_t first_read_ = 0;
  TKxVcdMessageLog* log_ = nullptr;
  const std::atomic<bool>* stop_ = nullptr;
  const std::atomic<uint64_t>* progress_source_ = nullptr;
  uint64_t progress_total_ = 0;
  bool stopped_ = false;

  int8_t kind_ = kVcdEndOfFile;
  std::string_view text_;
  std::string_view word_;
  char* token_start_ = nullptr;  // where the last token of NextToken began
  std::string_view key_;
  std::string text_store_;
  std::string word_store_;
  std::string key_store_;
  std::string section_;

  // Lines fully read in earlier blocks, and the two lines before the
  // current block (the nearest first).
  int64_t lines_before_ = 0;
  std::string previous_lines_[2];
  // Line feeds counted in the current block up to counted_pos_.
  const char* counted_pos_ = nullptr;
  int64_t counted_lines_ = 0;

  int64_t line_number_ = 0;
  std::string lines_[3];
  int error_count_ = 0;
  int warning_count_ = 0;
  int reported_errors_ = 0;
};

}  // namespace Kelvox
