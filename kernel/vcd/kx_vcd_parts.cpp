#include "kernel/vcd/kx_vcd_parts.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <new>

#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_message_log.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_progress.h"
#include "kernel/vcd/kx_vcd_scanner.h"
#include "kernel/vcd/kx_vcd_strength.h"

namespace Kelvox {

namespace {

// A file read through windows of a few pages, for the search of the cuts:
// near every wanted place, and all of a small file.
class TWindowedFile {
 public:
  explicit TWindowedFile(const char* path) : fd_(path ? open(path, O_RDONLY | O_CLOEXEC) : -1) {}
  ~TWindowedFile() {
    if (fd_ >= 0) close(fd_);
  }
  TWindowedFile(const TWindowedFile&) = delete;
  TWindowedFile& operator=(const TWindowedFile&) = delete;

  bool Open() const { return fd_ >= 0; }
  // The first line feed at or after offset, or kNone.
  uint64_t FindLineFeed(uint64_t offset) {
    for (;;) {
      if (!Cover(offset)) return kNone;
      const std::size_t at = static_cast<std::size_t>(offset - start_);
      if (const void* lf = std::memchr(window_.data() + at, '\n', size_ - at))
        return start_ + static_cast<uint64_t>(static_cast<const char*>(lf) - window_.data());
      offset = start_ + size_;
    }
  }
  // The byte at offset, or -1 past the end.
  int At(uint64_t offset) {
    if (!Cover(offset)) return -1;
    return static_cast<unsigned char>(window_[static_cast<std::size_t>(offset - start_)]);
  }

  static constexpr uint64_t kNone = UINT64_MAX;

 private:
  static constexpr std::size_t kWindowBytes = 64 << 10;

  bool Cover(uint64_t offset) {
    if (offset >= start_ && offset < start_ + size_) return true;
    window_.resize(kWindowBytes);
    const ssize_t got = pread(fd_, window_.data(), kWindowBytes, static_cast<off_t>(offset));
    if (got <= 0) return false;
    start_ = offset;
    size_ = static_cast<std::size_t>(got);
    return true;
  }

  int fd_;
  std::string window_;
  uint64_t start_ = 0;
  std::size_t size_ = 0;
};

// The C library gives every thread that allocates a heap of its own, each
// a reservation of 64 MB of address space: on eight threads that was most
// of the address space a load took (600 MB against 236 MB on one thread),
// and a load under a limit of it failed where one thread loaded. The runs
// allocate little from the heap (their chunks come from their own
// arenas), so the threads share one, which measured no slower. A limit the
// user set in the environment is left as it is.
void LimitMallocArenas() {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
  static const bool once = [] {
    if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 1);
    return true;
  }();
  (void)once;
#endif
}

// The stack of a thread that reads parts; more under the sanitizers,
// whose frames are larger.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kWorkerStackBytes = std::size_t{8} << 20;
#else
constexpr std::size_t kWorkerStackBytes = std::size_t{1} << 20;
#endif

}  // namespace

int TKxVcdParser::ReadValueChangesInParts() {
  VcdNoteLoadThreads(1);
  const TKxVcdLoadOptions& options = VcdLoadOptions();
  // A pipe has no size: it is read as it comes.
  const uint64_t size = VcdLoadProgress().total_bytes.load(std::memory_order_relaxed);
  const uint64_t from = scanner_.OffsetOf(scanner_.Cursor());
  if (!history_ || !gKxSim || path_.empty() || size <= from || size - from < options.min_parallel_bytes)
    return -1;
  const int threads =
      VcdThreadsChosen() ? VcdLoadThreads() : VcdDefaultThreads(size - from, slots_.size(), VcdLoadThreads());
  if (threads < 2) return -1;
  const uint64_t part_bytes =
      options.part_bytes ? options.part_bytes : (size - from + static_cast<uint64_t>(threads) - 1) / threads;
  std::vector<uint64_t> starts = TKxVcdParts::Cut(path_.c_str(), from, size, part_bytes);
  if (starts.size() < 2 || !PrepareParts()) return -1;
  VcdNoteLoadThreads(threads);
  TKxVcdParts parts(*this, std::move(starts), threads);
  return parts.Load();
}

