/*
 * Sends text to the open log and, once Configure has been called, to a sink or stdout. Without
 * wrapping, text goes straight to Emit; with it, WriteWrapped gathers text in line_ until a line
 * feed or the width forces it out. As line_ may hold unsent text, log and indent changes flush it
 * first. Logs nest as a stack: OpenLog saves the current one and CloseLog brings it back.
 */
#include "kernel/kx_output.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace Kelvox {

TKxOutputFileEnv::TKxOutputFileEnv(TKxOutputFileEnv&& other) noexcept
    : name(std::move(other.name)), file(other.file), open(other.open) {
  other.file = nullptr;
  other.open = false;
}

TKxOutputFileEnv& TKxOutputFileEnv::operator=(TKxOutputFileEnv&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed before its handle is overwritten, and the source is emptied
    // below so that its destructor does not close the file taken over.
    if (file) std::fclose(file);
    name = std::move(other.name);
    file = other.file;
    open = other.open;
    other.file = nullptr;
    other.open = false;
  }
  return *this;
}

TKxOutputFileEnv::~TKxOutputFileEnv() {
  if (file) std::fclose(file);
}

TKxOutput::TKxOutput() { line_.reserve(width_ + 2); }

TKxOutput::~TKxOutput() {
  if (log_file_) std::fclose(log_file_);
}

TKxOutput& KxOutput() {
  static TKxOutput output;
  return output;
}

void TKxOutput::Configure(TKxSink sink, bool wrap, unsigned width) {
  sink_ = sink;
  console_ = true;
  wrap_ = wrap;
  // A width below 15 becomes 15; without wrap the old width stays.
  if (wrap && width != width_) {
    width_ = std::max(width, 15u);
    line_.reserve(width_ + 2);
  }
  line_.clear();
}

void TKxOutput::Emit(const char* text) {
  if (log_open_ && log_file_) std::fputs(text, log_file_);
  if (!console_) return;
  if (sink_) {
    sink_(text);
  } else {
    std::fputs(text, stdout);
    std::fflush(stdout);
  }
}

void TKxOutput::Write(const char* text) {
  if (!text) {
    WriteLine("Write: NULL pointer");
    return;
  }
  if (!wrap_) {
    Emit(text);
    return;
  }
  WriteWrapped(text);
}

// Builds the working copy with indent blanks after every line feed, then
// re-flows it into the pending line: text collects until a line feed ends a
// line, a piece that would pass the width starts a new line, and a piece
// longer than the width goes out whole.
void TKxOutput::WriteWrapped(const char* text) {
  const std::string blanks(static_cast<std::size_t>(std::max(indent_, 0)), ' ');
  std::string copy;
  bool has_line_feed = false;
  for (const char* p = text; *p; ++p) {
    copy += *p;
    if (*p == '\n') {
      has_line_feed = true;
      // With indent 2, "a\nb" becomes "a\n  b", so the second line arrives already indented.
      copy += blanks;
    }
  }
  const std::size_t indent = blanks.size();

  if (!has_line_feed) {
    // At width 20 with 15 characters pending, 8 more would make 23, so the pending line goes out
    // and the text starts a new one after the indent.
    if (width_ < line_.size() + copy.size()) {
      if (!line_.empty()) {
        line_ += '\n';
        Emit(line_);
      }
      line_ = blanks;
      if (width_ < copy.size() + indent) {
        if (indent != 0) Emit(line_);
        if (!copy.empty()) Emit(copy);
        line_.clear();
      } else {
        line_ += copy;
      }
    } else {
      line_ += copy;
    }
    return;
  }

  std::size_t start = 0;
  for (std::size_t lf = copy.find('\n'); lf != std::string::npos; lf = copy.find('\n', start)) {
    const std::string segment = copy.substr(start, lf - start);
    if (width_ < line_.size() + segment.size()) {
      if (!line_.empty()) {
        line_ += '\n';
        Emit(line_);
      }
      if (width_ < segment.size()) {
        // The long segment goes out without its line feed, which the shared code below then emits
        // by itself.
        Emit(segment);
        line_.clear();
      } else {
        line_ = segment;
      }
    } else {
      line_ += segment;
    }
    line_ += '\n';
    Emit(line_);
    line_.clear();
    start = lf + 1;
  }
  // What follows the last line feed stays pending, even if it is only indent blanks.
  if (start < copy.size()) line_ = copy.substr(start);
}

void TKxOutput::WriteLine(const char* text) {
  if (!text) {
    Write("\n");
    return;
  }
  std::string with_line_feed(text);
  with_line_feed += '\n';
  Write(with_line_feed.c_str());
}

void TKxOutput::Flush() {
  if (wrap_ && !line_.empty()) Emit(line_);
  line_.clear();
}

void TKxOutput::SetIndent(int n) {
  if (!wrap_ || n == indent_) return;
  indent_ = n;
  // Pending text must go out before line_ is refilled with the new blanks, which would overwrite
  // it.
  Flush();
  line_.assign(static_cast<std::size_t>(std::max(n, 0)), ' ');
}

bool TKxOutput::OpenLog(const char* name) {
  if (!name) return false;
  std::FILE* file = std::fopen(name, "w");
  if (!file) return false;
  // The file is opened first, so a failed open changes nothing; this flush then puts pending text
  // into the old log rather than the new one.
  Flush();
  if (log_open_ || log_file_) {
    saved_logs_.emplace_back(log_name_, log_file_, log_open_);
  }
  log_name_ = name;
  log_file_ = file;
  log_open_ = true;
  return true;
}

void TKxOutput::CloseLog() {
  Flush();
  if (log_file_) std::fclose(log_file_);
  log_file_ = nullptr;
  log_open_ = false;
  log_name_.clear();
  if (!saved_logs_.empty()) {
    TKxOutputFileEnv& top = saved_logs_.back();
    log_name_ = top.name;
    log_file_ = top.file;
    log_open_ = top.open;
    // The handle now belongs to log_file_; without this, pop_back would destroy the entry and
    // close the file.
    top.file = nullptr;
    saved_logs_.pop_back();
  }
}

void print_message(const char* format, ...) {
  static char buffer[kPrintMessageBufferSize];
  if (!format) {
    KxOutput().Write(nullptr);
    return;
  }
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  KxOutput().Write(buffer);
}

}  // namespace Kelvox
