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
// LooksLikeFst of the file's first bytes; false when it cannot be read
// and when it is no regular file (a pipe is never read here).
bool IsFstFile(const char* path);

// Whether the file's blocks (a type byte, then a big-endian length that
// counts itself and the block's data) follow each other up to exactly
// the file's end. A file cut short, or a block whose length is damaged,
// gives false and the offset of the block that does not fit. A file that
// is a gzip stream as a whole is not walked: true.
bool FstBlocksFit(const char* path, uint64_t& bad_offset);

}  // namespace Kelvox
