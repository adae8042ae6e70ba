// Modules: the scopes of the design tree, and the top module "Kelvox".
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace Kelvox {

class TKxVar;
class TKxProcessBase;

class TKxModule {
 public:
  TKxModule() = default;
  explicit TKxModule(const char* name);
  virtual ~TKxModule();
  TKxModule(const TKxModule&) = delete;
  TKxModule& operator=(const TKxModule&) = delete;

  // Text properties by selector; 130 is the full hierarchical name.
  const char* GetString(int selector) const;

  int16_t precision = 99;
  int16_t unit = 0;
  uint32_t flags = 0;
  std::string definition_name;
  std::string path;
  TKxModule* parent = nullptr;
  TKxModule* first_child = nullptr;
  TKxModule* next_sibling = nullptr;
  TKxModule* bus_list = nullptr;
  TKxProcessBase* process_list = nullptr;
  TKxVar* variable_list = nullptr;         // linked through the variables' next field
  std::set<TKxVar*> variable_set;          // registered by a running module constructor
  TKxModule* bus_link = nullptr;
};

class TKelvoxModule : public TKxModule {
 public:
  TKelvoxModule();
  ~TKelvoxModule() override;

  TKxModule* under_construction = this;
  bool building = false;
};

}  // namespace Kelvox
