// TKxVcdParts: a dump's value section read in parts at once. The section
// is cut at time marks that start a line; each part is read by a run of
// its own on one of the load's threads (the first part's run in place, the
// others apart: kx_vcd_replay.h), while the loading thread joins the parts
// in their order as they are done: their messages, counts, times and
// histories, whose chunk lists are spliced.
//
// A part's start that the run before does not come to between two changes
// outside every section (a cut inside $comment or $dumpvars, say) makes
// that run read on through the part; a change that needs the values the
// parts before left (a parameter's, a bit for a real) makes the rest of
// its part be read in place once those are joined. The result is what one
// run over the whole section makes: the same records, values, times,
// counts and messages. A cancel stops every run; the parser then leaves no
// design.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <unordered_set>
#include <vector>

#include "kernel/vcd/kx_vcd_replay.h"

namespace Kelvox {

class TKxVcdParser;

class TKxVcdParts {
 public:
  // starts: the parts' starts (Cut); threads: at most this many runs at once.
  TKxVcdParts(TKxVcdParser& parser, std::vector<uint64_t> starts, int threads);
  ~TKxVcdParts();
  TKxVcdParts(const TKxVcdParts&) = delete;
  TKxVcdParts& operator=(const TKxVcdParts&) = delete;

  // Reads the section: ReadValueChanges's result, or kLoadCancelled.
  int Load();

  // Where the parts of the value section [from, size) of the file start,
  // one about every part_bytes: at the first time mark at a line's start
  // from there on. The first part starts at from.
  static std::vector<uint64_t> Cut(const char* path, uint64_t from, uint64_t size, uint64_t part_bytes);

 private:
  struct TPart;
  using TEnd = TKxVcdReplay::TEnd;

  // Where a run that ends at the start of part `next` ends: there, or at
  // the file's end.
  uint64_t PartEnd(std::size_t next) const;
  void StartWorkers();
  // Joins the parts in order up to the one where the section ends; false
  // when the load was cancelled.
  bool JoinParts();
  void JoinPart(TPart& part, std::size_t k, int64_t line_base);
  // What the load leaves once the parts are joined: ReadValueChanges's
  // result.
  int EndLoad();
  void Work();
  static void* WorkOn(void* parts);
  void RunPart(std::size_t k);
  void Finish(TPart& part);
  // A run apart that ran out of memory: the part is read in place, and no
  // run apart begins after it.
  void GiveUpApart(TPart& part);
  void WaitFor(std::size_t k);
  // Stops the runs of the parts after k.
  void StopAfter(std::size_t k);
  void StopWorkers();
  // Writes a run's messages, its lines counted on from line_base, and adds
  // its counts.
  void Emit(const TKxVcdMessageLog& log, int64_t line_base);
  // Joins a finished run apart: its histories, changes and events set.
  void JoinApart(TPart& part);
  TKxDumpBuffer* KernelHistory(int64_t key);
  void JoinLight(int slot, TKxDumpRef own, uint64_t base);
  // The warning of time going back, when the load has not given it.
  void WarnTimeBack(uint64_t from, uint64_t to);
  void CheckFirstMark(const TKxVcdReplay& run);
  // Reads the rest of part k in place from where its run stopped (or from
  // its start, when the run failed); the run that does it ends up in part.
  void ReadInPlace(TPart& part, std::size_t k, bool from_start, int64_t line_base);
  bool CancelRequested() const;

  TKxVcdParser& parser_;
  std::vector<uint64_t> starts_;
  // Where part k's first block ends, as for a scanner that reads the file
  // from its start.
  std::vector<uint64_t> first_block_end_;
  std::vector<std::unique_ptr<TPart>> parts_;
  // passed_[k]: part k is read by another run, or not needed; its run stops.
  std::unique_ptr<std::atomic<bool>[]> passed_;
  std::atomic<std::size_t> next_part_{0};
  std::atomic<bool> short_of_memory_{false};
  std::vector<pthread_t> workers_;
  int threads_;
  std::unordered_set<int32_t> events_set_;
  std::unordered_set<int32_t> warned_;  // members warned about
  std::exception_ptr failure_;
  uint64_t value_changes_ = 0;
  uint64_t now_ = 0;  // where the parts joined so far left the time
  int dump_mode_ = kDumpModeNone;
  TEnd end_ = TEnd::kNone;
  bool read_failed_ = false;
};

}  // namespace Kelvox
