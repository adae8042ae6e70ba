#include "kernel/design/kx_module.h"

namespace Kelvox {

TKxModule::TKxModule(const char* name) : path(name ? name : "") { flags = 3; }

TKxModule::~TKxModule() {
  TKxModule* child = first_child;
  while (child) {
    TKxModule* next = child->next_sibling;
    delete child;
    child = next;
  }
}

const char* TKxModule::GetString(int selector) const {
  if (selector == 130) return path.empty() ? nullptr : path.c_str();
  return nullptr;
}

TKelvoxModule::TKelvoxModule() {
  flags = 0x800001 | 8;
  definition_name = "Kelvox";
  path = "Kelvox";
}

TKelvoxModule::~TKelvoxModule() = default;

}  // namespace Kelvox