bool TKxVcdParser::PrepareParts() {
  if (!history_) return false;
  member_slots_.assign(members_.size(), -1);
  member_shapes_.assign(members_.size(), TPartShape{1, MwTopMask(1), false, false});
  slot_order_.assign(slots_.size(), 0);
  slot_light_.assign(slots_.size(), false);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    for (int32_t m = s.first; m >= 0; m = members_[static_cast<std::size_t>(m)].next) {
      const Member& member = members_[static_cast<std::size_t>(m)];
      member_slots_[static_cast<std::size_t>(m)] = static_cast<int32_t>(i);
      // A member without a history object yet is a single bit the reader
      // keeps light.
      if (const TKxDumpBuffer* history = member.History())
        member_shapes_[static_cast<std::size_t>(m)] = {history->Nw(), history->TopMask(),
                                                       history->HasStrength(), history->is_variable};
      else
        member_shapes_[static_cast<std::size_t>(m)].is_variable = VariableOf(member)->Kind() >= kVarKindReg;
    }
    FastTarget& target = fast_[i];
    slot_light_[i] = target.kind == FastKind::kBit && target.history.IsLight();
    if (target.kind == FastKind::kWide) {
      // Written now, so that no run writes the target while the others read it.
      FastWide& wide = fast_wide_[target.Extra()];
      if (!wide.strong) VcdSetStrong(wide.data);
      wide.strong = true;
    }
    uint8_t& order = slot_order_[i];
    // A parameter's changes depend on the class its value has come to.
    if (First(s, kVariables) < 0 && First(s, kParameters) >= 0) order = kOrderLogic | kOrderReal;
    for (int32_t m = First(s, kVariables); m >= 0; m = Next(m, kVariables)) {
      const TKxVar* variable = VariableOf(members_[static_cast<std::size_t>(m)]);
      const TKxData* data = variable->data;
      // A value that a change neither writes nor passes by (a mismatch) is
      // recorded as it was.
      const bool real = data && data->IsReal();
      if (!real && !TKxVcdParser::WritableLogic(variable)) order |= kOrderLogic;
      if (!real && !(data && data->IsLogic())) order |= kOrderReal;
      if (variable->flags & kVarCompound) order = kOrderLogic | kOrderReal;
    }
  }
  return true;
}

// One part and the run that reads it.
struct TKxVcdParts::TPart {
  std::unique_ptr<TKxVcdScanner> own_scanner;  // every part's but the first, which reads on with the parser's
  TKxVcdScanner* scanner = nullptr;
  std::unique_ptr<TKxDumpControl> control;  // runs apart
  std::unique_ptr<TKxVcdReplay> run;
  TKxVcdMessageLog log{TKxVcdScanner::kMaxReportedErrors};
  // The run has ended (or was not made, the part not being needed).
  std::atomic<bool> done{false};
  // The run ran out of memory, or its file could not be opened: the part
  // is read again, in place.
  bool failed = false;
  // How the scanner ended, kept when it goes (a scanner holds a block).
  int64_t lines = 0;  // line feeds before where the run ended
  bool cancelled = false;
  bool read_failed = false;
  bool stopped = false;
  bool at_end = false;  // read to the input's end, at end_offset
  bool cut = false;     // which was a last line cut short
  uint64_t end_offset = 0;
};

// What the joining needs of the part's scanner; the scanner goes unless the
// part is to be read on from where its run stopped.
void TKxVcdParts::Finish(TPart& part) {
  TKxVcdScanner& scanner = *part.scanner;
  part.lines = scanner.LinesTo(scanner.Cursor());
  part.cancelled = scanner.Cancelled();
  part.read_failed = scanner.InputFailed();
  part.stopped = scanner.Stopped();
  part.at_end = scanner.AtEndOfInput();
  part.cut = scanner.CutAtEnd();
  part.end_offset = scanner.OffsetOf(scanner.End());
  if (part.own_scanner && part.run && part.run->End() != TEnd::kInOrder) {
    part.own_scanner.reset();
    part.scanner = nullptr;
  }
}

