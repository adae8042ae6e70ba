// Where the view goes when more of a dump that is still being written has
// been read and the recorded span grew: a view that showed the end keeps
// showing it, any other stays where the user put it.
#pragma once

#include "kernel/text/kx_uint64.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

// The view over the new span full_start..full_end, from `before` (the span
// and view before it grew). With `follow`: a view that showed the whole
// span (or an empty one) shows the whole new span; a view whose end was the
// span's end moves to the new end keeping its width. Every other view, and
// every view without `follow`, stays where it was.
TKxWaveView FollowEnd(const TKxWaveView& before, const TKxUInt64& full_start, const TKxUInt64& full_end,
                      bool follow);

// The view moved so that it ends at the span's end, keeping its width (as
// far as the span allows): turning "Follow end" on brings the end into view.
TKxWaveView ViewAtEnd(const TKxWaveView& view);

}  // namespace Kelvox
