// TKxNameArena: copies of names kept in pages, for the tables of a dump
// that has a million of them (its variables' and its scopes' names): no
// allocation and no header per name, each name costing its bytes and its
// terminating 0. Names stay where they are until Clear.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace Kelvox {

class TKxNameArena {
 public:
  TKxNameArena() = default;
  TKxNameArena(const TKxNameArena&) = delete;
  TKxNameArena& operator=(const TKxNameArena&) = delete;

  // A copy of text with its terminating 0, at an address that is a
  // multiple of align (1 or 2); throws std::bad_alloc when memory ran out.
  char* Keep(std::string_view text, std::size_t align = 1);
  // Gives back the name kept last, which nothing shows any more (a
  // variable that shows an earlier one's instead); any other stays.
  void GiveBack(const char* kept);
  // Gives every name's memory back.
  void Clear();
  std::size_t Bytes() const;

 private:
  static constexpr std::size_t kPageBytes = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> pages_;
  std::size_t used_ = kPageBytes;
  char* last_ = nullptr;        // the name kept last in a page
  std::size_t last_from_ = 0;   // where used_ was before it
  std::vector<std::unique_ptr<char[]>> long_names_;  // names longer than a quarter page
  std::size_t long_bytes_ = 0;
};

}  // namespace Kelvox
