// TKxVcdDeclared: the variables a VCD reader declares, with their values
// and names, made in blocks. A dump of a million signals would otherwise
// cost three allocations a signal and their headers; here a variable costs
// its object, its value and its name's bytes. The reader owns them until
// its next reset: a variable neither owns the value nor the name it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/memory/kx_block_pool.h"
#include "kernel/memory/kx_name_arena.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

class TKxVcdDeclared {
 public:
  TKxVcdDeclared() = default;
  ~TKxVcdDeclared() { Clear(); }
  TKxVcdDeclared(const TKxVcdDeclared&) = delete;
  TKxVcdDeclared& operator=(const TKxVcdDeclared&) = delete;

  // A new default variable; throws std::bad_alloc when memory ran out.
  TKxVar* NewVariable();
  // A value of the type word and width in its initial state (Reset).
  TKxSimData* NewValue(uint32_t type_word, uint32_t width);
  // Gives back the value made last, which no variable shows any more (a
  // variable that shows an earlier one's instead); any other stays.
  void GiveBackValue(TKxData* value);
  // A copy of a name, with its terminating 0.
  char* KeepName(std::string_view text) { return names_.Keep(text); }
  // Gives back the name kept last, which no variable shows any more.
  void GiveBackName(const char* name) { names_.GiveBack(name); }

  std::size_t VariableCount() const { return variables_.Size(); }
  TKxVar* Variable(std::size_t i) const { return variables_.At(i); }
  // Destroys every variable, then every value, and gives the memory back.
  void Clear();
  // The pages of the blocks that no variable or value uses back to the
  // system, when a load has declared all of its variables.
  void ReleaseUnused() {
    variables_.ReleaseUnused();
    values_.ReleaseUnused();
  }
  // Bytes of the blocks: all of them, and those of the variables, of the
  // values and of the names.
  std::size_t Bytes() const;
  std::size_t VariableBytes() const { return variables_.Bytes(); }
  std::size_t ValueBytes() const { return values_.Bytes(); }
  std::size_t NameBytes() const { return names_.Bytes(); }

 private:
  TKxBlockPool<TKxVar> variables_;
  TKxBlockPool<TKxSimData> values_;
  TKxNameArena names_;
};

}  // namespace Kelvox
