// The text-mode pages: the prologue before the show and the closing page after it, printed
// from the record store straight into TextMemory (B800:0000, 80×25 cells of character and
// attribute).
#pragma once

#include <cstdint>

#include "memory/show_state.h"

namespace show {

// All 2,000 cells to character 00h (shown empty) with attribute 0Fh, bright white on black.
void ClearTextScreen(std::uint8_t* textMemory);

// Copies the characters of the TextRecord at textRecordCursor into consecutive cells from
// (x, y) on, leaving the attributes alone; a record that runs past column 79 goes on at the
// start of the next row. Leaves the cursor just behind the record.
void PrintTextRecord(memory::DataArea& data, std::uint8_t* textMemory);

}  // namespace show
