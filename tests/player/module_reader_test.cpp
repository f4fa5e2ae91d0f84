// The module reader and the sample upload, over modules built in the tests.
#include "player/module_reader.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/player/player_fixture.h"

namespace player {
namespace {

using test::ModuleBuilder;
using test::Rig;
using Sample = ModuleBuilder::Sample;

// The synthesizer memory writes in a recorded trace: address registers 43h/44h, then the byte.
std::map<std::uint32_t, std::uint8_t> Pokes(const platform::PortRecorder& recorder,
                                            std::vector<std::uint32_t>* order = nullptr) {
  // Holds the last byte written to each address. An address written twice appears once here but
  // twice in `order`, which is how the tests see overwriting.
  std::map<std::uint32_t, std::uint8_t> memory;
  std::uint8_t reg = 0;
  std::uint32_t address = 0;
  for (const platform::PortAccess& a : recorder.accesses) {
    using Kind = platform::PortAccess::Kind;
    // A register number stays selected until the next write to 323h, so it is carried from one
    // access to the next.
    if (a.kind == Kind::Out8 && a.port == 0x323) reg = static_cast<std::uint8_t>(a.value);
    if (a.kind == Kind::Out16 && a.port == 0x324 && reg == 0x43) {
      // Each address write replaces its own part and keeps the other, so a poke that sets only one
      // of the two registers still resolves to the right address.
      address = (address & 0xFF0000) | a.value;
    }
    if (a.kind == Kind::Out8 && a.port == 0x325 && reg == 0x44) {
      address = (address & 0xFFFF) | (static_cast<std::uint32_t>(a.value) << 16);
    }
    if (a.kind == Kind::Out8 && a.port == 0x327) {
      memory[address] = static_cast<std::uint8_t>(a.value);
      if (order != nullptr) order->push_back(address);
    }
  }
  return memory;
}

// Loads without clearing the recorder afterwards.
bool LoadRecorded(Rig& rig, const std::vector<std::uint8_t>& image) {
  // The image is copied into the rig first, because moduleImage points into that copy and has to
  // stay valid for as long as the state is used.
  rig.module = image;
  ResetSong(rig.state);
  rig.state.moduleImage = rig.module.data();
  return LoadModule(rig.state, rig.card, rig.dos.Memory());
}

TEST(ModuleReader, SignaturesSetChannelsVolumeScaleAndTheLongForm) {
  struct Case {
    const char* signature;
    int channels, volumeScale;
  };
  // The scale shrinks as channels are added: 64 for four, 48 for six and 32 for eight.
  const Case cases[] = {
      {"M.K.", 4, 64}, {"FLT4", 4, 64}, {"6CHN", 6, 48}, {"8CHN", 8, 32}, {"OCTA", 8, 32}};
  for (const Case& c : cases) {
    Rig rig;
    ASSERT_TRUE(rig.Load(ModuleBuilder(c.signature, c.channels).Orders({0, 0, 0}, 3, 1).Build()));
    EXPECT_EQ(rig.state.channelCount, c.channels) << c.signature;
    EXPECT_EQ(rig.state.volumeScale, c.volumeScale) << c.signature;
    EXPECT_EQ(rig.state.sampleCount, 31) << c.signature;
    EXPECT_EQ(rig.state.songLength, 3);
    EXPECT_EQ(rig.state.restartPosition, 1);
    EXPECT_EQ(rig.state.errorCode, PlayerError::None);
  }
}

TEST(ModuleReader, UnknownSignatureReadsTheFifteenSampleFormFromTheStart) {
  // The signature matches none of the known ones, so the loader falls back to 15 samples and four
  // channels.
  ModuleBuilder builder("M!K!");
  builder.Orders({1, 0}, 2, 0).Note(0, 0, 2, 428, 3, 0xC, 0x20);
  builder.SetSample(3, {.words = 4, .data = {9, 9, 9, 9, 9, 9, 9, 9}});
  Rig rig;
  ASSERT_TRUE(rig.Load(builder.Build()));
  const PlayerState& s = rig.state;
  EXPECT_EQ(s.sampleCount, 15);
  EXPECT_EQ(s.channelCount, 4);
  EXPECT_EQ(s.volumeScale, 64);
  EXPECT_EQ(s.songLength, 2);
  EXPECT_EQ(s.OrderTable[0], 1);
  EXPECT_EQ(s.patternCount, 2);
  // One four-channel pattern is 64 rows × 4 channels × 4 bytes = 1024 bytes; the highest order, 1,
  // makes two patterns.
  EXPECT_EQ(s.patternBytes, 2u * 1024);
  // Pattern data from offset 600: pattern 0, row 0, channel 2.
  EXPECT_EQ(s.PatternMemory[8], 0x01);
  // A cell is four bytes. Period 428 is 1ACh: its top digit sits in the first byte and ACh in the
  // second. The third byte joins the sample's low digit 3 with command C.
  EXPECT_EQ(s.PatternMemory[9], 428 & 0xFF);
  EXPECT_EQ(s.PatternMemory[10], 0x3C);
  EXPECT_EQ(s.PatternMemory[11], 0x20);
  // Four words are 8 module bytes, and each byte becomes a 16-bit word on the card, hence 16.
  EXPECT_EQ(s.SampleTable[2].sampleLength, 16);
  EXPECT_EQ(s.moduleReadPos, 600 + 2 * 1024 + 8);
}

TEST(ModuleReader, EveryOrderByteCountsForThePatterns) {
  std::vector<std::uint8_t> orders(128, 0);
  orders[1] = 1;
  orders[100] = 5;  // never played, still loaded
  ModuleBuilder builder("M.K.", 4);
  // The song length is 2, yet order 5 at position 100 raises the pattern count to 6. The note sits
  // in the very last cell of pattern 5, so a count that came out short would miss it.
  builder.Orders(orders, 2).Note(5, 63, 3, 0x123, 0x1F, 0xF, 0x06);
  Rig rig;
  ASSERT_TRUE(rig.Load(builder.Build()));
  EXPECT_EQ(rig.state.patternCount, 6);
  EXPECT_EQ(rig.state.patternBytes, 6u * 256 * 4);
  ASSERT_EQ(rig.dos.blocks.size(), 2u);  // patterns, then the staging buffer
  const std::uint8_t* last = rig.state.PatternMemory + rig.state.patternBytes - 4;
  // Sample 1Fh is split over two bytes: its high digit 1 joins the period's 1 to make 11h, and its
  // low digit F joins command F to make FFh.
  EXPECT_EQ(last[0], 0x11);
  EXPECT_EQ(last[1], 0x23);
  EXPECT_EQ(last[2], 0xFF);
  EXPECT_EQ(last[3], 0x06);
  // The pattern block stays allocated because PatternMemory still points into it for playback.
  EXPECT_EQ(rig.dos.freed, std::vector<std::uint16_t>{rig.dos.blocks[1]});  // staging only
}

TEST(ModuleReader, ShortSamplesArePassedOverAndTheEmptyLoopIsClamped) {
  ModuleBuilder builder;
  builder.SetSample(1, {.words = 2, .loopStart = 0, .loopLength = 1});
  builder.SetSample(2, {.words = 0, .loopStart = 0, .loopLength = 1});
  builder.SetSample(3, {.words = 1});
  builder.SetSample(4,
                    {.words = 5, .finetune = 0x1E, .volume = 70, .loopStart = 0, .loopLength = 1});
  Rig rig;
  ASSERT_TRUE(rig.Load(builder.Build()));
  const auto& table = rig.state.SampleTable;
  // Samples of two words or fewer keep length 0 and start 0 and take no card memory, so the
  // five-word sample is the first to be uploaded, at address 1.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(table[i].sampleLength, 0) << i;
    EXPECT_EQ(table[i].SampleStart(), 0u) << i;
  }
  EXPECT_EQ(table[0].sampleLoopLength, 0);  // 0/1 loop without data
  EXPECT_EQ(table[3].SampleStart(), 1u);
  EXPECT_EQ(table[3].sampleLength, 20);
  EXPECT_EQ(table[3].sampleLoopStart, 0);
  EXPECT_EQ(table[3].sampleLoopLength, 2);   // 0/1 loop with data
  EXPECT_EQ(table[3].sampleFinetune, 0x1E);  // kept whole
  EXPECT_EQ(table[3].sampleVolume, 70);
  // The data of the samples passed over is still stepped across in the module, 2 × (2 + 0 + 1 + 5)
  // = 16 bytes; otherwise later samples would be read from the wrong place.
  EXPECT_EQ(rig.state.moduleReadPos, builder.SampleDataAt() + 2 * (2 + 0 + 1 + 5));
}

TEST(ModuleReader, LoopValuesDoubleInTheLongFormAndClampAgainstTheConvertedLength) {
  ModuleBuilder longForm;
  // Lengths count four card bytes a word, so 100 words give 400, while loop values only double.
  longForm.SetSample(1, {.words = 100, .loopStart = 30, .loopLength = 20});  // 60 + 40 fits 400
  longForm.SetSample(2, {.words = 10, .loopStart = 15, .loopLength = 20});   // 30 + 40 > 40
  longForm.SetSample(3, {.words = 10, .loopStart = 30, .loopLength = 1});    // 60 > 40: wraps
  Rig rig;
  ASSERT_TRUE(rig.Load(longForm.Build()));
  const auto& t = rig.state.SampleTable;
  EXPECT_EQ(t[0].sampleLoopStart, 60);
  EXPECT_EQ(t[0].sampleLoopLength, 40);
  EXPECT_EQ(t[1].sampleLoopStart, 30);
  // The loop start is kept and the length is cut to what remains: 40 - 30 = 10.
  EXPECT_EQ(t[1].sampleLoopLength, 10);
  // With the start past the end the subtraction goes below zero and is stored as 65,516.
  EXPECT_EQ(t[2].sampleLoopLength, static_cast<std::uint16_t>(40 - 60));  // 16-bit, as stored

  // The 15-sample form takes the loop values as they stand, without doubling.
  ModuleBuilder shortForm("none");
  shortForm.SetSample(1, {.words = 100, .loopStart = 30, .loopLength = 20});
  Rig rig15;
  ASSERT_TRUE(rig15.Load(shortForm.Build()));
  EXPECT_EQ(rig15.state.SampleTable[0].sampleLoopStart, 30);
  EXPECT_EQ(rig15.state.SampleTable[0].sampleLoopLength, 20);
}

TEST(SampleUpload, ConsecutiveSamplesStartOnePastAMultipleOfFour) {
  ModuleBuilder builder;
  builder.SetSample(1, {.words = 1646}).SetSample(2, {.words = 1571});
  Rig rig;
  ASSERT_TRUE(rig.Load(builder.Build()));
  EXPECT_EQ(rig.state.SampleTable[0].SampleStart(), 1u);
  // 1 + 4 × 1646 = 6585. Since lengths are multiples of four and the first start is 1, later
  // starts also fall one past a multiple of four.
  EXPECT_EQ(rig.state.SampleTable[1].SampleStart(), 6585u);
  // The write address ends one past the extra copy, which lies at 6585 + 4 × 1571 = 12,869.
  EXPECT_EQ(rig.state.dramWriteAddress, 6585u + 4 * 1571 + 1);
}

TEST(SampleUpload, LayoutIsLowByteValueHighByteSignAndOneExtraCopy) {
  ModuleBuilder builder;
  std::vector<std::int8_t> data(8, 0);
  // Only the last byte is nonzero, so the seven words before it come out as 0 and the eighth shows
  // the sign in its high byte: -29 is FFE3h, stored as E3h, FFh.
  data = {0, 0, 0, 0, 0, 0, 0, -64};
  builder.SetSample(1, {.words = 4, .data = data}).SetSample(2, {.words = 3});
  Rig rig;
  std::vector<std::uint32_t> order;
  ASSERT_TRUE(LoadRecorded(rig, builder.Build()));
  const auto memory = Pokes(rig.recorder, &order);
  // Sample 1: 16 bytes from 1; byte 7 is -64 -> y = floor(29 × -64 / 64) = -29.
  EXPECT_EQ(memory.at(1 + 14), static_cast<std::uint8_t>(-29));
  EXPECT_EQ(memory.at(1 + 15), 0xFF);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(memory.at(1 + 2 * k + 1), 0x00) << k;
  // The extra copy at 17 is written, then sample 2 starts on it.
  EXPECT_EQ(rig.state.SampleTable[1].SampleStart(), 17u);
  // Address 17 is written once as sample 1's extra copy and again as the first byte of sample 2.
  EXPECT_EQ(std::count(order.begin(), order.end(), 17u), 2);
  EXPECT_EQ(order.front(), 1u);
  EXPECT_EQ(order.back(), 17u + 12);  // sample 2's own extra copy is the last byte written
  // The extra copy repeats the sample's last byte, the high byte of its last word.
  EXPECT_EQ(memory.at(17 + 12), memory.at(17 + 11));
  EXPECT_EQ(memory.count(0), 0u);  // address 0 is never written
}

// The filter over a window of raw module bytes.
struct FilterCase {
  // The full 64 KB, so that 16-bit offsets can wrap without leaving the vector.
  std::vector<std::uint8_t> window = std::vector<std::uint8_t>(65536, 0);
  PlayerState state;
  // Prefilled with AAh, so a word the filter fails to write does not pass for 0. There is room for
  // 64 words, which bounds the `n` given to Run.
  std::vector<std::uint8_t> out = std::vector<std::uint8_t>(2 * 64, 0xAA);

