/*
 * Moves values between TKxData objects and the flat word array of a record: A at word 0, B at nw,
 * S0 at 2 * nw and S1 at 3 * nw, or a double over the first two words. The record does not store
 * its shape, so each call must pass the same nw, with kRealWords choosing the double. The strength
 * versions run the base version first and then handle the words behind it. The methods are not
 * virtual, so the static type decides whether 2 * nw or 4 * nw words are touched.
 */
#include "kernel/history/kx_dump_data.h"

#include <algorithm>
#include <cstring>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// Copies n words of a plane, reading at most have words of the source (a
// value narrower than its history reads 0 above its own words).
inline void CopyPlane(uint32_t* to, const uint32_t* from, uint32_t have, int n) {
  // A wider value loses its upper words: have 3 and n 2 copies two, while have 1 and n 3 copies
  // one and zeroes two.
  const uint32_t take = std::min(have, static_cast<uint32_t>(n));
  std::memcpy(to, from, take * sizeof(uint32_t));
  std::fill(to + take, to + n, 0u);
}

// A bit with B set is x when its A bit is 0 and z when it is 1. Each plane has its own top word to
// mask, so nw must be at least 1.
void FillUnknown(uint32_t* planes, bool is_variable, int nw, uint32_t top_mask) {
  std::fill(planes, planes + nw, is_variable ? 0u : 0xFFFFFFFFu);
  std::fill(planes + nw, planes + 2 * nw, 0xFFFFFFFFu);
  planes[nw - 1] &= top_mask;
  planes[2 * nw - 1] &= top_mask;
}

void SetRealWords(uint32_t* planes, double value) { std::memcpy(planes, &value, sizeof value); }

// The A and B planes, or false when the value has none that fit.
inline bool AssignPlanes(uint32_t* planes, int nw, const TKxData& value) {
  const uint32_t* a = value.A();
  const uint32_t* b = value.B();
  if (!a || !b) return false;
  if (nw == 1) {
    planes[0] = a[0];
    planes[1] = b[0];
    return true;
  }
  const uint32_t have = value.Words();
  CopyPlane(planes, a, have, nw);
  CopyPlane(planes + nw, b, have, nw);
  return true;
}

}  // namespace

void TKxDumpData::Assign(int nw, const TKxData& value) {
  if (nw == kRealWords) {
    SetRealWords(planes_, value.IsReal() ? value.RealValue() : 0.0);
    return;
  }
  // The width is not known here, so an unknown value gets B bits in the whole top word, even above
  // the width.
  if (!AssignPlanes(planes_, nw, value)) FillUnknown(planes_, true, nw, 0xFFFFFFFFu);
}

void TKxDumpData::Extract(int nw, TKxData& value) const {
  if (nw == kRealWords) {
    value.SetRealSlot(0, Real());
    return;
  }
  // A value without planes or with another word count is left as it was.
  if (value.A() && value.Words() == static_cast<uint32_t>(nw)) value.SetPlanes(planes_, planes_ + nw);
}

void TKxDumpData::SetUnknown(bool is_variable, int nw, uint32_t top_mask) {
  if (nw == kRealWords) {
    SetRealWords(planes_, 0.0);
    return;
  }
  FillUnknown(planes_, is_variable, nw, top_mask);
}

double TKxDumpData::Real() const {
  double value;
  std::memcpy(&value, planes_, sizeof value);
  return value;
}

void TKxDumpDataStr::Assign(int nw, const TKxData& value) {
  TKxDumpData::Assign(nw, value);
  if (nw == kRealWords) return;
  const uint32_t* s0 = value.A() ? value.S0() : nullptr;
  const uint32_t* s1 = value.A() ? value.S1() : nullptr;
  uint32_t* strength = planes_ + 2 * nw;
  // Strengths count only as a pair; if either plane is absent, both are recorded as 0.
  if (!s0 || !s1) {
    std::fill(strength, strength + 2 * nw, 0u);
    return;
  }
  if (nw == 1) {
    strength[0] = s0[0];
    strength[1] = s1[0];
    return;
  }
  const uint32_t have = value.Words();
  CopyPlane(strength, s0, have, nw);
  CopyPlane(strength + nw, s1, have, nw);
}

void TKxDumpDataStr::Extract(int nw, TKxData& value) const {
  TKxDumpData::Extract(nw, value);
  // The base call may have skipped a value of another size, and copying nw words into it here
  // would overrun its planes.
  if (nw == kRealWords || value.Words() != static_cast<uint32_t>(nw)) return;
  uint32_t* s0 = value.S0();
  uint32_t* s1 = value.S1();
  if (!s0 || !s1) return;
  std::memcpy(s0, planes_ + 2 * nw, nw * sizeof(uint32_t));
  std::memcpy(s1, planes_ + 3 * nw, nw * sizeof(uint32_t));
}

void TKxDumpDataStr::SetUnknown(bool is_variable, int nw, uint32_t top_mask) {
  TKxDumpData::SetUnknown(is_variable, nw, top_mask);
  if (nw == kRealWords) return;
  std::fill(planes_ + 2 * nw, planes_ + 4 * nw, 0u);
}

}  // namespace Kelvox
