// TKxScopeIndex: the scopes of a dump, made in blocks and found again by
// parent, kind and name, so that a scope opened again finds its module
// without comparing every sibling. A dump of a million scopes makes a
// million modules: here one costs its object and a word of the table, with
// neither an allocation of its own nor a look into the module while the
// table grows or a lookup passes it by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "kernel/memory/kx_big_array.h"
#include "kernel/memory/kx_block_pool.h"
#include "kernel/memory/kx_name_arena.h"

namespace Kelvox {

class TKxModule;
class TKxScopeModule;

class TKxScopeIndex {
 public:
  TKxScopeIndex();
  ~TKxScopeIndex();
  TKxScopeIndex(const TKxScopeIndex&) = delete;
  TKxScopeIndex& operator=(const TKxScopeIndex&) = delete;

  // Where a scope is, or would go: Find's answer, which File takes.
  struct TPlace {
    TKxModule* module = nullptr;  // the scope, when there is one
    uint32_t hash = 0;
    std::size_t slot = 0;     // the empty slot a new one would take
    std::size_t filed = 0;    // Size () then: a table grown since has other slots
  };
  // The module below parent of the scope kind (its kind flags, and the
  // kind word of IEEE 1800 kinds) and name, in place.module; null when
  // there is none, and then the place a new one takes.
  TPlace Find(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text, std::string_view name);
  // Fetches the part of the table that Find will look at for a scope
  // that is about to come, so that the lookup does not wait for memory.
  void Prefetch(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                std::string_view name) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Home(Hash(parent, kind_flags, kind_text, name))]);
  }
  // A new scope named name, made by the module's named constructor (it
  // joins the tree below the module under construction and becomes it).
  TKxModule* Make(const char* name);
  // Files the module Make made last at the place Find gave for its parent,
  // kind and name, which it has been given since.
  void File(TKxModule* module, const TPlace& place);
  // Gives the table back once a dump's definitions are over, keeping the
  // scopes, so that a dump of a million scopes does not hold the table
  // while it reads its changes; the next Find makes it again.
  void ForgetPlaces();
  // Destroys every scope it made and gives the memory back.
  void Clear();
  std::size_t Size() const { return size_; }
  // Whether module is one of the scopes it made.
  bool Holds(const TKxModule* module) const;
  // Bytes of the table, of the blocks the scopes take, and of their names.
  std::size_t Bytes() const { return slots_.Bytes(); }
  std::size_t ScopeBytes() const;
  std::size_t NameBytes() const { return names_.Bytes(); }

 private:
  static uint32_t Hash(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                       std::string_view name);
  static bool Is(const TKxModule* module, const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                 std::string_view name);
  std::size_t Home(uint32_t hash) const {
    return static_cast<std::size_t>((static_cast<uint64_t>(hash) * slots_.size()) >> 32);
  }
  std::size_t Next(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }
  void Put(uint64_t slot);
  void Grow();
  // The table again, of every scope made, after ForgetPlaces.
  void Remake();

  // Held by address: the scope module is not complete here.
  std::unique_ptr<TKxBlockPool<TKxScopeModule>> scopes_;
  // The scopes' names, which they show: kept at even addresses.
  TKxNameArena names_;
  // A slot: the hash in the high half, the scope's number in the pool plus
  // one in the low half (0: empty). At most three quarters full.
  TKxBigArray<uint64_t> slots_;
  std::size_t size_ = 0;
  bool forgotten_ = false;  // ForgetPlaces gave the table back
};

}  // namespace Kelvox
