// Reading on in a dump that is still being written: a load that read to the
// file's end keeps its tables of codes and the place where it stopped, and
// Append reads only the lines added since, into the same variables and
// histories, as one load of the longer file would have.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/design/kx_pools.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_replay.h"

namespace Kelvox {

namespace {

// The bytes each fingerprint covers: a rewritten dump (a new run of the
// simulation) differs in its header, which holds the date, or just before
// the place read on from.
constexpr std::size_t kFingerprintBytes = 4096;
// FNV-1a over [from, from + bytes) of the file; false when they cannot be
// read.
bool Fingerprint(int fd, uint64_t from, std::size_t bytes, uint64_t& hash) {
  std::vector<unsigned char> data(bytes);
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t n = pread(fd, data.data() + got, bytes - got, static_cast<off_t>(from + got));
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  hash = 0xcbf29ce484222325ull;
  for (const unsigned char c : data) hash = (hash ^ c) * 0x100000001b3ull;
  return true;
}

std::size_t HeadBytes(uint64_t offset) { return static_cast<std::size_t>(std::min<uint64_t>(offset, kFingerprintBytes)); }

// A line feed among the bytes from offset to size: a complete line to read.
bool LineFeedAfter(int fd, uint64_t offset, uint64_t size) {
  char block[65536];
  for (uint64_t at = offset; at < size;) {
    const ssize_t n = pread(fd, block, static_cast<std::size_t>(std::min<uint64_t>(sizeof block, size - at)),
                            static_cast<off_t>(at));
    if (n <= 0) return false;
    if (std::memchr(block, '\n', static_cast<std::size_t>(n))) return true;
    at += static_cast<uint64_t>(n);
  }
  return false;
}

}  // namespace

void TKxVcdParser::NoteInputEnd(const TKxVcdScanner& scanner, bool broken) {
  input_end_.at_end = scanner.AtEndOfInput();
  input_end_.broken = broken || (scanner.InputFailed() && !scanner.CutAtEnd());
  input_end_.offset = scanner.OffsetOf(scanner.End());
  input_end_.lines = const_cast<TKxVcdScanner&>(scanner).LinesTo(scanner.End());
}

void TKxVcdParser::KeepForAppend(int result, bool changes_read) {
  resume_.valid = false;
  const bool readable = result == 0 || result == kLoadBrokenOff;
  const bool can_read_on = VcdLoadOptions().keep_for_append && changes_read && readable && history_ &&
                           !MemoryRanOut() && !scanner_.Cancelled() && input_end_.at_end && !input_end_.broken;
  // Text read through a stream has no file to look at: whoever makes it
  // knows what follows.
  resume_.stream = can_read_on && path_.empty();
  if (resume_.stream) {
    resume_.valid = true;
    resume_.offset = input_end_.offset;
    resume_.lines = input_end_.lines;
  } else if (can_read_on) {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
      const uint64_t offset = input_end_.offset;
      const std::size_t tail = HeadBytes(offset);
      resume_.valid = Fingerprint(fd, 0, HeadBytes(offset), resume_.head) &&
                      Fingerprint(fd, offset - tail, tail, resume_.tail);
      resume_.offset = offset;
      resume_.lines = input_end_.lines;
    }
    if (fd >= 0) close(fd);
  }
  if (!resume_.valid) DropTables();
}

bool TKxVcdParser::SameBytesBefore(int fd, uint64_t size) const {
  if (size < resume_.offset) return false;
  const std::size_t tail = HeadBytes(resume_.offset);
  uint64_t head = 0, before = 0;
  return Fingerprint(fd, 0, HeadBytes(resume_.offset), head) && head == resume_.head &&
         Fingerprint(fd, resume_.offset - tail, tail, before) && before == resume_.tail;
}

int TKxVcdParser::Append() {
  if (!resume_.valid || resume_.stream || !history_ || !gKxSim) return kAppendReload;
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kAppendReload;
  struct stat info;
  int answer = kAppendNothingNew;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !SameBytesBefore(fd, static_cast<uint64_t>(info.st_size)))
    answer = kAppendReload;
  else if (LineFeedAfter(fd, resume_.offset, static_cast<uint64_t>(info.st_size)))
    answer = kAppendRead;
  close(fd);
  if (answer != kAppendRead) return answer;
  try {
    return AppendLines(nullptr);
  } catch (const std::bad_alloc&) {
    MemoryRanOut();
    AbandonForMemory(true);
    return kAppendReload;
  }
}

