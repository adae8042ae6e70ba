// The command line's rendering: "kelvox --render OUT.png DUMP.vcd [--size
// WxH|W] [--signals NAME,NAME,...] [--view FILE] [--from T] [--to T]
// [--cursor T]..."
// loads DUMP.vcd without a window and writes its waveform page, as the
// window paints it, to OUT.png (a vector PDF for OUT.pdf). No display is
// needed.
#pragma once

#include <ostream>
#include <string>

#include "viewer/waveform/kx_wave_render.h"

namespace Kelvox {

struct TRenderOptions {
  std::string dump_path;
  TKxRenderRequest request;
  // --view (or --sig): a signal list, view or GTKWave save file whose
  // rows, heights, range and cursors the page takes (told by its content).
  std::string view_file;
};

// Reads the arguments from argv[first], which is "--render", on. False,
// with the reason in error, when they are malformed.
bool ParseRenderArguments(int argc, const char* const* argv, int first, TRenderOptions& options, std::string& error);

// Loads the dump and renders the page: 0, or 1 with one line on messages.
int RunRenderCommand(const TRenderOptions& options, std::ostream& messages);

// The whole "--render" branch of the program's start, with its exit status.
int RenderMain(int argc, const char* const* argv, std::ostream& messages);

}  // namespace Kelvox
