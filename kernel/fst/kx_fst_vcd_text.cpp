#include "kernel/fst/kx_fst_vcd_text.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fstapi.h"
#include "kernel/fst/kx_fst_kinds.h"

namespace Kelvox {

namespace {

// A name as one VCD reference: control characters and white space inside
// it would end the word or the line. The blank before a range the name
// carries ("data [7:0]") is the reference's own and stays.
void AppendName(std::string& out, const char* name, uint32_t length, bool keep_range_blank) {
  if (!name || length == 0) {
    out += '_';
    return;
  }
  for (uint32_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool blank_before_range = keep_range_blank && c == ' ' && i + 1 < length && name[i + 1] == '[';
    out += (c <= ' ' || c == 0x7f) && !blank_before_range ? '_' : static_cast<char>(c);
  }
}

// A section text of one line.
void AppendSection(std::string& out, const char* keyword, const char* text) {
  out += keyword;
  out += "\n\t";
  for (const char* p = text ? text : ""; *p; ++p) out += *p == '\n' || *p == '\r' ? ' ' : *p;
  out += "\n$end\n";
}

void AppendUnsigned(std::string& out, uint64_t value) {
  char digits[24];
  const int n = std::snprintf(digits, sizeof digits, "%" PRIu64, value);
  out.append(digits, static_cast<std::size_t>(n));
}

// The time scale of an exponent: 1, 10 or 100 of a unit from fs to s.
std::string TimescaleText(int exponent) {
  static constexpr const char* kUnits[] = {"fs", "ps", "ns", "us", "ms", "s"};
  if (exponent < -15) exponent = -15;
  if (exponent > 2) exponent = 2;
  const int from_fs = exponent + 15;
  const int unit = from_fs / 3;
  static constexpr const char* kDigits[] = {"1", "10", "100"};
  return std::string(kDigits[from_fs % 3]) + kUnits[unit];
}

}  // namespace

int TKxFstVcdText::Write(const char* path) {
  struct stat info;
  file_bytes_ = ::stat(path, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
  AllowStall();
  ctx_ = fstReaderOpen(path);
  if (!ctx_) return kFstDecodeUnreadable;
  if (!WriteDefinitions()) {
    fstReaderClose(ctx_);
    return kFstDecodeNoHierarchy;
  }
  WriteChanges();
  fstReaderClose(ctx_);
  return kFstDecodeOk;
}

bool TKxFstVcdText::WriteDefinitions() {
  const uint64_t handles = fstReaderGetMaxHandle(ctx_);
  kinds_.assign(handles + 1, kNone);
  widths_.assign(handles + 1, 0);
  codes_.assign(handles + 1, TCode{});
  start_ = fstReaderGetStartTime(ctx_);
  end_ = fstReaderGetEndTime(ctx_);
  // The time zero moves every time, as the dump's producer meant them to
  // be shown, unless that would take a time below 0 or past the top.
  const int64_t zero = fstReaderGetTimezero(ctx_);
  shared_.time_zero.store(zero);
  const bool fits = zero >= 0 ? end_ <= std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(zero)
                              : start_ >= static_cast<uint64_t>(-(zero + 1)) + 1;
  if (zero != 0 && fits) {
    shift_ = zero;
    shared_.time_zero_applied.store(true);
  }
  out_.reserve(kFlushBytes + (std::size_t{64} << 10));
  AppendSection(out_, "$date", fstReaderGetDateString(ctx_));
  AppendSection(out_, "$version", fstReaderGetVersionString(ctx_));
  out_ += "$timescale\n\t" + TimescaleText(fstReaderGetTimescale(ctx_)) + "\n$end\n";
  bool any = false;
  int depth = 0;
  while (const fstHier* h = fstReaderIterateHier(ctx_)) {
    switch (h->htyp) {
      case FST_HT_SCOPE:
        out_ += "$scope ";
        out_ += FstScopeWord(h->u.scope.typ);
        out_ += ' ';
        AppendName(out_, h->u.scope.name, h->u.scope.name_length, false);
        out_ += " $end\n";
        ++depth;
        break;
      case FST_HT_UPSCOPE:
        // A damaged hierarchy must not close the top level itself.
        if (depth == 0) break;
        out_ += "$upscope $end\n";
        --depth;
        break;
      case FST_HT_VAR: {
        const fstHandle handle = h->u.var.handle;
        if (handle == 0 || handle > handles) break;
        const unsigned kind = h->u.var.typ;
        out_ += "$var ";
        out_ += FstVarWord(kind);
        out_ += ' ';
        AppendUnsigned(out_, FstIsRealKind(kind) ? 64 : h->u.var.length);
        out_ += ' ';
        Code(handle);
        out_ += ' ';
        AppendName(out_, h->u.var.name, h->u.var.name_length, true);
        out_ += " $end\n";
        directions_.push_back(h->u.var.direction);
        if (kinds_[handle] == kNone) {
          kinds_[handle] = kind == FST_VT_VCD_EVENT    ? kEvent
                           : kind == FST_VT_GEN_STRING ? kString
                           : FstIsRealKind(kind)       ? kReal
                           : h->u.var.length == 1      ? kBit
                                                       : kVector;
          widths_[handle] = h->u.var.length;
        }
        any = true;
        break;
      }
      default:
        break;
    }
  }
  for (; depth > 0; --depth) out_ += "$upscope $end\n";
  if (!any && handles == 0 && !fstReaderGetScopeCount(ctx_)) return false;
  out_ += "$enddefinitions $end\n";
  Flush();
  shared_.definitions_written.store(true);
  return true;
}

void TKxFstVcdText::WriteChanges() {
  const uint32_t blackouts = fstReaderGetNumberDumpActivityChanges(ctx_);
  for (uint32_t i = 0; i < blackouts; ++i) {
    blackout_times_.push_back(fstReaderGetDumpActivityChangeTime(ctx_, i));
    blackout_active_.push_back(fstReaderGetDumpActivityChangeValue(ctx_, i) != 0);
  }
  fstReaderSetFacProcessMaskAll(ctx_);
  fstReaderIterBlocksSetNativeDoublesOnCallback(ctx_, 0);
  fstReaderIterBlocks2(ctx_, &TKxFstVcdText::OnChange, &TKxFstVcdText::OnVarlen, this, nullptr);
  EndSection();
  Blackouts(end_);
  EndSection();
  // The dump's end, where its producer stopped, even without a change there.
  if (!have_time_ || end_ > time_) ToTime(end_);
  Flush();
}

void TKxFstVcdText::OnChange(void* self, uint64_t time, uint32_t handle, const unsigned char* value) {
  static_cast<TKxFstVcdText*>(self)->Change(time, handle, value, 0, false);
}

void TKxFstVcdText::OnVarlen(void* self, uint64_t time, uint32_t handle, const unsigned char* value,
                             uint32_t length) {
  static_cast<TKxFstVcdText*>(self)->Change(time, handle, value, length, true);
}

void TKxFstVcdText::Change(uint64_t time, uint32_t handle, const unsigned char* value, uint32_t length,
                           bool varlen) {
  if (handle == 0 || handle >= kinds_.size() || !value || (appending_ && time <= after_)) return;
  if (!have_time_ || time != time_) {
    EndSection();
    events_reset_ = false;
    const bool first = !have_time_;
    Blackouts(time);
    if (!have_time_ || time != time_) ToTime(time);
    // The values at the first time are the initial ones, as a VCD writer
    // lists them.
    if (first && !in_section_) {
      out_ += "$dumpvars\n";
      in_section_ = in_dumpvars_ = true;
    }
  }
  const uint8_t kind = kinds_[handle];
  if (kind == kEvent && !varlen) {
    Event(handle, static_cast<char>(value[0]));
    return;
  }
  if (kind == kString || varlen) {
    // Strings are not kept; the change is named so that its variable says so.
    out_ += 's';
    for (uint32_t i = 0; i < length && i < 64; ++i) {
      const unsigned char c = value[i];
      out_ += c <= ' ' || c >= 0x7f ? '_' : static_cast<char>(c);
    }
    if (length == 0) out_ += '_';
    out_ += ' ';
  } else if (kind == kReal) {
    out_ += 'r';
    out_ += reinterpret_cast<const char*>(value);
    out_ += ' ';
  } else if (kind == kBit) {
    const char c = static_cast<char>(value[0]);
    out_ += c > ' ' && c < 0x7f ? c : 'x';
  } else {
    // The library gives a vector's digits at its declared width.
    out_ += 'b';
    out_.append(reinterpret_cast<const char*>(value), widths_[handle]);
    out_ += ' ';
  }
  Code(handle);
  out_ += '\n';
  MaybeFlush();
}

void TKxFstVcdText::ToTime(uint64_t time) {
  have_time_ = true;
  time_ = time;
  out_ += '#';
  AppendUnsigned(out_, time + static_cast<uint64_t>(shift_));
  out_ += '\n';
  shared_.last_time.store(time + static_cast<uint64_t>(shift_), std::memory_order_relaxed);
  if (end_ > start_ && time >= start_) {
    const double done = static_cast<double>(time - start_) / static_cast<double>(end_ - start_);
    shared_.progress.store(static_cast<uint64_t>(done * static_cast<double>(file_bytes_)),
                           std::memory_order_relaxed);
  }
}

// The blackout table's changes up to and at a time, before the value
// changes of that time. The file holds the values a producer wrote at
// those times (x when dumping stops, the values when it starts again) as
// changes of their own: the section only frames them, as in a VCD.
void TKxFstVcdText::Blackouts(uint64_t up_to) {
  for (; next_blackout_ < blackout_times_.size() && blackout_times_[next_blackout_] <= up_to;
       ++next_blackout_) {
    const bool active = blackout_active_[next_blackout_];
    if (active != dump_off_) continue;  // no change of state
    EndSection();
    if (!have_time_ || blackout_times_[next_blackout_] != time_) ToTime(blackout_times_[next_blackout_]);
    dump_off_ = !active;
    out_ += active ? "$dumpon\n" : "$dumpoff\n";
    in_section_ = true;
  }
}

void TKxFstVcdText::EndSection() {
  if (!in_section_) return;
  out_ += "$end\n";
  in_section_ = in_dumpvars_ = false;
}

// An event happens (1); a 0 sets every event back, which a VCD says with
// the end of a $dumpall, $dumpon or $dumpoff section (the FST export
// writes such a reset as a 0 of each event). At the dump's first time the
// values are in $dumpvars, where a VCD reader takes no event: an FST holds
// no word of which of them its producer meant as initial values, and the
// producers' VCD dumps list their events there.
void TKxFstVcdText::Event(uint32_t handle, char value) {
  if (value == '0') {
    if (in_dumpvars_) return;  // an initial 0, as the events start
    EndSection();
    if (!events_reset_) out_ += "$dumpall\n$end\n";
    events_reset_ = true;
    return;
  }
  events_reset_ = false;
  out_ += '1';
  Code(handle);
  out_ += '\n';
  MaybeFlush();
}

// The code of a handle: base 94 in the printable characters, as VCD
// writers make them.
void TKxFstVcdText::Code(uint32_t handle) {
  if (handle < codes_.size() && codes_[handle].size) {
    out_.append(codes_[handle].text, codes_[handle].size);
    return;
  }
  TCode code;
  uint32_t n = handle - 1;
  do {
    code.text[code.size++] = static_cast<char>('!' + n % 94);
    n /= 94;
  } while (n);
  if (handle < codes_.size()) codes_[handle] = code;
  out_.append(code.text, code.size);
}

void TKxFstVcdText::Flush() {
  if (discard_) out_.clear();
  const char* p = out_.data();
  std::size_t left = out_.size();
  while (left) {
    const ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    // The reader went away (a cancelled load): nothing more to do.
    if (n <= 0) _exit(kFstDecodeWriteFailed);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  out_.clear();
  AllowStall();
}

void TKxFstVcdText::AllowStall() {
  if (stall_seconds_ <= 0) return;
  rusage usage;
  if (::getrusage(RUSAGE_SELF, &usage) != 0) return;
  const rlim_t used = static_cast<rlim_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
  rlimit limit;
  if (::getrlimit(RLIMIT_CPU, &limit) != 0) return;
  limit.rlim_cur = used + static_cast<rlim_t>(stall_seconds_);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace Kelvox