std::vector<uint64_t> TKxVcdParts::Cut(const char* path, uint64_t from, uint64_t size, uint64_t part_bytes) {
  std::vector<uint64_t> starts{from};
  TWindowedFile file(path);
  if (!file.Open() || part_bytes == 0) return starts;
  for (uint64_t wanted = from + part_bytes; wanted < size;) {
    // A time mark that starts a line: a '#' behind a line feed.
    uint64_t start = TWindowedFile::kNone;
    for (uint64_t at = wanted; at < size && start == TWindowedFile::kNone;) {
      const uint64_t lf = file.FindLineFeed(at - 1);
      if (lf == TWindowedFile::kNone) break;
      if (file.At(lf + 1) == '#') start = lf + 1;
      at = lf + 2;
    }
    if (start == TWindowedFile::kNone || start >= size) break;
    starts.push_back(start);
    wanted = std::max(start + 1, wanted + part_bytes);
  }
  return starts;
}

TKxVcdParts::TKxVcdParts(TKxVcdParser& parser, std::vector<uint64_t> starts, int threads)
    : parser_(parser), starts_(std::move(starts)), threads_(std::max(threads, 1)) {
  const std::vector<uint64_t> blocks = parser_.scanner_.BlockStarts(parser_.path_.c_str(), starts_.back());
  for (uint64_t start : starts_) {
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), start);
    first_block_end_.push_back(*(after - 1) + parser_.scanner_.BlockBytes());
  }
  parts_.reserve(starts_.size());
  for (std::size_t k = 0; k < starts_.size(); ++k) parts_.push_back(std::make_unique<TPart>());
  passed_ = std::make_unique<std::atomic<bool>[]>(starts_.size());
}

TKxVcdParts::~TKxVcdParts() { StopWorkers(); }

uint64_t TKxVcdParts::PartEnd(std::size_t next) const {
  return next < starts_.size() ? starts_[next] : VcdLoadProgress().total_bytes.load(std::memory_order_relaxed);
}

void TKxVcdParts::Work() {
  for (;;) {
    const std::size_t k = next_part_.fetch_add(1);
    if (k >= parts_.size()) return;
    RunPart(k);
    parts_[k]->done.store(true, std::memory_order_release);
    parts_[k]->done.notify_all();
  }
}

void TKxVcdParts::RunPart(std::size_t k) {
  TPart& part = *parts_[k];
  if (passed_[k].load(std::memory_order_relaxed)) return;
  // Once a run apart has run out of memory, the parts not begun yet are
  // read in place, one after the other, as their turns come: the load
  // goes on with fewer threads rather than fail.
  if (k > 0 && short_of_memory_.load(std::memory_order_relaxed)) {
    part.failed = true;
    return;
  }
  try {
    if (k == 0) {
      part.scanner = &parser_.scanner_;
      part.scanner->SetLog(&part.log);
      part.run = std::make_unique<TKxVcdReplay>(parser_, *part.scanner, parser_.history_, false);
    } else {
      part.own_scanner = std::make_unique<TKxVcdScanner>(parser_.scanner_.BlockBytes());
      part.scanner = part.own_scanner.get();
      if (!part.scanner->OpenPart(parser_.path_.c_str(), starts_[k], first_block_end_[k])) {
        part.failed = true;
        return;
      }
      part.scanner->CountProgressUntil(k + 1 < starts_.size() ? starts_[k + 1] : UINT64_MAX);
      part.scanner->SetStop(&passed_[k]);
      part.scanner->SetLog(&part.log);
      part.control = std::make_unique<TKxDumpControl>();
      part.control->DeferFaults(true);
      part.control->LimitArena(static_cast<std::size_t>(VcdLoadOptions().part_map_limit));
      part.run = std::make_unique<TKxVcdReplay>(parser_, *part.scanner, part.control.get(), true);
    }
    part.run->SetLog(&part.log);
    part.run->WatchParts(&starts_, k + 1, passed_.get());
    // The first part's histories are the kernel's, which the later parts
    // join: each part's end is where its histories' open chunks stay.
    part.run->ExpectInput(starts_[k], PartEnd(k + 1));
    part.run->Run();
    // Until the part is joined its histories take nothing more: while the
    // other parts are read, the pages faulted in ahead of them go back,
    // and (Finish) the scanner's block.
    if (part.control) part.control->ReleaseAhead();
    Finish(part);
    // A run apart that could not record every change is read again, in
    // place; its memory goes back at once, for the runs still going.
    if (k > 0 && part.control->MemoryRanOut()) GiveUpApart(part);
  } catch (...) {
    // The first part's run wrote the kernel's histories: its failure is
    // the load's, as on one thread. Another part is read again.
    if (k == 0)
      failure_ = std::current_exception();
    else
      GiveUpApart(part);
  }
}

