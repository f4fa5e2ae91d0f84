// DOS, interrupt 21h: the memory blocks of conventional memory, console output, program end.
//
//   AH = 4Ah  resize a block (ES = its segment, BX = paragraphs). Shrinking always succeeds and
//             frees the rest; growing succeeds only into a free block that follows. Failure:
//             carry, AX = 8 (not enough memory, BX = the most it could have) or 9 (bad block).
//   AH = 48h  allocate BX paragraphs, first fit. Failure: carry, AX = 8, BX = largest free.
//   AH = 49h  free the block at ES.
//   AH = 09h  print DS:DX up to '$' through the BIOS teletype.
//   AH = 4Ch  end the program with return code AL.
//
// Memory: the free conventional memory ends at segment A000h. At start DOS hands the program
// the whole of it (the largest free block) as its own block; the program segment prefix is
// the block's first paragraph. Every block has a one-paragraph header in front of it.
//
// Not emulated: the header bytes in memory (DOS keeps the chain itself), allocation
// strategies other than first fit, upper memory, the environment block, files and handles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace platform {

class DosServices final : public Dos {
 public:
  static constexpr std::uint16_t kMemoryTop = 0xA000;      // segment just past conventional memory
  static constexpr std::uint16_t kLowestSegment = 0x0100;  // vectors, BIOS data and DOS below
  static constexpr std::uint16_t kErrorNotEnoughMemory = 8;
  static constexpr std::uint16_t kErrorBadBlock = 9;

  DosServices(Machine& machine, std::uint32_t freeBytes);

  std::uint16_t ProgramSegment() const { return programSegment_; }
  std::uint16_t LastError() const { return lastError_; }

  bool ResizeBlock(std::uint16_t segment, std::uint16_t paragraphs) override;
  std::uint16_t Allocate(std::uint16_t paragraphs) override;
  bool Free(std::uint16_t segment) override;
  void Print(std::string_view dollarTerminated) override;
  [[noreturn]] void Exit(std::uint8_t returnCode) override;

 private:
  struct Block {
    std::uint16_t segment;     // first data paragraph; the header is the paragraph before
    std::uint32_t paragraphs;  // data paragraphs
    bool free;
  };
  int Find(std::uint16_t segment) const;
  void Split(int index, std::uint32_t paragraphs);  // keep `paragraphs`, free the rest
  void Merge(int index);                            // join a free block with a free successor
  bool Fail(std::uint16_t error);

  Machine& machine_;
  std::vector<Block> blocks_;  // in address order, contiguous
  std::uint16_t programSegment_ = 0;
  std::uint16_t lastError_ = 0;
};

}  // namespace platform
