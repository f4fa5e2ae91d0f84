/*
 * Lays a Module out as the bytes of a tracker file, and makes a second copy whose samples have
 * been run through the player's filter. WriteModule appends the parts in file order: the fixed
 * header with its sample records and order table, then the patterns, then the raw sample bytes.
 * FilteredCopy finds the samples again by adding up the same sizes, so it must be given the module
 * that the file was written from, unchanged.
 */
#include "tools/gen_music/module_file.h"

#include <algorithm>
#include <cassert>

namespace tools::music {

// Twelve entries make an octave, over which the period halves: entries 0, 12 and 24 are 856, 428
// and 214.
const std::array<std::uint16_t, kNotes> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

namespace {

using player::kOrderTableAt;
using player::kSignatureAt;
using player::kSongLengthAt;
constexpr std::uint8_t kRestartByte = 127;

// Text longer than the field is cut without a terminator; after shorter text the bytes already in
// the buffer stay, here the header's zeros.
void PutText(std::vector<std::uint8_t>& out, std::size_t at, const std::string& text,
             std::size_t size) {
  for (std::size_t i = 0; i < size && i < text.size(); ++i) {
    out[at + i] = static_cast<std::uint8_t>(text[i]);
  }
}

void PutWord(std::vector<std::uint8_t>& out, std::size_t at, int value) {
  out[at] = static_cast<std::uint8_t>(value >> 8);
  out[at + 1] = static_cast<std::uint8_t>(value);
}

void PutSampleRecord(std::vector<std::uint8_t>& out, std::size_t at, const SampleData& s) {
  using namespace player;
  PutText(out, at, s.name, kRecordNameBytes);
  // Lengths and loop points are stored in 16-bit words, high byte first, hence the halving and the
  // need for even byte counts.
  PutWord(out, at + kRecordLengthAt, static_cast<int>(s.bytes.size() / 2));
  out[at + kRecordFinetuneAt] = static_cast<std::uint8_t>(s.finetune & 15);
  out[at + kRecordVolumeAt] = static_cast<std::uint8_t>(s.volume);
  if (s.loopLength > 0) {
    PutWord(out, at + kRecordLoopStartAt, s.loopStart / 2);
    PutWord(out, at + kRecordLoopLengthAt, s.loopLength / 2);
  } else {
    PutWord(out, at + kRecordLoopLengthAt, 1);  // the usual "no loop": start 0, one word
  }
}

void PutCell(std::vector<std::uint8_t>& out, std::size_t at, const Cell& c) {
  const int period = c.note >= 0 ? kPeriods[static_cast<std::size_t>(c.note)] : 0;
  // The sample number is split around the 12-bit period, and period 0 means no note. Sample 17,
  // note 0 (856 = 0x358), effect 12 and param 64 give 13 58 1C 40 in hex.
  out[at] = static_cast<std::uint8_t>((c.sample & 0xF0) | (period >> 8));
  out[at + 1] = static_cast<std::uint8_t>(period);
  out[at + 2] = static_cast<std::uint8_t>(((c.sample & 15) << 4) | (c.effect & 15));
  out[at + 3] = static_cast<std::uint8_t>(c.param);
}

// Start of each sample's bytes in the file, in sample order.
std::vector<std::size_t> SampleOffsets(const Module& module) {
  std::vector<std::size_t> offsets;
  // Must follow the order in which WriteModule appends patterns and samples, with no padding
  // between them.
  std::size_t at = kHeaderBytes + module.patterns.size() * kPatternBytes;
  for (const SampleData& s : module.samples) {
    offsets.push_back(at);
    at += s.bytes.size();
  }
  return offsets;
}

}  // namespace

std::vector<std::uint8_t> WriteModule(const Module& module) {
  assert(module.samples.size() <= kMaxSamples && module.orders.size() <= player::kOrderEntries);
  std::vector<std::uint8_t> out(kHeaderBytes, 0);
  PutText(out, 0, module.title, player::kTitleBytes);
  for (std::size_t i = 0; i < module.samples.size(); ++i) {
    PutSampleRecord(out, player::kRecordsAt + player::kRecordBytes * i, module.samples[i]);
  }
  out[kSongLengthAt] = static_cast<std::uint8_t>(module.orders.size());
  out[kSongLengthAt + 1] = kRestartByte;
  std::copy(module.orders.begin(), module.orders.end(), out.begin() + kOrderTableAt);
  PutText(out, kSignatureAt, "8CHN", 4);
  for (const Pattern& pattern : module.patterns) {
    const std::size_t at = out.size();
    out.resize(at + kPatternBytes);
    for (std::size_t i = 0; i < pattern.cells.size(); ++i)
      PutCell(out, at + player::kNoteBytes * i, pattern.cells[i]);
  }
  for (const SampleData& s : module.samples) {
    for (std::int8_t b : s.bytes) out.push_back(static_cast<std::uint8_t>(b));
  }
  return out;
}

std::vector<std::uint8_t> FilteredCopy(const std::vector<std::uint8_t>& file,
                                       const Module& module) {
  std::vector<std::uint8_t> out = file;
  const std::vector<std::size_t> offsets = SampleOffsets(module);
  // Reads the untouched input, not `out`, so that earlier results never feed back into the filter.
  auto x = [&file](std::size_t p) { return static_cast<int>(static_cast<std::int8_t>(file[p])); };
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    if (module.samples[i].bytes.size() <= 4) continue;  // the player passes such samples over
    for (std::size_t p = offsets[i]; p < offsets[i] + module.samples[i].bytes.size(); ++p) {
      // The weights add up to 64, so the shifted sum always fits a signed byte again.
      const int sum = 29 * x(p) + 17 * x(p - 11) + 11 * x(p - 18) + 7 * x(p - 23);
      out[p] = static_cast<std::uint8_t>(sum >> 6);  // arithmetic shift: floor division by 64
    }
  }
  return out;
}

}  // namespace tools::music
