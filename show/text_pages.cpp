#include "show/text_pages.h"

#include "memory/record_store.h"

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

void PrintTextRecord(memory::DataArea& data, std::uint8_t* textMemory) {
  const memory::TextRecordView record = NextRecord(data, memory::RecordLayout::Positioned);
  // Every record of the store lies inside the page; the cell index stays within it.
  int cell = record.y * 80 + record.x;
  for (const std::uint8_t c : record.text) textMemory[(cell++ % kTextCells) * 2] = c;
}

}  // namespace show