int TKxVcdParser::AppendStream(std::FILE* stream) {
  if (!stream) return kAppendReload;
  if (!resume_.valid || !resume_.stream || !history_ || !gKxSim) {
    std::fclose(stream);
    return kAppendReload;
  }
  try {
    return AppendLines(stream);
  } catch (const std::bad_alloc&) {
    MemoryRanOut();
    AbandonForMemory(true);
    return kAppendReload;
  }
}

// The lines after the place the last read stopped, with the time, the dump
// section and the warnings said as that read left them.
int TKxVcdParser::AppendLines(std::FILE* stream) {
  if (touch_state_.size() != slots_.size()) {
    if (stream) std::fclose(stream);  // the scanner owns it only once resumed
    return kAppendReload;
  }
  if (stream ? !scanner_.ResumeStream(stream, resume_.offset, resume_.lines)
             : !scanner_.Resume(path_.c_str(), resume_.offset, resume_.lines))
    return kAppendReload;
  // The fast targets are those the load's end made: nothing in between
  // changed what a slot's history is but the light histories that the
  // last reads on recorded into or turned into objects, which set the
  // target themselves (AppendToLight, SettleLight).
  WarmLastTouched();
  TKxVcdReplay run(*this, scanner_, history_, false);
  run.ContinueFrom(now_, dump_mode_);
  run.NoteTouched(touch_state_.data());
  appending_ = true;
  TKxVcdReplay::TEnd end;
  try {
    end = run.Run();
  } catch (...) {
    appending_ = false;
    throw;
  }
  appending_ = false;
  now_ = run.Now();
  dump_mode_ = run.DumpMode();
  value_changes_ += run.ValueChanges();
  NoteInputEnd(scanner_, end == TKxVcdReplay::TEnd::kBroken);
  VarPool().ReleaseNodes();
  FinishTouched();
  // The chunks opened since the last seal keep their open room, about as
  // much again as their records: those chunks alone are sealed once a few
  // megabytes have been read on since, a copy of what was read (not of
  // every record, as a whole seal would be), so that a dump followed for
  // hours holds what one load of it holds.
  // Each seal also ends the open chunk of every history it touched, whose
  // successor costs an entry in the chunk list and a first record coded in
  // full: a dump of many signals seals after a kilobyte of the file per
  // history, so that those stay a small share of what was read.
  const uint64_t read_to = scanner_.OffsetOf(scanner_.End());
  const uint64_t seal_after = std::max<uint64_t>(
      VcdLoadOptions().seal_new_bytes, history_->HistoryCount() * VcdLoadOptions().seal_bytes_per_history);
  if (!MemoryRanOut() && read_to - std::min(read_to, resume_.sealed_at) >= seal_after) {
    history_->SealNew();
    resume_.sealed_at = read_to;
  }
  scanner_.CloseFile();
  const int result = input_end_.broken ? kLoadBrokenOff : 0;
  if (!MemoryRanOut()) PrintLastDump();
  KeepForAppend(result, true);
  if (MemoryRanOut()) return kAppendReload;
  return kAppendRead;
}

void TKxVcdParser::PrepareAppend() {
  // The load filed its histories: every member's is in the lookup table,
  // a single bit's often as a light history, which the reads on record
  // into while its records fit one (AppendToLight), as one load of the
  // longer file would: a dump of a million signals, most of which change
  // a few times, holds a million light histories and few objects.
  PrepareFastTargets(true);
  touch_state_.assign(slots_.size(), kTouchNone);
  touched_.clear();
  last_touched_.clear();
}

