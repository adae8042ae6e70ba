// Which kind of view file a file is, told by its first bytes, so that one
// command (the second file of the command line, "--view", "Open Signal
// File...") takes a signal list, a Kelvox view or a GTKWave save file
// whatever its name ends in.
#pragma once

#include <string>
#include <string_view>

namespace Kelvox {

enum class TKxViewFileKind { kUnknown, kSignalList, kView, kGtkwave };

// From the file's first bytes (a few hundred are enough).
TKxViewFileKind ViewFileKindOfText(std::string_view start);
// Reads the file's first bytes; kUnknown when it cannot be read.
TKxViewFileKind ViewFileKindOf(const std::string& path);
// What a console line says of a file of no known kind.
std::string UnknownViewFileMessage(const std::string& path);

}  // namespace Kelvox
