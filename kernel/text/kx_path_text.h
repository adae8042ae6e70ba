// Hierarchical paths as the program writes and reads them: the names of
// the scopes from the top down and the signal's own name, joined by dots.
//
// A name is kept whole, whatever bytes it holds (dumps name things
// "$ivl_for_loop0", "svfloat::ffunc", "ROOT/PROBE1", "0" or
// "vunit_lib.run_pkg"). A path is cut only at the dots between its
// components. A name that cannot stand plainly between two dots (it is
// empty, holds a dot or white space, or begins with a backslash) is written
// as an escaped identifier: a backslash, the name and a closing blank,
// which may be left out at the end of a path. A name that is an escaped
// identifier already ("\a.b", as Verilog producers write them) is written
// as it stands and means the same name as its text without the backslash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Kelvox {

// Length of the component at the start of text: an escaped identifier up
// to and including the white space that closes it (or to the end of the
// text), or a run of bytes up to the next dot or white space. 0 when text
// is empty or begins with a dot or white space.
std::size_t PathComponentLength(std::string_view text);

// The name a component (or a stored name) stands for: an escaped identifier
// without its backslash and its closing white space; anything else as it
// is.
std::string_view PathComponentName(std::string_view component);

// True when the two texts stand for the same name ("\x " and "x").
bool SamePathName(std::string_view a, std::string_view b);

// Length of the path at the start of text: components joined by dots; the
// path ends at white space outside an escaped identifier, or with the text.
// An escaped identifier's closing blank belongs to the path only when a dot
// follows it.
std::size_t PathTextLength(std::string_view text);

// Appends name written as a path component. last: nothing follows it in
// the path, so an escaped name needs no closing blank.
void AppendPathComponent(std::string& out, std::string_view name, bool last);
std::string PathComponentText(std::string_view name, bool last);

}  // namespace Kelvox