void TKxVcdParts::GiveUpApart(TPart& part) {
  part.failed = true;
  short_of_memory_.store(true, std::memory_order_relaxed);
  part.run.reset();
  part.control.reset();
  part.own_scanner.reset();
  part.scanner = nullptr;
}

void TKxVcdParts::WaitFor(std::size_t k) {
  std::atomic<bool>& done = parts_[k]->done;
  while (!done.load(std::memory_order_acquire)) done.wait(false, std::memory_order_acquire);
}

void TKxVcdParts::StopAfter(std::size_t k) {
  for (std::size_t j = k + 1; j < parts_.size(); ++j) passed_[j].store(true, std::memory_order_relaxed);
}

void TKxVcdParts::StopWorkers() {
  if (!parts_.empty()) StopAfter(0);
  for (pthread_t worker : workers_) pthread_join(worker, nullptr);
  workers_.clear();
}

bool TKxVcdParts::CancelRequested() const { return VcdLoadProgress().cancel.load(std::memory_order_relaxed); }

void TKxVcdParts::Emit(const TKxVcdMessageLog& log, int64_t line_base) {
  TKxVcdScanner& scanner = parser_.scanner_;
  std::string text;
  for (const TKxVcdLogEntry& entry : log.Entries()) {
    switch (entry.kind) {
      case TKxVcdLogEntry::TKind::kText:
        text.assign(log.TextOf(entry));
        KxOutput().Write(text.c_str());
        break;
      case TKxVcdLogEntry::TKind::kError:
      case TKxVcdLogEntry::TKind::kMoreErrors:
        scanner.WriteLogged(log, entry, line_base);
        break;
      case TKxVcdLogEntry::TKind::kMemberOnce: {
        // The members' flags are written once the runs are over: the runs
        // apart read the flags beside them.
        const TKxVcdParser::Member& member = parser_.members_[static_cast<std::size_t>(entry.number)];
        if (parser_.warned_members_.count(static_cast<int32_t>(entry.number)) ||
            !warned_.insert(static_cast<int32_t>(entry.number)).second)
          break;
        print_message(entry.format, parser_.VariableOf(member)->GetString(entry.name));
        scanner.CountWarning();
        break;
      }
      case TKxVcdLogEntry::TKind::kTimeBack:
        WarnTimeBack(static_cast<uint64_t>(entry.number), entry.to);
        break;
      case TKxVcdLogEntry::TKind::kFraction:
        if (parser_.fraction_warned_) break;
        parser_.fraction_warned_ = true;
        print_message(TKxVcdReplay::kFractionWarning);
        scanner.CountWarning();
        break;
      case TKxVcdLogEntry::TKind::kEventInDump:
        print_message(TKxVcdReplay::kEventInDumpWarning, entry.variable->GetString(kVarName));
        break;
    }
  }
  scanner.AddCounts(log.Errors(), log.Warnings());
}

void TKxVcdParts::WarnTimeBack(uint64_t from, uint64_t to) {
  if (parser_.time_backwards_warned_) return;
  parser_.time_backwards_warned_ = true;
  print_message(TKxVcdReplay::kTimeBackWarning, static_cast<unsigned long long>(from),
                static_cast<unsigned long long>(to));
  parser_.scanner_.CountWarning();
}

// A run that began at its part's start did not know the time before it:
// its first mark is compared here, before anything it says.
void TKxVcdParts::CheckFirstMark(const TKxVcdReplay& run) {
  uint64_t first = 0;
  if (run.FirstMark(first) && first < now_) WarnTimeBack(now_, first);
}

