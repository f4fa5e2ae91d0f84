/*
 * Checks the routines that set the 256 palette entries, both by the colours the emulated VGA ends
 * up with and by the port writes that put them there. The fixture loads a sentinel palette before
 * it attaches the recorder, so a test sees just its own writes and can tell an untouched entry
 * from a written one. Entry reads a colour back, while IndexRuns folds the recorded writes into
 * index and byte-count pairs. The ramp tests run on the same fixture, with one parameter record
 * for each ramp.
 */
#include "gfx/palettes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/clock.h"
#include "platform/port_bus.h"
#include "platform/vga.h"

namespace {

using platform::PortAccess;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The components are ints, so they print as numbers in a failure message; uint8_t values would
// print as characters.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << '(' << c.r << ',' << c.g << ',' << c.b << ')';
}

// The VGA on a port bus, with every access recorded.
class PaletteTest : public ::testing::Test {
 protected:
  // vga_ is built from clock_ and memory_.data(), so both members must stay declared before it:
  // members are constructed in declaration order, not in the order of this list.
  PaletteTest() : memory_(1u << 20, 0), vga_(clock_, memory_.data()) {
    vga_.AttachTo(bus_);
    vga_.SetMode(0x13);
    // A sentinel in every entry, so the entries a routine leaves alone show.
    memory::PaletteTable sentinel;
    // Values stay at 0 to 60, within the DAC's six bits. The three bytes of an entry are
    // consecutive modulo 61 and so never equal, which means no grey can pass for a sentinel: entry
    // 255 holds 33, 34, 35.
    for (int i = 0; i < memory::kPaletteBytes; ++i) sentinel[i] = static_cast<std::uint8_t>(i % 61);
    gfx::LoadPalette(bus_, sentinel);
    // Attached last, so the sentinel's own writes do not appear in IndexRuns.
    bus_.SetRecorder(&recorder_);
  }

  Rgb Entry(int n) const {
    const std::uint8_t* dac = vga_.Dac();
    return {dac[3 * n], dac[3 * n + 1], dac[3 * n + 2]};
  }
  Rgb Sentinel(int n) const { return {(3 * n) % 61, (3 * n + 1) % 61, (3 * n + 2) % 61}; }

  // The write indices in order, and the number of data writes after each.
  std::vector<std::pair<int, int>> IndexRuns() const {
    std::vector<std::pair<int, int>> runs;
    // An index write opens a run and each data write counts towards the latest one. The DAC moves
    // to the next entry after three data bytes, so {1, 192} means 64 entries starting at entry 1.
    for (const PortAccess& a : recorder_.accesses) {
      EXPECT_EQ(a.kind, PortAccess::Kind::Out8);
      if (a.port == gfx::kDacWriteIndex) {
        runs.emplace_back(a.value, 0);
      } else {
        EXPECT_EQ(a.port, gfx::kDacData);
        EXPECT_FALSE(runs.empty());
        if (!runs.empty()) ++runs.back().second;
      }
    }
    return runs;
  }

  platform::Clock clock_;
  std::vector<std::uint8_t> memory_;
  platform::Vga vga_;
  platform::PortBus bus_;
  platform::PortRecorder recorder_;
};

// Entry n holds level n − 1 up to entry 64. The white run then covers the 191 entries from 65 to
// 255, which is 573 bytes.
TEST_F(PaletteTest, GreyWhiteRampThenWhiteLeavesEntryZero) {
  gfx::SetGreyWhitePalette(bus_);
  EXPECT_EQ(Entry(0), Sentinel(0));
  EXPECT_EQ(Entry(1), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(33), (Rgb{32, 32, 32}));
  EXPECT_EQ(Entry(64), (Rgb{63, 63, 63}));
  for (int n = 65; n < 256; ++n) ASSERT_EQ(Entry(n), (Rgb{63, 63, 63})) << n;
  EXPECT_EQ(IndexRuns(), (std::vector<std::pair<int, int>>{{1, 192}, {65, 573}}));
}

// The two runs overlap at entry 128: the ramp writes 128 entries from 1, and the white run 127
// entries from 128. Both put 63 there, so the overlap shows in the byte counts, not in the
// colours.
TEST_F(PaletteTest, DoubleGreyTwiceEachLevelLeavesEntriesZeroAnd255) {
  gfx::SetDoubleGreyPalette(bus_);
  EXPECT_EQ(Entry(0), Sentinel(0));
  EXPECT_EQ(Entry(255), Sentinel(255));
  for (int n = 1; n <= 128; ++n) {
    const int g = (n - 1) / 2;
    ASSERT_EQ(Entry(n), (Rgb{g, g, g})) << n;
  }
  for (int n = 128; n <= 254; ++n) ASSERT_EQ(Entry(n), (Rgb{63, 63, 63})) << n;
  EXPECT_EQ(IndexRuns(), (std::vector<std::pair<int, int>>{{1, 384}, {128, 381}}));
}

