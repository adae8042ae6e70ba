/*
 * Searches an index of names on several threads and delivers matching positions in index order.
 * Start prepares the matcher, joins the old threads, resets the shared state and launches workers.
 * Each Run claims slices through an atomic counter, scans them without the lock and stores the
 * result under the mutex, where HandOver appends the unbroken run of finished slices to found_. An
 * owner that sees Finished first and then calls Take misses nothing of a completed search.
 */
#include "viewer/model/kx_signal_search.h"

#include <algorithm>
#include <cctype>

#include "viewer/model/kx_signal_list.h"

namespace Kelvox {

namespace {

// Names are handed over in slices of this many: the thread looks at its
// stop request this often, the window gets the first matches at once.
constexpr std::size_t kSlice = 4096;
constexpr std::size_t kSearchThreads = 8;

// std::tolower is undefined for negative values other than EOF, so the char goes through unsigned
// char first.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// `lower` must be non-empty and already in lower case: front() is read unchecked, and Matches
// turns empty patterns away before calling.
bool ContainsLower(std::string_view name, const std::string& lower) {
  if (lower.size() > name.size()) return false;
  const char first = lower.front();
  for (std::size_t i = 0; i + lower.size() <= name.size(); ++i) {
    if (Lower(name[i]) != first) continue;
    std::size_t k = 1;
    while (k < lower.size() && Lower(name[i + k]) == lower[k]) ++k;
    if (k == lower.size()) return true;
  }
  return false;
}

}  // namespace

bool TKxSignalMatcher::Set(TKxSignalSearchMode mode, const std::string& pattern, std::string& error) {
  mode_ = mode;
  regex_.reset();
  pattern_ = pattern;
  if (mode == TKxSignalSearchMode::kContains) {
    std::transform(pattern_.begin(), pattern_.end(), pattern_.begin(), Lower);
  } else if (mode == TKxSignalSearchMode::kRegex && !pattern.empty()) {
    try {
      // If this throws, regex_ stays empty and a later Matches in this mode returns false.
      regex_.emplace(pattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
    } catch (const std::regex_error& e) {
      error = std::string("Not a regular expression: ") + e.what();
      return false;
    }
  }
  return true;
}

bool TKxSignalMatcher::Matches(std::string_view name) const {
  if (pattern_.empty()) return false;
  switch (mode_) {
    case TKxSignalSearchMode::kContains: return ContainsLower(name, pattern_);
    case TKxSignalSearchMode::kWildcard: return NameFilterMatches(pattern_, name);
    case TKxSignalSearchMode::kRegex: return regex_ && std::regex_search(name.begin(), name.end(), *regex_);
  }
  return false;
}

bool TKxSignalSearch::Start(std::shared_ptr<const TKxSignalIndex> index, TKxSignalSearchMode mode,
                            const std::string& pattern, std::string& error) {
  auto matcher = std::make_shared<TKxSignalMatcher>();
  // Checked before Stop, so a pattern that fails to parse leaves the running search and its
  // matches untouched.
  if (!matcher->Set(mode, pattern, error)) return false;
  Stop();
  index_ = std::move(index);
  // Rounded up so that a partial last slice counts: 10000 names give 14095 / 4096 = 3 slices.
  const std::size_t slices = index_ ? (index_->Count() + kSlice - 1) / kSlice : 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    found_.clear();
    slices_.assign(slices, {});
    done_.assign(slices, false);
    handed_ = 0;
    kept_ = 0;
  }
  next_slice_ = 0;
  matched_ = 0;
  stop_ = false;
  truncated_ = false;
  if (slices == 0 || pattern.empty()) {
    finished_ = true;
    return true;
  }
  finished_ = false;
  // A few threads: the machine is the user's, and a few already make the
  // search of a million names quick.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int count = static_cast<int>(std::min<std::size_t>({cores, kSearchThreads, slices}));
  // Set before the first thread starts: counted up thread by thread, it could fall to zero early
  // and report the search finished.
  running_ = count;
  for (int t = 0; t < count; ++t) threads_.emplace_back([this, matcher] { Run(*matcher); });
  return true;
}

void TKxSignalSearch::Stop() {
  stop_ = true;
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  finished_ = true;
}

std::vector<std::size_t> TKxSignalSearch::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::size_t> taken;
  taken.swap(found_);
  return taken;
}

void TKxSignalSearch::HandOver() {
  // Stops at the first slice not yet done: with slices 0 and 2 done, 0 moves and 2 waits for 1.
  // With 99000 kept, a slice of 1500 is cut to 1000.
  while (handed_ < slices_.size() && done_[handed_] && kept_ < kSignalSearchLimit) {
    std::vector<std::size_t>& slice = slices_[handed_];
    const std::size_t room = kSignalSearchLimit - kept_;
    if (slice.size() > room) {
      slice.resize(room);
      truncated_ = true;
    }
    found_.insert(found_.end(), slice.begin(), slice.end());
    kept_ += slice.size();
    std::vector<std::size_t>().swap(slice);
    ++handed_;
  }
  if (kept_ >= kSignalSearchLimit && handed_ < slices_.size()) {
    truncated_ = true;
    stop_ = true;
  }
}

void TKxSignalSearch::Run(const TKxSignalMatcher& matcher) {
  const TKxSignalIndex& index = *index_;
  std::vector<std::size_t> slice;
  while (!stop_.load()) {
    const std::size_t k = next_slice_.fetch_add(1);
    const std::size_t start = k * kSlice;
    if (start >= index.Count()) break;
    // Past the limit in slices before this one: nothing more is wanted.
    if (matched_.load() >= kSignalSearchLimit) break;
    slice.clear();
    const std::size_t end = std::min(index.Count(), start + kSlice);
    for (std::size_t i = start; i < end; ++i) {
      if (matcher.Matches(index.Name(i))) slice.push_back(i);
    }
    matched_ += slice.size();
    std::lock_guard<std::mutex> lock(mutex_);
    slices_[k] = slice;
    // vector<bool> packs neighbouring flags together, so even flags of different slices need the
    // mutex.
    done_[k] = true;
    HandOver();
  }
  if (--running_ == 0) finished_ = true;
}

}  // namespace Kelvox