void TKxVcdParts::JoinApart(TPart& part) {
  const TKxVcdReplay& run = *part.run;
  std::vector<TKxDumpBuffer*> into;
  into.reserve(run.OwnKeys().size());
  for (int64_t key : run.OwnKeys()) into.push_back(KernelHistory(key));
  // A failure is reported by the join; the part's records are then lost,
  // and the load with them.
  const uint64_t base = parser_.history_->JoinFrom(*part.control, into);
  if (base != TKxDumpMarks::kNoMark)
    for (int slot : run.LightSlots()) JoinLight(slot, run.OwnRefOf(slot), base);
  events_set_.insert(run.EventsSet().begin(), run.EventsSet().end());
  value_changes_ += run.ValueChanges();
  part.control.reset();
}

// The kernel's history object of what a run apart's history is of: a
// fast slot's (a light one becomes an object) or a member's.
TKxDumpBuffer* TKxVcdParts::KernelHistory(int64_t key) {
  if (key >= 0) {
    parser_.SettleLight(static_cast<std::size_t>(key));
    return parser_.fast_[static_cast<std::size_t>(key)].history.Buffer();
  }
  return parser_.members_[static_cast<std::size_t>(-1 - key)].History();
}

// A part's light history of a slot after the kernel's: light still while
// the records fit one, as the load on one thread keeps it.
void TKxVcdParts::JoinLight(int slot, TKxDumpRef own, uint64_t base) {
  if (!own.IsLight()) return;  // it became a history object, joined with those
  const TKxDumpLight records = own.Light();
  if (records.Count() == 0) return;
  TKxDumpRef& kernel = parser_.fast_[static_cast<std::size_t>(slot)].history;
  if (kernel.IsLight()) {
    TKxDumpLight joined = kernel.Light();
    bool fits = true;
    for (unsigned i = 0; i < records.Count() && fits; ++i)
      fits = joined.Add(records.Mark(i) + base, records.Value(i));
    if (fits) {
      kernel = TKxDumpRef::Of(joined);
      return;
    }
    parser_.SettleLight(static_cast<std::size_t>(slot));
  }
  TKxDumpBuffer* history = kernel.Buffer();
  if (!history) return;
  for (unsigned i = 0; i < records.Count(); ++i)
    parser_.history_->AppendBitMarkedTo(*history, records.Value(i), records.Mark(i) + base);
}

void TKxVcdParts::ReadInPlace(TPart& part, std::size_t k, bool from_start, int64_t line_base) {
  // What the change may need: every value as the parts before left it.
  parser_.SyncOtherValues(events_set_);
  uint64_t now = 0;
  int dump_mode = kDumpModeNone;
  bool pending = false;
  std::size_t watch = k + 1;
  bool opened = true;
  if (from_start) {
    part.own_scanner = std::make_unique<TKxVcdScanner>(parser_.scanner_.BlockBytes());
    part.scanner = part.own_scanner.get();
    opened = part.scanner->OpenPart(parser_.path_.c_str(), starts_[k], first_block_end_[k]);
  } else {
    now = part.run->Now();
    dump_mode = part.run->DumpMode();
    pending = part.run->PendingToken();
    watch = part.run->EndPart();
  }
  part.log.Clear();
  part.scanner->SetLog(&part.log);
  part.scanner->SetStop(nullptr);
  auto run = std::make_unique<TKxVcdReplay>(parser_, *part.scanner, parser_.history_, false);
  run->SetLog(&part.log);
  run->WatchParts(&starts_, watch, passed_.get());
  run->ExpectInput(starts_[0], PartEnd(watch));
  run->ContinueFrom(now, dump_mode);
  if (opened) {
    run->Run(pending);
  } else {
    // The file went away under the load.
    part.log.Text("VCD Parser: file read error\n");
    part.log.CountError();
    read_failed_ = true;
  }
  part.run = std::move(run);
  Finish(part);
  if (from_start) CheckFirstMark(*part.run);
  Emit(part.log, line_base);
  value_changes_ += part.run->ValueChanges();
}

