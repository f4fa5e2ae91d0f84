// The player's interface to the wavetable card's GF1 synthesizer: the ports, the register
// access, the reset and set-up, the address form of sample positions, and the tables that turn
// module periods and volumes into register values. This is the whole of what the player asks
// of the hardware; port numbers, register numbers, values and their order are fixed.
//
// Ports (base = gf1BasePort, 220h):
//   base + 0     mix control (write: 1 output on, 3 muted); read six times to let it settle
//   base + 6     interrupt status (read once by InitSynth, value discarded)
//   base + 102h  voice select
//   base + 103h  register select
//   base + 104h  register data, 16-bit word (or its low byte)
//   base + 105h  register data, high byte; the 8-bit registers
//   base + 107h  synthesizer-memory data byte
//
// Registers the player uses (per selected voice unless noted):
//   00h voice control   3 stop; 7 stop, 16-bit; voiceMode | 4 run 16-bit (voiceMode 8 loops)
//   01h frequency       FrequencyTable value
//   02h/03h loop start, 04h/05h end, 0Ah/0Bh current position: Gf1Address pairs
//   06h ramp rate 3Fh; 07h/08h ramp limits (high byte of a VolumeCurve value)
//   09h current volume  VolumeCurve value
//   0Ch pan             PanTable value
//   0Dh ramp control    3 stop; 00h ramp up; 40h ramp down
//   0Eh active voices   D3h: 20 voices (global)
//   41h DMA, 45h timer, 49h sampling control: 0 (global); 41h, 49h, 8Fh also read
//   43h/44h memory address, 4Ch reset (global); 8Ah/8Bh position read-back
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc.h"
#include "player/player_state.h"

namespace player {

inline constexpr int kActiveVoices = 20;
inline constexpr int kCardVoices = 32;

namespace gf1reg {
inline constexpr std::uint8_t kVoiceControl = 0x00;
inline constexpr std::uint8_t kFrequency = 0x01;
inline constexpr std::uint8_t kLoopStartHigh = 0x02;
inline constexpr std::uint8_t kLoopStartLow = 0x03;
inline constexpr std::uint8_t kEndHigh = 0x04;
inline constexpr std::uint8_t kEndLow = 0x05;
inline constexpr std::uint8_t kRampRate = 0x06;
inline constexpr std::uint8_t kRampStart = 0x07;
inline constexpr std::uint8_t kRampEnd = 0x08;
inline constexpr std::uint8_t kVolume = 0x09;
inline constexpr std::uint8_t kPositionHigh = 0x0A;
inline constexpr std::uint8_t kPositionLow = 0x0B;
inline constexpr std::uint8_t kPan = 0x0C;
inline constexpr std::uint8_t kRampControl = 0x0D;
inline constexpr std::uint8_t kActiveVoices = 0x0E;
inline constexpr std::uint8_t kDmaControl = 0x41;
inline constexpr std::uint8_t kMemoryAddressLow = 0x43;
inline constexpr std::uint8_t kMemoryAddressHigh = 0x44;
inline constexpr std::uint8_t kTimerControl = 0x45;
inline constexpr std::uint8_t kSamplingControl = 0x49;
inline constexpr std::uint8_t kReset = 0x4C;
inline constexpr std::uint8_t kReadPositionHigh = 0x8A;
inline constexpr std::uint8_t kReadPositionLow = 0x8B;
inline constexpr std::uint8_t kReadInterruptSource = 0x8F;
}  // namespace gf1reg

// Voice control (00h) and ramp control (0Dh) values.
inline constexpr std::uint8_t kVoiceStop = 3;       // stopped, stop request
inline constexpr std::uint8_t kVoiceStop16Bit = 7;  // stopped, 16-bit data
inline constexpr std::uint8_t kVoiceRun16Bit = 4;   // OR voiceMode (8: loop)
inline constexpr std::uint8_t kRampStop = 3;
inline constexpr std::uint8_t kRampUp = 0x00;
inline constexpr std::uint8_t kRampDown = 0x40;
inline constexpr std::uint8_t kRampRate3F = 0x3F;  // step 63 every frame
inline constexpr std::uint8_t kActiveVoicesValue = (kActiveVoices - 1) | 0xC0;  // D3h
inline constexpr std::uint8_t kMixOutputOn = 1;
inline constexpr std::uint8_t kMixOutputMuted = 3;

// The card as the player reaches it: the port bus and the base port.
struct Gf1 {
  platform::Io& io;
  std::uint16_t gf1BasePort = kDefaultGf1BasePort;

  std::uint16_t Port(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(gf1BasePort + offset);
  }
};

inline constexpr std::uint16_t kMixControlPort = 0x000;
inline constexpr std::uint16_t kStatusPort = 0x006;
inline constexpr std::uint16_t kVoiceSelectPort = 0x102;
inline constexpr std::uint16_t kRegisterSelectPort = 0x103;
inline constexpr std::uint16_t kDataLowPort = 0x104;
inline constexpr std::uint16_t kDataHighPort = 0x105;
inline constexpr std::uint16_t kMemoryDataPort = 0x107;

// Scaled channel volume 0..63 -> current-volume register value. Entry 0 is the silent level.
extern const std::array<std::uint16_t, 64> VolumeCurve;
// Pan register value per channel, for 4, 6 and 8 channels.
std::uint8_t PanTable(int channelCount, int channel);

// ---- Port-level operations ----
void Gf1SelectVoice(const Gf1& card, std::uint8_t voice);
void Gf1Write8(const Gf1& card, std::uint8_t reg, std::uint8_t value);
void Gf1Write16(const Gf1& card, std::uint8_t reg, std::uint16_t value);
std::uint8_t Gf1Read8(const Gf1& card, std::uint8_t reg);
std::uint16_t Gf1Read16(const Gf1& card, std::uint8_t reg);
void Gf1Settle(const Gf1& card);
void Gf1PokeByte(const Gf1& card, std::uint32_t address, std::uint8_t value);

// A 24-bit byte address as a position register pair: the pair holds address / 2 (the index
// of a 16-bit sample) with the halving's remainder in the top fraction bit. Every address is
// split as it is, also past the first 256 KB; the card decodes the bits it has (a module of
// 64 KB keeps its converted samples far below that).
struct Gf1Pair {
  std::uint16_t high = 0;  // address bits 23..8
  std::uint16_t low = 0;   // address bits 7..0, in bits 15..8
  friend bool operator==(const Gf1Pair&, const Gf1Pair&) = default;
};
Gf1Pair Gf1Address(std::uint32_t address);

// ---- Voice-level operations, on the selected voice ----
void SetPosition(const Gf1& card, std::uint32_t address);
void SetLoopStart(const Gf1& card, std::uint32_t address);
void SetEnd(const Gf1& card, std::uint32_t address);
std::uint16_t ReadPosition(const Gf1& card);  // the voice's byte address halved, 16 bits
void SetVolume(const Gf1& card, std::uint16_t volume);
void RampVolume(const Gf1& card, std::uint16_t from, std::uint16_t to);

// ---- Routines ----
std::uint16_t FrequencyOfPeriod(int period);  // 0 below 108
void BuildFrequencyTable(FrequencyTableType& table);
void InitSynth(PlayerState& state, const Gf1& card);
void SetPanning(const PlayerState& state, const Gf1& card);
void SilenceVoices(const Gf1& card);

}  // namespace player
