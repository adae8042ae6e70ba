// TKxScopeIndex: a dump's scopes by parent, kind and name, so that a scope
// opened again finds its module without comparing every sibling. The
// modules themselves are the entries (an open-addressing table of
// pointers, compared by the module's own parent, kind and name): a dump of
// a million scopes costs a few bytes a scope here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Kelvox {

class TKxModule;

class TKxScopeIndex {
 public:
  // The module below parent of the scope kind (its kind flags, and the
  // kind word of IEEE 1800 kinds) and name; null when there is none.
  TKxModule* Find(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                  std::string_view name) const;
  // Adds a module whose parent, kind and name (its path) are set, and that
  // Find does not find yet.
  void Insert(TKxModule* module);
  void Clear();
  std::size_t Size() const { return size_; }
  std::size_t Bytes() const { return slots_.capacity() * sizeof(TKxModule*); }

 private:
  static uint64_t Hash(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                       std::string_view name);
  static bool Is(const TKxModule* module, const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                 std::string_view name);
  void Grow();

  std::vector<TKxModule*> slots_;  // capacity a power of two, at most three quarters full
  std::size_t size_ = 0;
};

}  // namespace Kelvox
