// A message sink for tests: keeps every emitted piece in order.
#pragma once

#include <string>
#include <vector>

namespace KelvoxTest {

inline std::vector<std::string>& CapturedPieces() {
  static std::vector<std::string> pieces;
  return pieces;
}

inline void CaptureSink(const char* text) { CapturedPieces().push_back(text); }

inline std::string CapturedText() {
  std::string all;
  for (const std::string& piece : CapturedPieces()) all += piece;
  return all;
}

inline void ClearCaptured() { CapturedPieces().clear(); }

}  // namespace KelvoxTest
