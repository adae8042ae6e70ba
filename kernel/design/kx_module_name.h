// TKxModuleName: the name a module stores (a dump's scope its own name, a
// kernel-built module its dotted path) in one word. A dump of a million
// scopes keeps their names in its scope index's pages and each module only
// shows its own; any other name is the module's own copy. The word is the
// text's address, with its lowest bit set when the module owns it (an
// allocation's address is even, and a shown name is kept at an even one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace Kelvox {

class TKxModuleName {
 public:
  TKxModuleName() = default;
  ~TKxModuleName() { Free(); }
  TKxModuleName(const TKxModuleName&) = delete;
  TKxModuleName& operator=(const TKxModuleName&) = delete;

  // An owned copy of text.
  TKxModuleName& operator=(std::string_view text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    Free();
    word_ = reinterpret_cast<uintptr_t>(copy) | kOwned;
    return *this;
  }
  TKxModuleName& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
  // Shows text kept elsewhere at an even address, for as long as the module
  // lives, without owning it.
  void Show(const char* text) {
    Free();
    word_ = reinterpret_cast<uintptr_t>(text);
  }

  const char* c_str() const {
    const char* text = reinterpret_cast<const char*>(word_ & ~kOwned);
    return text ? text : "";
  }
  std::string_view view() const { return c_str(); }
  operator std::string_view() const { return view(); }
  bool empty() const { return *c_str() == '\0'; }
  std::size_t size() const { return std::strlen(c_str()); }
  char operator[](std::size_t i) const { return c_str()[i]; }
  // The module's own copy, which it frees.
  bool Owned() const { return (word_ & kOwned) != 0; }

  friend bool operator==(const TKxModuleName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TKxModuleName& a, const char* b) { return a.view() == std::string_view(b); }

 private:
  static constexpr uintptr_t kOwned = 1;

  void Free() {
    if (Owned()) delete[] reinterpret_cast<char*>(word_ & ~kOwned);
    word_ = 0;
  }

  uintptr_t word_ = 0;
};

}  // namespace Kelvox