TEST_F(PaletteTest, DoubleGreyOverStoredPalette1KeepsItsLastEntry) {
  memory::PaletteTable red{};
  red[765] = 63, red[766] = 36, red[767] = 63;  // StoredPalette1's entry 255
  gfx::LoadPalette(bus_, red);
  gfx::SetDoubleGreyPalette(bus_);
  EXPECT_EQ(Entry(255), (Rgb{63, 36, 63}));
  EXPECT_EQ(Entry(0), (Rgb{0, 0, 0}));
}

TEST_F(PaletteTest, StoredPalettesLoadTheirOwnTableAsOneRun) {
  auto arena = std::make_unique<memory::Arena>();
  for (int p = 0; p < memory::kStoredPaletteCount; ++p) {
    for (int i = 0; i < memory::kPaletteBytes; ++i) {
      // The shift of 11 makes the same byte differ between neighbouring tables, so loading the
      // wrong one fails. The remainder keeps every value within six bits.
      arena->data.storedPalettes[p][i] = static_cast<std::uint8_t>((i * 7 + p * 11) % 64);
    }
  }
  for (int p = 0; p < memory::kStoredPaletteCount; ++p) {
    // Without this the runs of the earlier palettes would still be in the list compared below.
    recorder_.Clear();
    gfx::LoadStoredPalette(*arena, bus_, static_cast<memory::StoredPalette>(p));
    for (int i = 0; i < memory::kPaletteBytes; ++i) {
      ASSERT_EQ(vga_.Dac()[i], arena->data.storedPalettes[p][i])
          << "palette " << p << " byte " << i;
    }
    EXPECT_EQ(IndexRuns(), (std::vector<std::pair<int, int>>{{0, 768}})) << p;
  }
}

// A ramp is four bands of 64 entries between five colours. Neighbouring bands share a colour, so
// entries 63 and 64 both hold ends[1].
struct RampCase {
  const char* name;
  void (*set)(platform::Io&);
  std::array<Rgb, 5> ends;  // colours at entries 0, 63/64, 127/128, 191/192, 255
  int entry;                // one inner entry and its colour
  Rgb inner;
};

// A failing case names its ramp, not the bytes of the record.
void PrintTo(const RampCase& ramp, std::ostream* out) { *out << "ramp " << ramp.name; }

class RampPaletteTest : public PaletteTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(RampPaletteTest, BandsRunBetweenTheirColoursWrittenTopDownWithAnIndexEach) {
  const RampCase& ramp = GetParam();
  ramp.set(bus_);
  const int bandEnds[] = {0, 63, 64, 127, 128, 191, 192, 255};
  const int colourAt[] = {0, 1, 1, 2, 2, 3, 3, 4};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Entry(bandEnds[i]), ramp.ends[colourAt[i]]) << bandEnds[i];
  EXPECT_EQ(Entry(ramp.entry), ramp.inner);
  for (int n = 0; n < 256; ++n) {
    const int j = n % 64;
    // Within a band each component climbs with j, falls as 63 − j, or rests at 0 or 63. This
    // catches a stray value at entries the end colours and the one inner entry do not cover.
    for (const int c : {Entry(n).r, Entry(n).g, Entry(n).b}) {
      ASSERT_TRUE(c == j || c == 63 - j || c == 0 || c == 63) << n;
    }
  }
  std::vector<std::pair<int, int>> expected;
  // The order is part of the check: entry 255 goes first and entry 0 last, each with its own index
  // write and three data bytes.
  for (int n = 255; n >= 0; --n) expected.emplace_back(n, 3);
  EXPECT_EQ(IndexRuns(), expected);
}

// The inner colours follow from the position in the band. Ramp A's entry 74 is step 10 from red to
// green, so red is 63 − 10 = 53 and green is 10. The final lambda puts the name into the test's
// name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Ramps, RampPaletteTest,
    ::testing::Values(RampCase{"A",
                               gfx::SetRampPaletteA,
                               {{{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 63}}},
                               64 + 10,
                               {53, 10, 0}},
                      RampCase{"B",
                               gfx::SetRampPaletteB,
                               {{{0, 0, 0}, {0, 0, 63}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}}},
                               200,
                               {0, 55, 8}},
                      RampCase{"C",
                               gfx::SetRampPaletteC,
                               {{{0, 0, 0}, {0, 0, 63}, {63, 63, 63}, {0, 63, 0}, {0, 0, 63}}},
                               100,
                               {36, 36, 63}},
                      RampCase{"D",
                               gfx::SetRampPaletteD,
                               {{{0, 0, 0}, {63, 0, 0}, {63, 63, 0}, {0, 0, 63}, {63, 63, 63}}},
                               128 + 20,
                               {43, 43, 20}}),
    [](const ::testing::TestParamInfo<RampCase>& param) { return param.param.name; });

}  // namespace
