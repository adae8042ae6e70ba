// Room for one more element of a vector, made before the element is added:
// a history that runs out of memory must say so and stay as it was, so the
// allocation is separated from the change. It grows the vector as
// push_back would, by doubling.
#pragma once

#include <new>
#include <vector>

namespace Kelvox {

// False when memory ran out; the vector (or a list of the same members,
// kx_dump_chunk_list.h) is then unchanged.
template <class TList>
bool RoomForOneMore(TList& v) noexcept {
  if (v.size() < v.capacity()) return true;
  try {
    v.reserve(v.empty() ? 4 : 2 * v.size());
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace Kelvox
