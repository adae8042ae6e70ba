// An FST dump written the way a simulation writes one, with the FST
// library's writer: the definitions, then times in steps, each step
// flushed (as a simulator's $dumpflush, or Verilator's flush, does), and
// the file closed at the end. The test looks at the file in between.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "fstapi.h"

namespace KelvoxTest {

class TFstStepWriter {
 public:
  // run: the simulator's version text, which tells one run from another.
  TFstStepWriter(const std::string& path, const char* run)
      : path_(path), writer_(fstWriterCreate(path.c_str(), 1)) {
    if (!writer_) return;
    fstWriterSetVersion(writer_, run);
    fstWriterSetTimescale(writer_, -9);
    fstWriterSetScope(writer_, FST_ST_VCD_MODULE, "top", nullptr);
    clk_ = fstWriterCreateVar(writer_, FST_VT_VCD_WIRE, FST_VD_INPUT, 1, "clk", 0);
    count_ = fstWriterCreateVar(writer_, FST_VT_VCD_REG, FST_VD_OUTPUT, 8, "count[7:0]", 0);
    fstWriterSetUpscope(writer_);
  }
  ~TFstStepWriter() {
    Close();
    std::remove((path_ + ".hier").c_str());
  }
  TFstStepWriter(const TFstStepWriter&) = delete;
  TFstStepWriter& operator=(const TFstStepWriter&) = delete;
  bool Made() const { return writer_ != nullptr; }

  // `times` more times, one ns apart (clk toggles, count counts), then a
  // flush; the library writes the flushed block out at the next time
  // mark, which is written too. The last time of the block written out.
  uint64_t Flushed(int times) {
    for (int i = 0; i < times; ++i) Emit();
    const uint64_t last = next_ - 1;
    fstWriterFlushContext(writer_);
    Emit();
    return last;
  }
  // The file's time zero: its times are shown from it.
  void TimeZero(int64_t zero) { fstWriterSetTimezero(writer_, zero); }
  // Dumping stops (false) or starts again at the next time: the file's
  // blackout table, which the writer writes when it closes the file.
  void DumpActive(bool on) { fstWriterEmitDumpActive(writer_, on ? 1 : 0); }
  // Closes the file; the last time written.
  uint64_t Close() {
    if (writer_) fstWriterClose(writer_);
    writer_ = nullptr;
    return next_ - 1;
  }
  // The value of count at time t, as the console shows it ('h.. ).
  static std::string CountAt(uint64_t t) {
    char text[8];
    std::snprintf(text, sizeof text, "'h%x", static_cast<unsigned>(t & 0xff));
    return text;
  }

 private:
  void Emit() {
    fstWriterEmitTimeChange(writer_, next_);
    fstWriterEmitValueChange(writer_, clk_, next_ % 2 ? "1" : "0");
    char bits[9] = {};
    for (int b = 0; b < 8; ++b) bits[b] = (next_ >> (7 - b) & 1) ? '1' : '0';
    fstWriterEmitValueChange(writer_, count_, bits);
    ++next_;
  }

  std::string path_;
  void* writer_;
  fstHandle clk_ = 0, count_ = 0;
  uint64_t next_ = 0;
};

}  // namespace KelvoxTest
