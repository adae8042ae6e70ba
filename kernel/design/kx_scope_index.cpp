#include "kernel/design/kx_scope_index.h"

#include "kernel/design/kx_module.h"

namespace Kelvox {

namespace {

// The bits of a module's flags that hold its scope kind.
constexpr uint32_t kScopeKindBits = 0xFFF00000u;

}  // namespace

uint64_t TKxScopeIndex::Hash(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                             std::string_view name) {
  // FNV-1a over the name and the kind word, mixed with the parent and the
  // kind flags.
  uint64_t h = 0xCBF29CE484222325ull ^ reinterpret_cast<uintptr_t>(parent) ^ (uint64_t{kind_flags} << 32);
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  h = (h ^ 0xFF) * 0x100000001B3ull;
  for (char c : kind_text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

bool TKxScopeIndex::Is(const TKxModule* module, const TKxModule* parent, uint32_t kind_flags,
                       std::string_view kind_text, std::string_view name) {
  return module->parent == parent && (module->flags & kScopeKindBits) == kind_flags && module->path == name &&
         module->kind_text == kind_text;
}

TKxModule* TKxScopeIndex::Find(const TKxModule* parent, uint32_t kind_flags, std::string_view kind_text,
                               std::string_view name) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Hash(parent, kind_flags, kind_text, name) & mask; slots_[i]; i = (i + 1) & mask) {
    if (Is(slots_[i], parent, kind_flags, kind_text, name)) return slots_[i];
  }
  return nullptr;
}

void TKxScopeIndex::Grow() {
  std::vector<TKxModule*> old(slots_.empty() ? 64 : 2 * slots_.size(), nullptr);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (TKxModule* module : old) {
    if (!module) continue;
    std::size_t i = Hash(module->parent, module->flags & kScopeKindBits, module->kind_text, module->path) & mask;
    while (slots_[i]) i = (i + 1) & mask;
    slots_[i] = module;
  }
}

void TKxScopeIndex::Insert(TKxModule* module) {
  if (4 * (size_ + 1) > 3 * slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = Hash(module->parent, module->flags & kScopeKindBits, module->kind_text, module->path) & mask;
  while (slots_[i]) i = (i + 1) & mask;
  slots_[i] = module;
  ++size_;
}

void TKxScopeIndex::Clear() {
  std::vector<TKxModule*>().swap(slots_);
  size_ = 0;
}

}  // namespace Kelvox
