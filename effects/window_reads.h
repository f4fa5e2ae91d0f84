// The rule every fast run keeps: the bytes an effect writes share nothing with the bytes it
// reads, so the order in which the kernels go through a run cannot change what they read.
// Where an effect's reads could meet its writes (a table or a source window that reaches into
// the destination), the whole call takes the reference path, in the reference order.
#pragma once

#include <cstdint>

#include "memory/arena.h"

namespace effects {

// Whether the window offsets first, first + 1, …, first + count − 1 of `window` (wrapping at
// 65,536; count up to 65,536) share a byte with the `bytes` bytes from `dest`.
bool ReadsMeetWrites(memory::AreaView window, int first, int count, const std::uint8_t* dest,
                     int bytes);

}  // namespace effects
