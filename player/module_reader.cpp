#include "player/module_reader.h"

#include <algorithm>
#include <cstring>

namespace player {
namespace {

constexpr std::uint32_t kAddressMask = 0xFFFFFF;  // synthesizer addresses are 24-bit

struct Signature {
  char text[4];
  std::uint16_t channelCount;
  std::uint16_t volumeScale;
};

// "M.K.FLT46CHN8CHNOCTA" as five signatures; the first match decides.
constexpr Signature kSignatureTable[] = {
    {{'M', '.', 'K', '.'}, 4, 64}, {{'F', 'L', 'T', '4'}, 4, 64}, {{'6', 'C', 'H', 'N'}, 6, 48},
    {{'8', 'C', 'H', 'N'}, 8, 32}, {{'O', 'C', 'T', 'A'}, 8, 32},
};

std::int32_t SourceByte(const PlayerState& state, std::uint16_t offset) {
  return static_cast<std::int8_t>(state.moduleImage[offset]);
}

std::uint16_t BigEndianWord(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

const Signature* MatchSignature(const PlayerState& state) {
  for (const Signature& signature : kSignatureTable) {
    if (std::memcmp(&state.ModuleHeader[kSignatureAt], signature.text, 4) == 0) return &signature;
  }
  return nullptr;
}

// The header, the module's form and its song.
void ReadHeader(PlayerState& state) {
  state.volumeScale = 64;
  ReadModuleBytes(state, state.ModuleHeader.data(), kHeaderBytes);
  state.channelCount = 4;
  int songAt = kSongLengthAt;
  if (const Signature* signature = MatchSignature(state)) {
    state.channelCount = signature->channelCount;
    state.volumeScale = signature->volumeScale;
    state.sampleCount = kSampleSlots;
  } else {
    state.sampleCount = kShortSampleSlots;
    state.moduleReadPos = 0;
    ReadModuleBytes(state, state.ModuleHeader.data(), kShortHeaderBytes);
    songAt = kShortSongLengthAt;
  }
  state.songLength = state.ModuleHeader[songAt];
  state.restartPosition = state.ModuleHeader[songAt + 1];
  std::copy_n(&state.ModuleHeader[songAt + 2], kOrderEntries, state.OrderTable.begin());
}

// The pattern data into PatternMemory. Every order byte counts for the number of patterns,
// also those beyond the song length.
bool ReadPatterns(PlayerState& state, const DosMemory& dos) {
  const int highest = *std::max_element(state.OrderTable.begin(), state.OrderTable.end());
  state.patternCount = static_cast<std::uint16_t>(highest + 1);
  state.patternBytes = static_cast<std::uint32_t>(state.patternCount) * kRowsPerPattern *
                       kNoteBytes * state.channelCount;
  const auto paragraphs = static_cast<std::uint16_t>(state.patternBytes / 16);
  state.patternSegment = dos.dos.Allocate(paragraphs);
  if (state.patternSegment == 0) return false;
  state.PatternMemory = dos.Block(state.patternSegment);
  // Copied in 64 KB pieces, each as 65,535 bytes and one more (a 16-bit count), then the rest.
  std::uint32_t left = state.patternBytes;
  std::uint8_t* at = state.PatternMemory;
  for (; left >= 65536; left -= 65536, at += 65536) {
    ReadModuleBytes(state, at, 65535);
    ReadModuleBytes(state, at + 65535, 1);
  }
  ReadModuleBytes(state, at, left);
  return true;
}

// A sample's data: uploaded when it has more than 2 words, else passed over.
void ReadSampleData(PlayerState& state, const Gf1& card, int i, std::uint16_t words) {
  SampleEntry& entry = state.SampleTable[i];
  entry.sampleLength = 0;
  if (words <= 2) {
    state.moduleReadPos = static_cast<std::uint16_t>(state.moduleReadPos + 2 * words);
    return;
  }
  // A sample longer than 16,383 words does not fit the 64 KB StagingBuffer nor the 16-bit
  // sampleLength: its first 16,383 words are kept, the rest of its bytes passed over.
  const std::uint16_t kept = std::min(words, kMaxSampleWords);
  entry.sampleLength = static_cast<std::uint16_t>(4 * kept);
  UploadSample(state, card, i, kept);
  state.moduleReadPos = static_cast<std::uint16_t>(state.moduleReadPos + 2 * (words - kept));
}

// One sample record: its data, then its finetune, volume and loop.
void ReadSample(PlayerState& state, const Gf1& card, int i) {
  const std::uint8_t* record = &state.ModuleHeader[kRecordsAt + kRecordBytes * i];
  SampleEntry& entry = state.SampleTable[i];
  ReadSampleData(state, card, i, BigEndianWord(record + kRecordLengthAt));
  entry.sampleFinetune = record[kRecordFinetuneAt];
  entry.sampleVolume = record[kRecordVolumeAt];
  std::uint16_t loopStart = BigEndianWord(record + kRecordLoopStartAt);
  std::uint16_t loopLength = BigEndianWord(record + kRecordLoopLengthAt);
  if (state.sampleCount == kSampleSlots) {
    loopStart = static_cast<std::uint16_t>(2 * loopStart);
    loopLength = static_cast<std::uint16_t>(2 * loopLength);
  }
  // Source bytes compared with converted bytes, as they are; 16-bit throughout.
  if (static_cast<std::uint16_t>(loopStart + loopLength) > entry.sampleLength) {
    loopLength = static_cast<std::uint16_t>(entry.sampleLength - loopStart);
  }
  entry.sampleLoopStart = loopStart;
  entry.sampleLoopLength = loopLength;
}

}  // namespace

// The read position is 16-bit: a module can span at most the 64 KB window, and counts that
// run past its end wrap to its start.
void ReadModuleBytes(PlayerState& state, std::uint8_t* destination, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) {
    destination[i] = state.moduleImage[static_cast<std::uint16_t>(state.moduleReadPos + i)];
  }
  state.moduleReadPos = static_cast<std::uint16_t>(state.moduleReadPos + count);
}

bool LoadModule(PlayerState& state, const Gf1& card, const DosMemory& dos) {
  ReadHeader(state);
  bool loaded = ReadPatterns(state, dos);
  if (loaded) {
    state.stagingSegment = dos.dos.Allocate(kStagingParagraphs);
    loaded = state.stagingSegment != 0;
  }
  if (loaded) {
    state.StagingBuffer = dos.Block(state.stagingSegment);
    state.dramWriteAddress = 0;
    for (int i = 0; i < state.sampleCount; ++i) ReadSample(state, card, i);
    dos.dos.Free(state.stagingSegment);
    state.stagingSegment = 0;
    state.StagingBuffer = nullptr;
  }
  // Nothing is released on failure: the program ends and DOS takes its memory back.
  state.errorCode = loaded ? PlayerError::None : PlayerError::NotEnoughMemory;
  state.moduleImage = nullptr;  // ModuleImage becomes the show's RippleTable
  SetPanning(state, card);
  return loaded;
}

void FreePatterns(PlayerState& state, platform::Dos& dos) {
  if (state.patternSegment == 0) return;
  dos.Free(state.patternSegment);
  state.patternSegment = 0;
  state.PatternMemory = nullptr;
}

// ---- Sample conversion and upload -------------------------------------------------------
// y = (29 x(p) + 17 x(p - 11) + 11 x(p - 18) + 7 x(p - 23)) >> 6 over raw module bytes. The
// taps of a sample's first 23 bytes reach into whatever precedes it in the module (the
// previous sample, the pattern data), and near offset 0 wrap to the top of the 64 KB window,
// as every offset into the module does. The shift rounds toward minus infinity (-1 stays -1).
void ReadFilteredSample(PlayerState& state, std::uint8_t* destination, std::uint16_t n) {
  for (std::uint16_t i = 0; i < n; ++i) {
    const auto p = static_cast<std::uint16_t>(state.moduleReadPos + i);
    const std::int32_t sum = 29 * SourceByte(state, p) +
                             17 * SourceByte(state, static_cast<std::uint16_t>(p - 11)) +
                             11 * SourceByte(state, static_cast<std::uint16_t>(p - 18)) +
                             7 * SourceByte(state, static_cast<std::uint16_t>(p - 23));
    const std::int32_t y = sum >> 6;
    destination[2 * i] = static_cast<std::uint8_t>(y & 0xFF);
    destination[2 * i + 1] = y < 0 ? 0xFF : 0x00;
  }
  state.moduleReadPos = static_cast<std::uint16_t>(state.moduleReadPos + n);
}

// The converted bytes go to S, S + 1, ... with S one past a multiple of 4, and the last byte
// once more after them. The next sample starts on that extra copy and replaces it; only the
// last sample keeps its copy.
void UploadSample(PlayerState& state, const Gf1& card, int i, std::uint16_t words) {
  const auto sourceBytes = static_cast<std::uint16_t>(2 * words);
  ReadFilteredSample(state, state.StagingBuffer, sourceBytes);
  const std::uint32_t start = ((state.dramWriteAddress & ~3u) + 1) & kAddressMask;
  state.SampleTable[i].sampleStartLow = static_cast<std::uint16_t>(start & 0xFFFF);
  state.SampleTable[i].sampleStartHigh = static_cast<std::uint8_t>(start >> 16);
  const std::uint32_t bytes = 2u * sourceBytes;
  std::uint32_t address = start;
  for (std::uint32_t b = 0; b < bytes; ++b) {
    Gf1PokeByte(card, address, state.StagingBuffer[b]);
    address = (address + 1) & kAddressMask;
  }
  Gf1PokeByte(card, address, state.StagingBuffer[bytes - 1]);
  state.dramWriteAddress = (address + 1) & kAddressMask;
}

}  // namespace player
