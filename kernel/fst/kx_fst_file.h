// Whether a file is an FST dump, told by its first bytes: a dump is read
// by what it holds, whatever its name says.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kelvox {

// An FST file begins with its header block (type 0, a section length of
// 329 bytes, big-endian), or with the block that says the whole file is a
// gzip stream (type 254). A VCD begins with text.
bool LooksLikeFst(const unsigned char* bytes, std::size_t size);
// LooksLikeFst of the file's first bytes; false when it cannot be read.
bool IsFstFile(const char* path);

}  // namespace Kelvox
