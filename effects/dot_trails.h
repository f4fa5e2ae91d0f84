// The dot rule and the DotStamp over the curves of one Lissajous call (lissajous.h): every
// curve's dots found, their stamps drawn into BackBuffer over the call's background.
//
// On the reference path each dot follows the rule as written, its sample indices and stamp
// offsets wrapped at 16 bits. Elsewhere a curve's samples are laid out straight, its dots'
// offsets found by the path's kernel, and every stamp drawn through plain pointers: the range
// tests keep all 13 pixels of a drawn dot inside the picture. Set stamps are written dot by dot
// in the rule's order, the later over the earlier. Add stamps are sums modulo 256 and come
// out the same in any order: the scalar path adds them dot by dot, the vector paths count each
// curve's dots and add every stamp of the call in one pass at the end, which also lays the
// background under them and copies the picture to the screen.
#pragma once

#include <array>
#include <cstdint>

#include "effects/kernels.h"
#include "effects/lissajous.h"
#include "memory/arena.h"

namespace effects {

// The counts of the vector paths' one pass, indexed by picture offset from 641 before 0 (and
// taking the skipped dots' counts at offset 65,535, where no pass reads).
inline constexpr int kCountsMargin = 704;
inline constexpr int kCountsBytes = kCountsMargin + 0x10000;

class DotTrails {
 public:
  // The dots stand on `background`'s bytes 0..63,999 (an invalid view for black, or
  // BackBuffer itself for what it holds). A call with set stamps must stand on BackBuffer.
  DotTrails(memory::Arena& arena, memory::AreaView background);
  ~DotTrails();
  DotTrails(const DotTrails&) = delete;
  DotTrails& operator=(const DotTrails&) = delete;

  void Curve(const CurveRow& row, std::uint16_t q, const CurveParameters& parameters);

  // Every stamp drawn, BackBuffer 0..63,999 copied to the screen too where asked.
  void Finish(bool toScreen);

 private:
  // The lowest and highest offsets counted into one set of counts.
  struct CountedRange {
    int lowest = 0xFFFF, highest = -1;
    void Take(kernels::DotRange range);
    int FirstRow(int reach) const;
    int EndRow(int reach) const;
  };

  static void Count(const std::uint16_t* offsets, std::array<std::uint8_t, kCountsBytes>& counts);
  void Pass(int firstRow, int endRow, bool bright, bool toScreen);
  void Lay(int firstRow, int endRow, bool toScreen);

  memory::Arena& arena_;
  memory::AreaView background_;
  const kernels::Table* kernels_;
  bool counting_ = false;  // the add stamps wait for Finish
  CountedRange counted_, brightCounted_;
};

}  // namespace effects
