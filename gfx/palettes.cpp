#include "gfx/palettes.h"

#include <array>
#include <cstdint>

namespace gfx {
namespace {

constexpr std::uint8_t kFull = 63;  // the brightest 6-bit component

struct Colour {
  std::uint8_t red, green, blue;
};

// A ramp palette: band q runs from colour q (at its first entry) to colour q + 1 (at its last).
using RampColours = std::array<Colour, 5>;

constexpr Colour kBlack{0, 0, 0}, kRed{63, 0, 0}, kGreen{0, 63, 0}, kBlue{0, 0, 63};
constexpr Colour kYellow{63, 63, 0}, kWhite{63, 63, 63};

constexpr RampColours kRampA{kBlack, kRed, kGreen, kBlue, kWhite};
constexpr RampColours kRampB{kBlack, kBlue, kRed, kGreen, kBlue};
constexpr RampColours kRampC{kBlack, kBlue, kWhite, kGreen, kBlue};
constexpr RampColours kRampD{kBlack, kRed, kYellow, kBlue, kWhite};

void WriteColour(platform::Io& io, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  io.Out8(kDacData, red);
  io.Out8(kDacData, green);
  io.Out8(kDacData, blue);
}

void WriteGrey(platform::Io& io, std::uint8_t level) { WriteColour(io, level, level, level); }

// Position j (0..63) of the way from one 0-or-63 component to another.
constexpr std::uint8_t RampComponent(std::uint8_t from, std::uint8_t to, int j) {
  if (from == to) return from;
  return static_cast<std::uint8_t>(from == 0 ? j : kFull - j);
}

// Band 3 first, band 0 last, each from its highest entry down, the index before every entry.
void SetRampPalette(platform::Io& io, const RampColours& colours) {
  for (int band = 3; band >= 0; --band) {
    const Colour& from = colours[band];
    const Colour& to = colours[band + 1];
    for (int j = 63; j >= 0; --j) {
      io.Out8(kDacWriteIndex, static_cast<std::uint8_t>(64 * band + j));
      WriteColour(io, RampComponent(from.red, to.red, j), RampComponent(from.green, to.green, j),
                  RampComponent(from.blue, to.blue, j));
    }
  }
}

}  // namespace

void SetGreyWhitePalette(platform::Io& io) {
  io.Out8(kDacWriteIndex, 1);
  for (int level = 0; level <= kFull; ++level) WriteGrey(io, static_cast<std::uint8_t>(level));
  io.Out8(kDacWriteIndex, 65);
  for (int n = 65; n <= 255; ++n) WriteGrey(io, kFull);
}

void SetDoubleGreyPalette(platform::Io& io) {
  io.Out8(kDacWriteIndex, 1);
  for (int level = 0; level <= kFull; ++level) {
    WriteGrey(io, static_cast<std::uint8_t>(level));
    WriteGrey(io, static_cast<std::uint8_t>(level));
  }
  // Entry 128 is written a second time, white both times; entry 255 is left alone.
  io.Out8(kDacWriteIndex, 128);
  for (int n = 128; n <= 254; ++n) WriteGrey(io, kFull);
}

void LoadPalette(platform::Io& io, const memory::PaletteTable& table) {
  io.Out8(kDacWriteIndex, 0);
  io.OutBlock8(kDacData, table);  // REP OUTSB
}

void LoadStoredPalette(const memory::Arena& arena, platform::Io& io, memory::StoredPalette which) {
  LoadPalette(io, arena.data.storedPalettes[static_cast<int>(which)]);
}

void SetRampPaletteA(platform::Io& io) { SetRampPalette(io, kRampA); }
void SetRampPaletteB(platform::Io& io) { SetRampPalette(io, kRampB); }
void SetRampPaletteC(platform::Io& io) { SetRampPalette(io, kRampC); }
void SetRampPaletteD(platform::Io& io) { SetRampPalette(io, kRampD); }

}  // namespace gfx
