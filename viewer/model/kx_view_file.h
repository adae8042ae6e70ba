// Kelvox's view files (".kvw"): a whole view of a dump (kx_view.h) as
// UTF-8 text, one item a line, so that a view can be kept, mailed and
// compared with diff. The format is described in docs/view-file.md; in
// short:
//
//   Kelvox view 1                      the first line: the format's version
//   # any line starting with "#" is a remark; empty lines are skipped
//   dump "sim/dump.vcd"                relative to the view file's folder
//   time-exponent -9                   the times below count 10^-9 s steps
//   range 100 2000                     the visible range
//   cursor C0 150                      C0..C3
//   value-cursor C0                    or "none"
//   legend-cursor C2
//   marker "A" 400                     a named marker
//   open-scope "Kelvox.top"            a scope opened in the hierarchy
//   group "Bus" collapsed              the rows up to its "end-group"
//   signal "Kelvox.top.data" format=hex name=full height=24
//   signal "Kelvox.top.data" bit=3
//   comment "text across the row"
//   blank
//   end-group
//
// Texts are in double quotes with \\, \", \n, \t and \xHH escapes. A
// line the reader does not understand (an item or an attribute of a newer
// version, a number out of range) is skipped with one message, never the
// whole file.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "viewer/model/kx_text_file.h"
#include "viewer/model/kx_view.h"

namespace Kelvox {

inline constexpr char kViewFileDefaultName[] = "kelvox.kvw";
inline constexpr char kViewFileFilter[] = "View Files (*.kvw)";
inline constexpr char kViewFileSuffix[] = "kvw";
inline constexpr char kViewFileMagic[] = "Kelvox view";
inline constexpr int kViewFileVersion = 1;
// Larger lines are skipped unread; more rows or markers are left out.
inline constexpr std::size_t kViewLineLimit = 1 << 20;
inline constexpr std::size_t kViewRowLimit = 1000000;
inline constexpr std::size_t kViewMarkerLimit = 100000;
// Groups nest at most this deep; deeper ones show their rows ungrouped.
inline constexpr int kViewGroupDepthLimit = 64;

struct TKxViewRead {
  bool opened = false;  // the file could be read
  bool ours = false;    // it is a view file (its first line says so)
  TKxView view;
  std::vector<std::string> messages;
};

// True when the text starts like a view file.
bool LooksLikeViewFile(const std::string& first_line);

TKxViewRead ReadView(std::istream& in, const std::string& path);
TKxViewRead ReadViewFile(const std::string& path);

// The file's text: items in the order of the header above.
std::string ViewText(const TKxView& view);
TKxFileSave SaveViewFile(const std::string& path, const TKxView& view);

// A text as the file quotes it, and back: false for a text that is not
// one (no quote first, no closing quote, a bad escape). `rest` is what
// follows the closing quote.
std::string QuotedViewText(const std::string& text);
bool UnquoteViewText(std::string_view in, std::string& text, std::string_view& rest);

// The dump's path as a view file saved at `view_path` names it: relative
// when the dump lies in the file's folder or below it, else absolute.
std::string DumpPathForView(const std::string& view_path, const std::string& dump_path);
// The dump a view file names, as a path to open: a relative name is taken
// from the view file's folder.
std::string DumpPathFromView(const std::string& view_path, const std::string& written);

}  // namespace Kelvox