  std::int16_t Word(int k) const {
    return static_cast<std::int16_t>(out[2 * k] | (out[2 * k + 1] << 8));
  }
  void Run(std::uint16_t at, std::uint16_t n) {
    state.moduleImage = window.data();
    state.moduleReadPos = at;
    ReadFilteredSample(state, out.data(), n);
  }
};

TEST(SampleFilter, ConstantStretchesKeepTheirValue) {
  for (const int v : {5, -1, 127, -128}) {
    FilterCase f;
    std::fill(f.window.begin() + 100, f.window.begin() + 200, static_cast<std::uint8_t>(v));
    // Starting at 130 keeps the furthest tap, 23 bytes back, at 107 and so inside the stretch that
    // begins at 100. The tap weights 29, 17, 11 and 7 add up to 64, so dividing by 64 gives the
    // constant back.
    f.Run(130, 40);
    for (int k = 0; k < 40; ++k) ASSERT_EQ(f.Word(k), v) << "value " << v << " word " << k;
  }
}

TEST(SampleFilter, SingleByteSpreadsOverItsTapsAndRoundsDown) {
  FilterCase f;
  f.window[1000] = 127;
  f.Run(1000, 30);
  for (int k = 0; k < 30; ++k) {
    // The byte is met 0, 11, 18 and 23 words later with weights 29, 17, 11 and 7: 29 × 127 / 64 =
    // 57.5 gives 57, and 7 × 127 / 64 = 13.9 gives 13.
    const int expected = k == 0 ? 57 : k == 11 ? 33 : k == 18 ? 21 : k == 23 ? 13 : 0;
    EXPECT_EQ(f.Word(k), expected) << k;
  }
  EXPECT_EQ(f.state.moduleReadPos, 1030);

  FilterCase minus;
  // 29 × -1 / 64 is about -0.45, which rounding down takes to -1; a division that truncates
  // towards zero would give 0.
  minus.window[500] = 0xFF;  // -1 alone gives -1, not 0
  minus.Run(500, 1);
  EXPECT_EQ(minus.Word(0), -1);
}

TEST(SampleFilter, TapsReachBeforeTheSampleAndWrapInTheWindow) {
  FilterCase f;
  f.window[65535 - 10] = 64;  // 23 bytes before offset 12, through the window's wrap
  f.window[20] = 0;
  f.Run(12, 1);
  EXPECT_EQ(f.Word(0), 7);  // 7 × 64 / 64
}

TEST(ModuleReader, SampleLongerThanTheStagingBufferKeepsItsFirst16383Words) {
  ModuleBuilder builder("M.K.", 4);
  builder.SetSample(1, {.words = 20000}).SetSample(2, {.words = 4});
  Rig rig;
  ASSERT_TRUE(rig.Load(builder.Build()));
  // 16,383 words make 65,532 bytes, the largest multiple of four that a 16-bit length can hold;
  // one word more would be 65,536 and wrap to 0.
  EXPECT_EQ(rig.state.SampleTable[0].sampleLength, 4 * 16383);
  EXPECT_EQ(rig.state.SampleTable[1].SampleStart(), 1u + 4 * 16383);
  // The read position still moves over all 20,000 words, so sample 2 is read from its own data.
  EXPECT_EQ(rig.state.moduleReadPos,
            static_cast<std::uint16_t>(builder.SampleDataAt() + 2 * 20000 + 2 * 4));
}

TEST(ModuleReader, RefusedAllocationsSetErrorThreeAndStillPan) {
  ModuleBuilder builder;
  builder.Orders({0, 1, 2}, 3).SetSample(1, {.words = 10});
  const std::uint32_t patternParagraphs = 3 * 256 * 8 / 16;
  // Three eight-channel patterns need 384 paragraphs. With 383 free the pattern block is refused;
  // with 384 + 4095 the patterns fit and the 4096-paragraph staging buffer is refused.
  for (const std::uint32_t free : {patternParagraphs - 1, patternParagraphs + 4095}) {
    Rig rig(free);
    EXPECT_FALSE(LoadRecorded(rig, builder.Build()));
    EXPECT_EQ(rig.state.errorCode, PlayerError::NotEnoughMemory);
    EXPECT_TRUE(rig.dos.freed.empty());
    EXPECT_TRUE(Pokes(rig.recorder).empty());  // no sample reached the card
    ASSERT_GE(rig.recorder.accesses.size(), 3u);
    EXPECT_EQ(rig.recorder.accesses.back().value, 8);  // the last pan write: channel 7, value 8
  }
  // Exactly enough for both blocks, which pins the limit from the other side.
  Rig enough(patternParagraphs + 4096);
  EXPECT_TRUE(enough.Load(builder.Build()));
}

TEST(ModuleReader, FreePatternsReleasesThePatternBlockOnce) {
  Rig rig;
  ASSERT_TRUE(rig.Load(ModuleBuilder().Build()));
  // Read before the first call, so the count below does not depend on what FreePatterns leaves in
  // the state.
  const std::uint16_t segment = rig.state.patternSegment;
  FreePatterns(rig.state, rig.dos);
  FreePatterns(rig.state, rig.dos);
  EXPECT_EQ(std::count(rig.dos.freed.begin(), rig.dos.freed.end(), segment), 1);
  EXPECT_EQ(rig.state.PatternMemory, nullptr);
}

}  // namespace
}  // namespace player
