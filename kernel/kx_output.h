// The kernel's one text output: every banner, console answer, error report
// and reader diagnostic passes through the process-wide TKxOutput.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace Kelvox {

using TKxSink = void (*)(const char* text);

// A log file saved while another one is open.
struct TKxOutputFileEnv {
  std::string name;
  std::FILE* file = nullptr;
  bool open = false;

  TKxOutputFileEnv() = default;
  TKxOutputFileEnv(std::string n, std::FILE* f, bool o) : name(std::move(n)), file(f), open(o) {}
  TKxOutputFileEnv(const TKxOutputFileEnv&) = delete;
  TKxOutputFileEnv& operator=(const TKxOutputFileEnv&) = delete;
  TKxOutputFileEnv(TKxOutputFileEnv&& other) noexcept;
  TKxOutputFileEnv& operator=(TKxOutputFileEnv&& other) noexcept;
  ~TKxOutputFileEnv();
};

class TKxOutput {
 public:
  TKxOutput();
  ~TKxOutput();
  TKxOutput(const TKxOutput&) = delete;
  TKxOutput& operator=(const TKxOutput&) = delete;

  void Configure(TKxSink sink, bool wrap, unsigned width);
  void Write(const char* text);
  void WriteLine(const char* text);
  void Flush();
  void SetIndent(int n);
  void CloseLog();

  // Opens a log file that mirrors everything emitted; the one open before is
  // saved and comes back with CloseLog.
  bool OpenLog(const char* name);

  bool Wrap() const { return wrap_; }
  unsigned Width() const { return width_; }
  int Indent() const { return indent_; }
  bool Console() const { return console_; }
  const std::string& Pending() const { return line_; }
  TKxSink Sink() const { return sink_; }

 private:
  void Emit(const char* text);
  void Emit(const std::string& text) { Emit(text.c_str()); }
  void WriteWrapped(const char* text);

  bool wrap_ = false;
  unsigned width_ = 80;
  std::string line_;
  int indent_ = 0;
  TKxSink sink_ = nullptr;
  bool console_ = false;
  std::string log_name_;
  std::FILE* log_file_ = nullptr;
  bool log_open_ = false;
  std::vector<TKxOutputFileEnv> saved_logs_;
};

// The process-wide output object.
TKxOutput& KxOutput();

// printf-style kernel text through the output. A text longer than the
// buffer is cut at the buffer's end.
void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Size of print_message's buffer, including the terminating NUL.
inline constexpr std::size_t kPrintMessageBufferSize = 4096;

}  // namespace Kelvox
