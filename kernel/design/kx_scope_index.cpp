/*
 * Finds scope modules by parent, kind and name through an open-addressed hash table with linear
 * probing. A caller asks Find first; on a miss it calls Make, gives the module its parent and
 * kind, and passes Find's place to File. The table can be dropped and built again from the pool,
 * which owns the modules.
 */
#include "kernel/design/kx_scope_index.h"

#include <algorithm>

#include "kernel/design/kx_module.h"

namespace Kelvox {

namespace {

// The bits of a module's flags that hold its scope kind.
constexpr uint32_t kScopeKindBits = 0xFFF00000u;

uint32_t HashOf(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
// Valid for filled slots only, since 0 marks an empty one: a low half of 3 means scope number 2.
std::size_t NumberOf(uint64_t slot) { return static_cast<std::size_t>(static_cast<uint32_t>(slot)) - 1; }

}  // namespace

TKxScopeIndex::TKxScopeIndex() : scopes_(std::make_unique<TKxBlockPool<TKxScopeModule>>()) {}

TKxScopeIndex::~TKxScopeIndex() { Clear(); }

uint32_t TKxScopeIndex::Hash(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                             std::string_view name) {
  // FNV-1a over the name and the kind word, mixed with the parent and the
  // kind flags.
  uint64_t h = 0xCBF29CE484222325ull ^ reinterpret_cast<uintptr_t>(parent) ^ (uint64_t{kind_flags} << 32);
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  // Separates the two texts, so that "ab" with "c" and "a" with "bc" are hashed as different
  // input.
  h = (h ^ 0xFF) * 0x100000001B3ull;
  for (char c : kind_text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  // Spreads the bits upwards, because the upper half is returned and Home picks a slot by the high
  // bits of that.
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<uint32_t>(h >> 32);
}

bool TKxScopeIndex::Is(const TKxModule* module, const TKxModule* parent, uint32_t kind_flags,
                       std::string_view kind_text, std::string_view name) {
  return module->parent == parent && (module->flags & kScopeKindBits) == kind_flags && module->path == name &&
         module->KindText() == kind_text;
}

TKxModule* TKxScopeIndex::Make(const char* name) {
  return scopes_->Make(names_.Keep(name ? name : "", 2));
}

TKxScopeIndex::TPlace TKxScopeIndex::Find(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                                          std::string_view name) {
  // Must come before the table is read, or every scope made earlier would seem absent.
  if (forgotten_) Remake();
  TPlace place;
  place.hash = Hash(parent, kind_flags, kind_text, name);
  place.filed = size_;
  if (slots_.empty()) return place;
  std::size_t i = Home(place.hash);
  for (; slots_[i]; i = Next(i)) {
    // Most passed slots are rejected here without touching their module. The loop ends because the
    // table always keeps empty slots.
    if (HashOf(slots_[i]) != place.hash) continue;
    TKxModule* module = scopes_->At(NumberOf(slots_[i]));
    if (Is(module, parent, kind_flags, kind_text, name)) {
      place.module = module;
      return place;
    }
  }
  place.slot = i;
  return place;
}

void TKxScopeIndex::Remake() {
  forgotten_ = false;
  const std::size_t made = std::min<std::size_t>(scopes_->Size(), UINT32_MAX - 1);
  if (made == 0) return;
  // Leaves the table below three quarters full: 300 scopes get 464 slots, where the limit is 348.
  TKxBigArray<uint64_t> table(made + made / 3 + 64);
  table.Swap(slots_);
  for (std::size_t i = 0; i < made; ++i) {
    const TKxModule* m = scopes_->At(i);
    Put(uint64_t{Hash(m->parent, m->flags & kScopeKindBits, m->KindText(), m->path)} << 32 | (i + 1));
  }
}

// Does not look for duplicates, and needs at least one empty slot to stop.
void TKxScopeIndex::Put(uint64_t slot) {
  std::size_t i = Home(HashOf(slot));
  while (slots_[i]) i = Next(i);
  slots_[i] = slot;
  ++size_;
}

void TKxScopeIndex::Grow() {
  TKxBigArray<uint64_t> old(slots_.empty() ? 64 : slots_.size() + slots_.size() / 2);
  old.Swap(slots_);
  // Home depends on the table size, so every slot is placed anew, and Put counts them again from
  // 0.
  size_ = 0;
  for (uint64_t slot : old)
    if (slot) Put(slot);
}

void TKxScopeIndex::File(TKxModule* module, const TPlace& place) {
  const std::size_t made = scopes_->Size();
  // Numbers fit the low half of a slot, and only the last scope made is
  // filed: any other is found by the tree's own walk.
  if (made == 0 || made > UINT32_MAX - 1 || scopes_->At(made - 1) != module) return;
  const uint64_t slot = uint64_t{place.hash} << 32 | made;
  // With 64 slots the 48th scope still fits and the 49th makes the table grow to 96. An empty
  // table also ends up here. Growing makes place.slot stale, hence the plain Put.
  if (4 * (size_ + 1) > 3 * slots_.size()) {
    Grow();
    Put(slot);
    return;
  }
  // The empty slot the lookup ended at, unless scopes were filed since.
  if (place.filed == size_ && place.slot < slots_.size() && !slots_[place.slot]) {
    slots_[place.slot] = slot;
    ++size_;
    return;
  }
  Put(slot);
}

void TKxScopeIndex::ForgetPlaces() {
  slots_.Release();
  size_ = 0;
  // Tells the next Find to rebuild; until then Size gives 0 although the scopes still exist.
  forgotten_ = true;
}

void TKxScopeIndex::Clear() {
  slots_.Release();
  size_ = 0;
  forgotten_ = false;
  // Scopes go before the names they show.
  scopes_->Clear();
  names_.Clear();
}

bool TKxScopeIndex::Holds(const TKxModule* module) const { return scopes_->Holds(module); }

std::size_t TKxScopeIndex::ScopeBytes() const { return scopes_->Bytes(); }

}  // namespace Kelvox
