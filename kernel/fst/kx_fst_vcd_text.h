// TKxFstVcdText: an FST dump as VCD text, written by the FST library's
// reader in the decoding process (kx_fst_decoder). The VCD reader reads
// the text as it comes, so an FST dump gets the design, the histories and
// the messages of the same dump written as VCD, through the same code.
//
// What the VCD text says of the FST file: the date, version and time
// scale; every scope with its kind; every variable with its type, width
// and name (its range is part of the name); one identifier code per
// handle, so that aliases share their code and their history; the value
// changes in time order, the first time's in $dumpvars; the
// blackout table's changes as $dumpoff and $dumpon sections.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvox {

// What the decoding process tells the loading one, in memory both share.
struct TKxFstShared {
  // How far the decoding got, in bytes of the FST file (estimated from the
  // time of the changes written).
  std::atomic<uint64_t> progress{0};
  // The time of the last time mark written.
  std::atomic<uint64_t> last_time{0};
  // The file's time zero, and whether the times were moved by it.
  std::atomic<int64_t> time_zero{0};
  std::atomic<bool> time_zero_applied{false};
  // The definitions were written, whole.
  std::atomic<bool> definitions_written{false};
};

// Exit codes of the decoding process.
inline constexpr int kFstDecodeOk = 0;
inline constexpr int kFstDecodeUnreadable = 2;   // the library could not open the file
inline constexpr int kFstDecodeNoHierarchy = 3;  // it has no readable hierarchy
inline constexpr int kFstDecodeWriteFailed = 4;  // the reader went away
// What was added cannot be read on from the last time read: dumping
// stopped for a while (blackouts), which only the closed file tells. It
// is read whole instead.
inline constexpr int kFstDecodeReadWhole = 5;

class TKxFstVcdText {
 public:
  // fd: where the text goes; shared: what the loading process reads.
  // stall_seconds: the processor time the library may spend without any
  // text coming of it. A damaged block can send it round in circles for
  // good; the decoding process then ends as if it had crashed (SIGXCPU).
  // An intact file gives text every few milliseconds.
  TKxFstVcdText(int fd, TKxFstShared& shared, int stall_seconds)
      : fd_(fd), shared_(shared), stall_seconds_(stall_seconds) {}
  // Writes the whole dump of path; an exit code above.
  int Write(const char* path);
  // The changes after time `after` alone, as the text that follows a
  // Write of the dump up to there (kx_fst_append); an exit code above.
  int WriteAfter(const char* path, uint64_t after);
  // The direction of each variable, in the order of the $var lines (an
  // fstVarDir: 0 none, 1 input, 2 output, 3 inout, 4 buffer, 5 linkage),
  // which VCD text has no word for.
  const std::vector<uint8_t>& Directions() const { return directions_; }

 private:
  bool WriteDefinitions();
  void WriteChanges();
  void Change(uint64_t time, uint32_t handle, const unsigned char* value, uint32_t length, bool varlen);
  void ToTime(uint64_t time);
  void Blackouts(uint64_t up_to);
  void EndSection();
  void Event(uint32_t handle, char value);
  void Code(uint32_t handle);
  void Flush();
  // The processor time allowed from now on, stall_seconds_ more than used.
  void AllowStall();
  void MaybeFlush() {
    if (out_.size() >= kFlushBytes) Flush();
  }
  static void OnChange(void* self, uint64_t time, uint32_t handle, const unsigned char* value);
  static void OnVarlen(void* self, uint64_t time, uint32_t handle, const unsigned char* value,
                       uint32_t length);

  // A quarter of the pipe (kx_fst_reader): the reader has text while the
  // next is made.
  static constexpr std::size_t kFlushBytes = std::size_t{256} << 10;
  enum Kind : uint8_t { kNone, kBit, kVector, kReal, kString, kEvent };

  int fd_;
  TKxFstShared& shared_;
  int stall_seconds_;
  void* ctx_ = nullptr;
  std::string out_;
  std::vector<uint8_t> kinds_;    // by handle
  std::vector<uint32_t> widths_;  // by handle
  // A handle's code, made once: base 94 of a 32-bit handle is at most 5.
  struct TCode {
    char text[6] = {};
    uint8_t size = 0;
  };
  std::vector<TCode> codes_;
  std::vector<uint8_t> directions_;
  uint64_t start_ = 0, end_ = 0, file_bytes_ = 0;
  int64_t shift_ = 0;  // added to every time
  bool have_time_ = false;
  uint64_t time_ = 0;
  bool in_section_ = false;   // a $dumpvars, $dumpoff or $dumpon section is open
  bool in_dumpvars_ = false;  // the section is the first time's $dumpvars
  // The events were set back to 0 at this time, and none happened since.
  bool events_reset_ = false;
  std::vector<uint64_t> blackout_times_;
  std::vector<bool> blackout_active_;
  std::size_t next_blackout_ = 0;
  bool dump_off_ = false;
  // WriteAfter: the changes up to after_ were read before; the
  // definitions are made for the handles' kinds and not written.
  bool appending_ = false;
  bool discard_ = false;
  uint64_t after_ = 0;
};

}  // namespace Kelvox