void TKxVcdParser::AppendToLight(std::size_t slot, unsigned value, uint64_t mark) {
  const int32_t head = First(slots_[slot], kVariables);
  if (head < 0) return;
  Member& first = members_[static_cast<std::size_t>(head)];
  const TKxDumpRef filed = FiledRef(slot, first);
  TKxDumpLight light = filed.IsLight() ? filed.Light() : fast_[slot].history.Light();
  if (filed.IsLight() && light.Add(mark, value)) {
    fast_[slot].history = TKxDumpRef::Of(light);
    return;
  }
  TKxDumpBuffer* made = filed.IsLight() || filed.IsNull() ? history_->MakeBitHistory(light) : filed.Buffer();
  FileObject(slot, first, made);
  history_->AppendBitMarkedTo(*made, value, mark);
}

TKxDumpRef TKxVcdParser::FiledRef(std::size_t slot, const Member& first) {
  const TKxDumpRef own = fast_[slot].history;
  if (own.Light().Count() > 0) return own;
  const TKxDumpRef* entry = history_->EntryOf(VariableOf(first)->data);
  return entry && !entry->IsNull() ? *entry : own;
}

void TKxVcdParser::FileObject(std::size_t slot, Member& first, TKxDumpBuffer* made) {
  // At once: the general path finds a member's history by its value.
  fast_[slot].history = TKxDumpRef::Of(made);
  first.SetHistory(made);
  if (TKxDumpRef* entry = history_->EntryOf(VariableOf(first)->data)) *entry = TKxDumpRef::Of(made);
}

// The pieces of a running simulation's dump change much the same signals
// one after the other, and between two of them the machine's other work
// takes the histories' lines out of the caches: each first record of a
// history in a read on would wait for its history object and then for its
// open chunk's line. Asked for up front, all at once, those of the last
// read on's slots arrive together (a third less per MB read on where a
// megabyte changes 20000 signals); a cost of the slots touched, as the
// rest of a read on.
void TKxVcdParser::WarmLastTouched() {
  for (const uint32_t slot : last_touched_) {
    const TKxDumpRef ref = fast_[slot].history;
    if (!ref.IsLight() && !ref.IsNull()) __builtin_prefetch(ref.Buffer(), 1);
  }
  for (const uint32_t slot : last_touched_) {
    const TKxDumpRef ref = fast_[slot].history;
    if (!ref.IsLight() && !ref.IsNull()) ref.Buffer()->PrefetchTail();
  }
}

void TKxVcdParser::FinishTouched() {
  // In the order of the slots, which is that of the members, variables and
  // values in memory: the walk through them then streams instead of
  // missing the cache at each, about three times faster where a piece
  // changes most signals. The touched slots are sorted where they are few;
  // where they are many, the states are read in order instead, a byte a
  // slot, less than the sort.
  constexpr std::size_t kScanShare = 16;
  last_touched_.clear();
  const auto finish = [&](uint32_t slot) {
    last_touched_.push_back(slot);
    const uint8_t state = touch_state_[slot];
    touch_state_[slot] = kTouchNone;
    // A light history that took the read on's records goes back into the
    // lookup table, where the value's history is found.
    if (const TKxDumpRef ref = fast_[slot].history; ref.IsLight() && ref.Light().Count() > 0) {
      const int32_t head = First(slots_[slot], kVariables);
      TKxDumpRef* entry = head >= 0 ? history_->EntryOf(VariableOf(members_[static_cast<std::size_t>(head)])->data) : nullptr;
      if (entry) *entry = ref;
    }
    if (state == kTouchHistory) {
      SyncSlotValues(slot);
      return;
    }
    const unsigned value = state - kTouchBit;
    sync_words_.assign({value & 1u, value >> 1});
    SetSlotValues(slot, sync_words_);
  };
  if (touched_.size() * kScanShare >= touch_state_.size()) {
    const uint8_t* const states = touch_state_.data();
    const std::size_t n = touch_state_.size();
    for (std::size_t slot = 0; slot < n; ++slot) {
      // Eight slots at a time past the untouched.
      if (slot + 8 <= n) {
        uint64_t eight;
        std::memcpy(&eight, states + slot, sizeof eight);
        if (eight == 0) {
          slot += 7;
          continue;
        }
      }
      if (states[slot] != kTouchNone) finish(static_cast<uint32_t>(slot));
    }
  } else {
    std::sort(touched_.begin(), touched_.end());
    for (const uint32_t slot : touched_) finish(slot);
  }
  touched_.clear();
}

}  // namespace Kelvox
