#include "kernel/vcd/kx_vcd_declared.h"

#include <cstring>
#include <new>

namespace Kelvox {

TKxVar* TKxVcdDeclared::NewVariable() { return variables_.Make(); }

TKxSimData* TKxVcdDeclared::NewValue(uint32_t type_word, uint32_t width) { return values_.Make(type_word, width); }

void TKxVcdDeclared::GiveBackValue(TKxData* value) {
  // On an empty pool Size() - 1 would wrap round to a huge index, so the count is tested first.
  if (values_.Size() > 0 && value == values_.At(values_.Size() - 1)) values_.DestroyLast();
}

void TKxVcdDeclared::Clear() {
  // The variables first: a variable's destructor may look at its value.
  variables_.Clear();
  values_.Clear();
  names_.Clear();
}

std::size_t TKxVcdDeclared::Bytes() const { return VariableBytes() + ValueBytes() + NameBytes(); }

}  // namespace Kelvox
