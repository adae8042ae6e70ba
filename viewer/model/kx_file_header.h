// The four lines that begin a signal list and a configuration file: two
// fixed lines that mark the file as ours, one line of free text that
// readers skip, and an empty line.
#pragma once

#include <string>

#include "viewer/model/kx_text_file.h"

namespace Kelvox {

inline constexpr char kFileHeaderTitle[] = "Kelvox Waveform Viewer";
inline constexpr char kFileHeaderNotice[] = "This file is program generated. Do not edit.";
// The free line: what wrote the file, for a person who opens it.
inline constexpr char kFileHeaderNote[] = "Saved by the Kelvox viewer; the data begins after the empty line.";

// The four header lines, each ended by a line feed.
std::string FileHeader();

// Reads the four header lines: true when they are ours, and the reader
// then stands at the first line after them. Lines 1, 2 and 4 must be
// exactly the header's, ended by a line feed; line 3 may hold anything.
bool CheckFileHeader(TKxLineReader& reader);

}  // namespace Kelvox
