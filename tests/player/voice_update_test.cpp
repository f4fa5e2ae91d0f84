// The voice update, checked by the register writes of phases 4 and 5 after a tick.
#include "player/voice_update.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/ultrasound.h"
#include "tests/player/player_fixture.h"

namespace player {
namespace {

using test::ModuleBuilder;
using test::Rig;
using test::Trace;
using Kind = platform::PortAccess::Kind;

// The volume register value that ramp-downs end on and that restarted voices ramp up from.
// Channels without a note get it written straight to register 0x09.
constexpr std::uint16_t kSilent = 0x4E20;

// Four channels (volume scale 64); sample 1 plain, sample 2 looping from source byte 20 for 40.
ModuleBuilder FourChannels() {
  // Lengths and loop points are in 16-bit words. Sample 1 has 100 words, so 200 source bytes, and
  // these take 400 bytes on the card because converted data is twice as long. That is where the
  // end address s1 + 400 below comes from.
  ModuleBuilder builder("M.K.", 4);
  builder.SetSample(1, {.words = 100, .volume = 40});
  builder.SetSample(2, {.words = 50, .volume = 20, .loopStart = 10, .loopLength = 20});
  return builder;
}

// Drops the reads, so that a run in which the card answers can be compared with a Trace made of
// writes.
std::vector<platform::PortAccess> Writes(const std::vector<platform::PortAccess>& accesses) {
  std::vector<platform::PortAccess> out;
  for (const auto& a : accesses) {
    if (a.kind == Kind::Out8 || a.kind == Kind::Out16) out.push_back(a);
  }
  return out;
}

// Runs the interrupts after the next tick up to the update; returns the ramp-down's and the
// update's accesses.
std::pair<Trace, Trace> VoiceWork(Rig& rig) {
  // The tick comes first, then interrupts are stepped until one touches the ports, once for the
  // ramp-down and once for the update. Interrupts without port accesses are skipped. The ramp-down
  // is found even when no voice fades, because it still selects all four channels; if a phase made
  // no access at all, the loop would run on into the next one.
  rig.Tick();
  std::pair<Trace, Trace> work;
  for (Trace* phase : {&work.first, &work.second}) {
    do {
      // Clearing before every step keeps the tick's own accesses and those of the previous phase
      // out of the result.
      rig.recorder.Clear();
      PlayerInterruptSteps(rig.state, rig.card);
    } while (rig.recorder.accesses.empty());
    phase->accesses = rig.recorder.accesses;
  }
  return work;
}

TEST(VoiceUpdate, FirstNoteRampsDownSetsBoundsAndStartsWithTheOthers) {
  Rig rig;
  ASSERT_TRUE(rig.Load(FourChannels().Note(0, 0, 0, 428, 1).Note(0, 0, 2, 214, 2).Build()));
  const std::uint32_t s1 = rig.state.SampleTable[0].SampleStart();
  const std::uint32_t s2 = rig.state.SampleTable[1].SampleStart();
  const auto [rampDown, update] = VoiceWork(rig);

  Trace down;
  // Channels 1 and 3 have no note, so they are selected and left alone. A first note passes
  // through the ramp-down too, here from silent to silent.
  down.Select(0).Ramp(kSilent, kSilent).Select(1).Select(2).Ramp(kSilent, kSilent).Select(3);
  EXPECT_EQ(rampDown.accesses, down.accesses);

  const std::uint16_t f428 = rig.state.FrequencyTable[428], f214 = rig.state.FrequencyTable[214];
  Trace up;
  // Order matters in this comparison: the voice is stopped and given time to settle before its
  // position moves, then come the end and start addresses, and the volume and frequency last. The
  // voice stays stopped (7) until the pass at the end.
  up.Select(0).Write8(0x00, 7).Settle().Pair(0x0A, s1).Settle();
  up.Pair(0x04, s1 + 400).Pair(0x02, s1).Write8(0x00, 7);
  up.Ramp(kSilent, VolumeCurve[40]).Write16(0x01, f428);
  // A channel without a note has its ramp stopped, its volume set to silent and its frequency set
  // to 0.
  up.Select(1).Write8(0x0D, 3).Write16(0x09, kSilent).Write16(0x01, 0);
  // Sample 2 loops: its playback ends with the loop, both in bytes of converted data.
  up.Select(2).Write8(0x00, 7).Settle().Pair(0x0A, s2).Settle();
  up.Pair(0x04, s2 + 2 * (20 + 40)).Pair(0x02, s2 + 2 * 20).Write8(0x00, 7);
  up.Ramp(kSilent, VolumeCurve[20]).Write16(0x01, f214);
  up.Select(3).Write8(0x0D, 3).Write16(0x09, kSilent).Write16(0x01, 0);
  // Starting is a separate pass after all four channels are set up, so the two voices begin close
  // together. Control value 4 runs sample 1 once through; 12 adds the loop bit for sample 2.
  up.Select(0).Write8(0x00, 4).Settle().Select(1).Select(2).Write8(0x00, 12).Settle().Select(3);
  EXPECT_EQ(update.accesses, up.accesses);
  // The update uses up the trigger, so the note is not started again by the next one. It leaves
  // previousVolume at 0, although it has just ramped to volume 40.
  EXPECT_EQ(rig.channel(0).triggerState, TriggerState::TriggerNone);
  EXPECT_EQ(rig.channel(0).previousVolume, 0);
}

TEST(VoiceUpdate, SameSampleRestartsWithoutRewritingTheBounds) {
  Rig rig;
  ASSERT_TRUE(
      rig.Load(FourChannels().Note(0, 0, 0, 428, 1).Note(0, 1, 0, 428, 1, 0xC, 0x10).Build()));
  // A row lasts six ticks: five here, one below, and the seventh, inside VoiceWork, plays row 1.
  for (int t = 0; t < 5; ++t) rig.Tick();
  const std::uint32_t s1 = rig.state.SampleTable[0].SampleStart();
  rig.Tick();  // the last later tick of row 0
  const auto [rampDown, update] = VoiceWork(rig);
  Trace down;
  // The fade starts from the volume in play, 40, not from the 16 that the new row sets.
  down.Select(0).Ramp(VolumeCurve[40], kSilent).Select(1).Select(2).Select(3);
  EXPECT_EQ(rampDown.accesses, down.accesses);
  Trace up;
  // Compared with a first note, the writes to 0x04 and 0x02 and the second stop are gone, since
  // the voice already has this sample's bounds. Effect 0xC with 0x10 sets volume 16.
  up.Select(0).Write8(0x00, 7).Settle().Pair(0x0A, s1).Settle();
  up.Ramp(kSilent, VolumeCurve[16]).Write16(0x01, rig.state.FrequencyTable[428]);
  // Compares just the beginning of the update, which is channel 0's part; what follows for the
  // other channels is left open.
  const std::vector<platform::PortAccess> first(update.accesses.begin(),
                                                update.accesses.begin() + up.accesses.size());
  EXPECT_EQ(first, up.accesses);
}

TEST(VoiceUpdate, SameSampleWithoutNoteOnlyResetsTheVolume) {
  Rig rig;
  ASSERT_TRUE(rig.Load(FourChannels()
                           .Note(0, 0, 0, 428, 1, 0xC, 0x08)
                           .Note(0, 1, 0, 0, 1)  // back to the default volume 40
                           .Build()));
  for (int t = 0; t < 6; ++t) rig.Tick();
  const auto [rampDown, update] = VoiceWork(rig);
  Trace down;
  down.Select(0).Select(1).Select(2).Select(3);
  EXPECT_EQ(rampDown.accesses, down.accesses);  // no ramp-down: no restart
  Trace up;
  // Row 0 set volume 8 and row 1 names the sample without a period, so the volume ramps from 8 to
  // the default 40. Position and control stay untouched, and the frequency is written again for
  // the old period 428.
  up.Select(0).Ramp(VolumeCurve[8], VolumeCurve[40]).Write16(0x01, rig.state.FrequencyTable[428]);
  const std::vector<platform::PortAccess> first(update.accesses.begin(),
                                                update.accesses.begin() + up.accesses.size());
  EXPECT_EQ(first, up.accesses);
}

TEST(VoiceUpdate, SampleOffsetRepositionsAPlayingVoice) {
  Rig rig;
  ASSERT_TRUE(
      rig.Load(FourChannels().Note(0, 0, 0, 428, 1).Note(0, 1, 0, 0, 0, 0x9, 0x01).Build()));
  for (int t = 0; t < 6; ++t) rig.Tick();
  const std::uint32_t s1 = rig.state.SampleTable[0].SampleStart();
  const auto [rampDown, update] = VoiceWork(rig);
  Trace down;
  down.Select(0).Ramp(VolumeCurve[40], kSilent).Select(1).Select(2).Select(3);
  EXPECT_EQ(rampDown.accesses, down.accesses);
  Trace up;
  // Parameter 1 puts the position at s1 + 256, inside the 400 converted bytes. The row has neither
  // note nor sample, and the voice is moved without being stopped; the ramp-down before it has
  // already made it silent.
  up.Select(0).Pair(0x0A, s1 + 256).Settle().Ramp(kSilent, VolumeCurve[40]);
  const std::vector<platform::PortAccess> first(update.accesses.begin(),
                                                update.accesses.begin() + up.accesses.size());
  EXPECT_EQ(first, up.accesses);
}

// With the card on the bus, a switch reads the voice's position back.
TEST(VoiceUpdate, SampleSwitchGoesOnAsFarIntoTheNewSample) {
  platform::Clock clock;
  platform::UltraSound card(clock);
  Rig rig;
  // The card has to be on the bus before the module is loaded and the ticks run, so that its
  // registers hold what the player wrote and can answer the position read.
  card.AttachTo(rig.bus);
  ASSERT_TRUE(rig.Load(FourChannels().Note(0, 0, 0, 428, 2).Note(0, 1, 0, 0, 1).Build()));
  for (int t = 0; t < 6; ++t) rig.Tick();
  const std::uint32_t s1 = rig.state.SampleTable[0].SampleStart();
  const std::uint32_t s2 = rig.state.SampleTable[1].SampleStart();
  // The voice stands on source byte 37 of sample 2.
  Gf1SelectVoice(rig.card, 0);
  SetPosition(rig.card, s2 + 2 * 37);
  const auto [rampDown, update] = VoiceWork(rig);
  EXPECT_EQ(rig.channel(0).volume, 40);
  Trace down;  // a switch to another sample fades out first, as a restart does
  down.Select(0).Ramp(VolumeCurve[20], kSilent).Select(1).Select(2).Select(3);
  EXPECT_EQ(rampDown.accesses, down.accesses);
  Trace expected;  // writes only: the read-back of 8Ah and 8Bh, then the switch
  expected.Select(0).Add(Kind::Out8, 0x323, 0x8A).Add(Kind::Out8, 0x323, 0x8B);
  // Position 74 in sample 2 becomes position 74 in sample 1. Both bounds are replaced, and the
  // control value drops from 12 to 4 because sample 1 does not loop.
  expected.Pair(0x0A, s1 + 2 * 37).Pair(0x04, s1 + 400).Pair(0x02, s1).Write8(0x00, 4);
  expected.Ramp(kSilent, VolumeCurve[40]).Write16(0x01, rig.state.FrequencyTable[428]);
  const auto writes = Writes(update.accesses);
  const std::vector<platform::PortAccess> first(writes.begin(),
                                                writes.begin() + expected.accesses.size());
  EXPECT_EQ(first, expected.accesses);
}

TEST(VoiceUpdate, EqualCurveHighBytesSetTheVolumeWithoutARamp) {
  Rig rig;
  // Volumes 63 and 62 at scale 64: DF80h and DF30h share their high byte.
  ASSERT_TRUE(rig.Load(
      FourChannels().Note(0, 0, 0, 428, 1, 0xC, 0x3F).Note(0, 1, 0, 0, 0, 0xC, 0x3E).Build()));
  for (int t = 0; t < 6; ++t) rig.Tick();
  const auto [rampDown, update] = VoiceWork(rig);
  Trace up;
  // A ramp's start and end registers hold just the high byte, so a ramp from DF80h to DF30h would
  // have nowhere to go. The ramp is stopped and the full 16-bit value is written instead.
  up.Select(0).Write8(0x0D, 3).Write16(0x09, VolumeCurve[62]);
  const std::vector<platform::PortAccess> first(update.accesses.begin(),
                                                update.accesses.begin() + up.accesses.size());
  EXPECT_EQ(first, up.accesses);
}

}  // namespace
}  // namespace player
