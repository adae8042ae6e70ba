// The drive a value change leaves on a value: strong on every bit.
#pragma once

#include <cstdint>

#include "kernel/text/kx_multiword.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

// S0 0, S1 1 over the width, as a value change leaves a net.
inline void VcdSetStrong(TKxData* data) {
  const uint32_t width = data->Width();
  if (width <= 32) {
    *data->S0() = 0;
    *data->S1() = MwTopMask(width);
  } else {
    data->SetStrengthPlanes(false, true);
  }
}

}  // namespace Kelvox