int TKxVcdParts::Load() {
  // The first part's run reads on with the parser's scanner, whose count of
  // the progress then stops at the second part.
  parser_.scanner_.CountProgressUntil(starts_[1]);
  StartWorkers();
  const bool cancelled = !JoinParts();
  StopWorkers();
  if (failure_) std::rethrow_exception(failure_);
  if (cancelled) return kLoadCancelled;
  return EndLoad();
}

void TKxVcdParts::StartWorkers() {
  LimitMallocArenas();
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(threads_), parts_.size());
  // A run needs little stack: the system's default (8 MB a thread) was
  // most of the address space a load on many threads reserved.
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    Work();
    return;
  }
  pthread_attr_setstacksize(&attributes, kWorkerStackBytes);
  try {
    workers_.reserve(count);
    while (workers_.size() < count) {
      pthread_t worker;
      if (pthread_create(&worker, &attributes, WorkOn, this) != 0) break;
      workers_.push_back(worker);
    }
  } catch (const std::bad_alloc&) {
    // The reserve failed: no thread was made.
  }
  pthread_attr_destroy(&attributes);
  // Fewer threads than wanted; with none, this one reads every part first.
  if (workers_.empty()) Work();
}

void* TKxVcdParts::WorkOn(void* parts) {
  static_cast<TKxVcdParts*>(parts)->Work();
  return nullptr;
}

bool TKxVcdParts::JoinParts() {
  int64_t line_base = 0;  // lines before the part's start
  for (std::size_t k = 0;;) {
    WaitFor(k);
    TPart& part = *parts_[k];
    if (failure_) return true;
    if (k == 0) parser_.scanner_.SetLog(nullptr);
    if (CancelRequested() && !part.cancelled) {
      // The cancel came after this part was read: it is said here.
      KxOutput().Write("VCD Parser: loading cancelled\n");
      return false;
    }
    JoinPart(part, k, line_base);
    const TKxVcdReplay& last = *part.run;
    end_ = last.End();
    now_ = last.Now();
    dump_mode_ = last.DumpMode();
    if (part.cancelled) return false;
    if (part.read_failed) read_failed_ = true;
    if (end_ != TEnd::kPart || parser_.MemoryRanOut()) {
      parser_.input_end_ = {part.at_end, end_ == TEnd::kBroken || (part.read_failed && !part.cut), part.end_offset,
                            line_base + part.lines};
      return true;
    }
    line_base += part.lines;
    k = last.EndPart();
    part.run.reset();
  }
}

void TKxVcdParts::JoinPart(TPart& part, std::size_t k, int64_t line_base) {
  // A part whose run did not end by itself (stopped by a run that went
  // astray from a start inside a section, or out of memory) is read again.
  if (part.failed || !part.run || part.stopped) {
    part.run.reset();
    part.control.reset();
    ReadInPlace(part, k, true, line_base);
    return;
  }
  if (k > 0) CheckFirstMark(*part.run);
  Emit(part.log, line_base);
  if (k > 0)
    JoinApart(part);
  else
    value_changes_ += part.run->ValueChanges();
  if (part.run->End() == TEnd::kInOrder) ReadInPlace(part, k, false, line_base);
}

int TKxVcdParts::EndLoad() {
  TKxVcdParser& parser = parser_;
  parser.now_ = now_;
  parser.dump_mode_ = dump_mode_;
  parser.value_changes_ = value_changes_;
  if (gKxSim) gKxSim->SetNow(now_);
  VarPool().ReleaseNodes();
  parser.warned_members_.insert(warned_.begin(), warned_.end());
  parser.SyncOtherValues(events_set_);
  parts_.clear();
  if (parser.MemoryRanOut()) return kLoadOutOfMemory;
  const int result = end_ == TEnd::kBroken || read_failed_ ? kLoadBrokenOff : 0;
  if (result == 0) {
    TKxLoadProgress& progress = VcdLoadProgress();
    progress.bytes_read.store(progress.total_bytes.load(std::memory_order_relaxed),
                              std::memory_order_relaxed);
  }
  return result;
}

}  // namespace Kelvox
