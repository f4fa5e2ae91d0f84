/*
 * Manages conventional memory as one list of blocks and passes console output and the program's
 * end on to the machine. A request finds its block by segment, then Split cuts off what is not
 * wanted and Merge joins free neighbours, so no two free blocks stay side by side between calls. A
 * failed request leaves its code in lastError_, which a later success does not clear.
 */
#include "platform/dos_services.h"

#include <algorithm>

namespace platform {

DosServices::DosServices(Machine& machine, std::uint32_t freeBytes) : machine_(machine) {
  // A request for 620 KB gives 634,880 / 16 = 0x9B00 paragraphs, so the program's block starts at
  // 0xA000 − 0x9B00 = 0x0500. The cap keeps it from starting below kLowestSegment.
  const std::uint32_t paragraphs =
      std::min<std::uint32_t>(freeBytes / 16, kMemoryTop - kLowestSegment);
  programSegment_ = static_cast<std::uint16_t>(kMemoryTop - paragraphs);
  blocks_.push_back({programSegment_, paragraphs, false});
}

int DosServices::Find(std::uint16_t segment) const {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].segment == segment) return static_cast<int>(i);
  }
  return -1;
}

bool DosServices::Fail(std::uint16_t error) {
  lastError_ = error;
  return false;
}

// The count must not exceed the block's size. Cutting 100 to 60 frees 100 − 60 − 1 = 39, and
// cutting 100 to 99 leaves a free block of 0, a bare header.
void DosServices::Split(int index, std::uint32_t paragraphs) {
  Block& block = blocks_[index];
  if (block.paragraphs == paragraphs) return;
  // The remainder gets a header paragraph of its own.
  const std::uint32_t rest = block.paragraphs - paragraphs - 1;
  const auto at = static_cast<std::uint16_t>(block.segment + paragraphs + 1);
  block.paragraphs = paragraphs;
  blocks_.insert(blocks_.begin() + index + 1, Block{at, rest, true});
  Merge(index + 1);
}

void DosServices::Merge(int index) {
  if (index + 1 < static_cast<int>(blocks_.size()) && blocks_[index].free &&
      blocks_[index + 1].free) {
    blocks_[index].paragraphs += 1 + blocks_[index + 1].paragraphs;
    blocks_.erase(blocks_.begin() + index + 1);
  }
}

bool DosServices::ResizeBlock(std::uint16_t segment, std::uint16_t paragraphs) {
  const int index = Find(segment);
  if (index < 0 || blocks_[index].free) return Fail(kErrorBadBlock);
  Block& block = blocks_[index];
  if (paragraphs + 1u <= block.paragraphs || paragraphs == block.paragraphs) {
    Split(index, paragraphs);
    return true;
  }
  const bool nextFree = index + 1 < static_cast<int>(blocks_.size()) && blocks_[index + 1].free;
  // Taking over the next block also gains its header: 100 paragraphs followed by 50 free ones
  // reach 151.
  const std::uint32_t reach = block.paragraphs + (nextFree ? 1 + blocks_[index + 1].paragraphs : 0);
  if (paragraphs > reach) return Fail(kErrorNotEnoughMemory);
  if (nextFree) {
    block.paragraphs = reach;
    blocks_.erase(blocks_.begin() + index + 1);
  }
  if (block.paragraphs >= paragraphs + 1u) Split(index, paragraphs);
  return true;
}

std::uint16_t DosServices::Allocate(std::uint16_t paragraphs) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    if (!block.free || block.paragraphs < paragraphs) continue;
    block.free = false;
    const std::uint16_t segment = block.segment;
    if (block.paragraphs >= paragraphs + 1u) Split(static_cast<int>(i), paragraphs);
    return segment;
  }
  // Zero can stand for failure because no block starts below kLowestSegment.
  lastError_ = kErrorNotEnoughMemory;
  return 0;
}

bool DosServices::Free(std::uint16_t segment) {
  const int index = Find(segment);
  if (index < 0 || blocks_[index].free) return Fail(kErrorBadBlock);
  blocks_[index].free = true;
  // The successor goes first: merging into the predecessor first would remove this entry and shift
  // the indices after it.
  Merge(index);
  if (index > 0) Merge(index - 1);
  return true;
}

void DosServices::Print(std::string_view dollarTerminated) {
  // Without a '$', find returns npos and the whole text is printed.
  const std::string_view text = dollarTerminated.substr(0, dollarTerminated.find('$'));
  for (char c : text) machine_.bios().Teletype(c);
  if (Frontend* frontend = machine_.frontend()) frontend->Console(text);
}

void DosServices::Exit(std::uint8_t returnCode) { machine_.End(returnCode); }

}  // namespace platform
