// TKxDumpData, TKxDumpDataStr: one record of a value history as plane
// words, the form in which records go into a history and come out of it
// (the history packs them by width, see kx_dump_layout.h). A record holds
// the A and B planes (nw words each) or the 8 bytes of a double;
// TKxDumpDataStr adds the strength planes S0 and S1.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxData;

class TKxDumpData {
 public:
  // planes: the record's plane words (TKxDumpBuffer::Stride () of them).
  explicit TKxDumpData(uint32_t* planes) : planes_(planes) {}

  // Copies the value's planes into the record (nw words of A and B, or the
  // double for nw = kRealWords). A value that has no planes, or whose class
  // does not fit the record, is recorded as unknown: x for vectors, 0.0 for
  // reals.
  void Assign(int nw, const TKxData& value);
  // Copies the record into value, a value of the history's shape.
  void Extract(int nw, TKxData& value) const;
  // The unknown value: every bit x (is_variable) or z, top word masked with
  // top_mask; 0.0 for reals.
  void SetUnknown(bool is_variable, int nw, uint32_t top_mask);

  const uint32_t* A() const { return planes_; }
  const uint32_t* B(int nw) const { return planes_ + nw; }
  double Real() const;

 protected:
  uint32_t* planes_;
};

class TKxDumpDataStr : public TKxDumpData {
 public:
  using TKxDumpData::TKxDumpData;

  // As in TKxDumpData, with the strength planes S0 and S1 (0 in the
  // unknown value and for values that have none).
  void Assign(int nw, const TKxData& value);
  void Extract(int nw, TKxData& value) const;
  void SetUnknown(bool is_variable, int nw, uint32_t top_mask);

  const uint32_t* S0(int nw) const { return planes_ + 2 * nw; }
  const uint32_t* S1(int nw) const { return planes_ + 3 * nw; }
};

}  // namespace Kelvox
