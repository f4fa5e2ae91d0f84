#include "show/text_pages.h"

namespace show {

namespace {
constexpr int kTextCells = 80 * 25;
}

void ClearTextScreen(std::uint8_t* textMemory) {
  for (int cell = 0; cell < kTextCells; ++cell) {
    textMemory[cell * 2] = 0x00;
    textMemory[cell * 2 + 1] = 0x0F;
  }
}

void PrintTextRecord(DataArea& data, std::uint8_t* textMemory) {
  const std::uint8_t* record = data.recordStore.data() + data.textRecordCursor;
  const int x = record[0] | (record[1] << 8);
  const int y = record[2] | (record[3] << 8);
  const int length = record[4];
  // Every record of the store lies inside the page; the cell index stays within it.
  int cell = y * 80 + x;
  for (int i = 0; i < length; ++i, ++cell) textMemory[(cell % kTextCells) * 2] = record[5 + i];
  data.textRecordCursor = static_cast<std::uint16_t>(data.textRecordCursor + 5 + length);
}

}  // namespace show
