/*
 * Sorts a file into one of the view file kinds by its opening bytes alone. The path version reads
 * one block and hands it to the text version, which tries the strict first-line tests before the
 * looser GTKWave prefixes. Text that matches none, and a file that cannot be opened, both end as
 * unknown.
 */
#include "viewer/model/kx_view_file_kind.h"

#include <fstream>

#include "viewer/model/kx_file_header.h"
#include "viewer/model/kx_text_file.h"
#include "viewer/model/kx_view_file.h"

namespace Kelvox {

namespace {

constexpr std::size_t kSniffBytes = 4096;

// A text shorter than the prefix compares unequal, since substr stops at the text's end.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

TKxViewFileKind ViewFileKindOfText(std::string_view start) {
  const std::string_view first_line = start.substr(0, start.find('\n'));
  if (LooksLikeViewFile(std::string(first_line))) return TKxViewFileKind::kView;
  // The title must fill its line, ended by LF or CRLF; a longer line that begins with it does not
  // match.
  if (StartsWith(start, std::string(kFileHeaderTitle) + "\n") || StartsWith(start, std::string(kFileHeaderTitle) + "\r\n"))
    return TKxViewFileKind::kSignalList;
  // A GTKWave save file begins with its "[*]" remarks, a "[section]", or
  // (the oldest) straight with its zoom line or a row's flags.
  std::size_t i = 0;
  while (i < start.size() && (start[i] == ' ' || start[i] == '\t' || start[i] == '\r' || start[i] == '\n')) ++i;
  const std::string_view rest = start.substr(i);
  if (StartsWith(rest, "[*]") || StartsWith(rest, "[dumpfile]") || StartsWith(rest, "[timestart]") ||
      StartsWith(rest, "[savefile]") || StartsWith(rest, "[size]") || StartsWith(rest, "[treeopen]") ||
      StartsWith(rest, "@") || StartsWith(rest, "*-") || StartsWith(rest, "*0") || StartsWith(rest, "*1"))
    return TKxViewFileKind::kGtkwave;
  return TKxViewFileKind::kUnknown;
}

TKxViewFileKind ViewFileKindOf(const std::string& path) {
  std::ifstream in;
  if (OpenForRead(path, in) != TKxReadOpen::kOpened) return TKxViewFileKind::kUnknown;
  std::string start(kSniffBytes, '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  // A shorter file fills only part of the buffer: 300 bytes read leave 300, without the zero
  // padding.
  start.resize(static_cast<std::size_t>(in.gcount()));
  return ViewFileKindOfText(start);
}

std::string UnknownViewFileMessage(const std::string& path) {
  return "File does not appear to be a signal list, a Kelvox view or a GTKWave save file: " + path;
}

}  // namespace Kelvox
