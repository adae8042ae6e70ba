// Finding signals anywhere in the design: a part of the full name (case
// ignored), a wildcard pattern of the whole name ("*cpu*.pc", "?" for one
// character) or a regular expression, over the design's signal index.
// The search runs on threads of its own, each taking the next slice of the
// index, and hands over its matches in the index's order as the slices
// before them are done, so that the first ones show while it goes on and
// the window never waits for it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "viewer/model/kx_signal_index.h"

namespace Kelvox {

enum class TKxSignalSearchMode { kContains, kWildcard, kRegex };

class TKxSignalMatcher {
 public:
  // False, with the reason, for a regular expression that does not parse.
  bool Set(TKxSignalSearchMode mode, const std::string& pattern, std::string& error);
  bool Matches(std::string_view name) const;

 private:
  TKxSignalSearchMode mode_ = TKxSignalSearchMode::kContains;
  std::string pattern_;  // lower case for a part of the name
  std::optional<std::regex> regex_;
};

// At most this many matches are kept: more say nothing new to a person.
inline constexpr std::size_t kSignalSearchLimit = 100000;

class TKxSignalSearch {
 public:
  TKxSignalSearch() = default;
  ~TKxSignalSearch() { Stop(); }
  TKxSignalSearch(const TKxSignalSearch&) = delete;
  TKxSignalSearch& operator=(const TKxSignalSearch&) = delete;

  // Stops a search that runs and starts one; false (nothing started) for a
  // pattern that does not parse. An empty pattern finds nothing.
  bool Start(std::shared_ptr<const TKxSignalIndex> index, TKxSignalSearchMode mode, const std::string& pattern,
             std::string& error);
  // Stops the search and waits for its threads.
  void Stop();
  // The positions (in the index) of the matches found since the last call,
  // in index order.
  std::vector<std::size_t> Take();
  bool Finished() const { return finished_.load(); }
  // The search stopped at the limit.
  bool Truncated() const { return truncated_.load(); }

 private:
  void Run(const TKxSignalMatcher& matcher);
  // Hands the slices done in a row over to found_ (the mutex held).
  void HandOver();

  std::shared_ptr<const TKxSignalIndex> index_;
  std::vector<std::thread> threads_;
  std::atomic<std::size_t> next_slice_{0};
  std::atomic<std::size_t> matched_{0};
  std::atomic<int> running_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{true};
  std::atomic<bool> truncated_{false};
  std::mutex mutex_;
  // Each slice's matches once it is done; the first slice not yet handed.
  std::vector<std::vector<std::size_t>> slices_;
  std::vector<bool> done_;
  std::size_t handed_ = 0;
  std::size_t kept_ = 0;
  std::vector<std::size_t> found_;
};

}  // namespace Kelvox
